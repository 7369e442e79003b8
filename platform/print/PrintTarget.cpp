#include "platform/print/PrintTarget.h"

#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include "platform/ui/CommonDialogs.h"

namespace qv::print {

bool HasPrintTarget(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty() && !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

bool EnsurePrintTarget(QPrinter& printer) {
    if (HasPrintTarget(printer)) return true;
    return ui::PrinterSetupDialog(printer) && HasPrintTarget(printer);
}

}  // namespace qv::print
