/*
 * Builds the printer on the first call and hands that same object to every caller; it is never
 * deleted, not even at exit.
 */
#include "platform/print/SharedPrinter.h"

#include <QtGui/QPageLayout>
#include <QtGui/QPageSize>
#include <QtPrintSupport/QPrinter>

namespace qv::print {

QPrinter& SharedPrinter() {
    static QPrinter* printer = [] {
        auto* p = new QPrinter(QPrinter::HighResolution);
        p->setPageSize(QPageSize(QPageSize::A4));
        p->setPageOrientation(QPageLayout::Portrait);
        return p;
    }();
    return *printer;
}

}  // namespace qv::print
