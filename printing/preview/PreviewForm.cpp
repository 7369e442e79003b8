/*
 * Sets the size, font and caption of a print form and creates its page preview. Canvas() reads
 * through `Pre`, so AddPagePreview must have run before it is called.
 */
#include "printing/preview/PreviewForm.h"

#include "platform/print/PagePreview.h"
#include "platform/ui/TFont.h"

namespace qv {

PreviewForm::PreviewForm(QWidget* parent, std::string_view gbCaption, bool enterPrints)
    : ChoiceForm(parent, enterPrints) {
    SetCaption(gbCaption);
    SetKeyPreview(true);
    SetClientSize(1000, 700);
    SetFont(qv::ui::MakeFont("宋体", -12));
}

qv::print::PageCanvas& PreviewForm::Canvas() { return Pre->Canvas(); }

void PreviewForm::AddPagePreview(const QRect& where) {
    Pre = new qv::print::PagePreview(this);
    Pre->setObjectName("Pre");
    Pre->setGeometry(where);
}

}  // namespace qv
