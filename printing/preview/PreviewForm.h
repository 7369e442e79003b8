#pragma once
// What every print form shares: a 1000 by 700 form in 宋体 under its caption, the page preview
// `Pre` with the canvas the pages are drawn on, and 打印, 打印属性 and 退出. Escape closes the
// form; Enter prints like 打印 on the forms that say so.

#include <string_view>

#include <QtCore/QRect>

#include "platform/ui/ChoiceForm.h"

class QToolButton;

namespace qv::print {
class PageCanvas;
class PagePreview;
}  // namespace qv::print

namespace qv {

class PreviewForm : public ui::ChoiceForm {
public:
    qv::print::PageCanvas& Canvas();
    qv::print::PagePreview& Preview() { return *Pre; }

    // Handlers.
    virtual void PreSetupClick() = 0;

protected:
    PreviewForm(QWidget* parent, std::string_view gbCaption, bool enterPrints);

    // The page preview at `where`, made after the form's other controls.
    void AddPagePreview(const QRect& where);

    QToolButton* OK = nullptr;
    QToolButton* PreSetup = nullptr;
    QToolButton* Exit = nullptr;
    qv::print::PagePreview* Pre = nullptr;
};

}  // namespace qv
