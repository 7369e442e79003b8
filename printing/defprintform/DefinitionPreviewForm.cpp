/*
 * Drives the definition print from the form: the toolbar handlers change the geometry or the
 * column mode held in pages_, and pages_ lays the result out on the canvas of Pre. Entry hands
 * over the record and sources, prepares the geometry, lays out, and shows the form only when the
 * layout was accepted. Preparing comes before laying out whenever the printer or 双栏 changes; the
 * shift buttons lay out again without preparing, so that the geometry keeps the moved edge. Each
 * layout is followed by ShowPageNumber, which fits the page spin to the new page count.
 */
#include "printing/defprintform/DefinitionPreviewForm.h"

#include <algorithm>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "controls/small/TMultiBaseEdit.h"
#include "controls/small/TUpDown.h"
#include "core/messages/CodedMessage.h"
#include "platform/print/PagePreview.h"
#include "platform/print/PrintFile.h"
#include "platform/print/PrintTarget.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/preview/PreviewControls.h"

namespace qv {

using ui::ToQString;

DefinitionPreviewForm::DefinitionPreviewForm(QWidget* parent, DefinitionPrintProfile profile)
    : PreviewForm(parent, Gb("参数打印"), profile.enterPrints), profile_(profile) {
    // Comes before pages_ is made, because the pages draw on the canvas of Pre, which must be
    // there by then.
    BuildControls();
    pages_ = std::make_unique<DefinitionPages>(Pre->Canvas());
    pages_->jobTitle = Gb(profile_.utf8JobTitle);
    pages_->extractionFirst = profile_.extractionFirst;
}

DefinitionPreviewForm::~DefinitionPreviewForm() = default;

void DefinitionPreviewForm::BuildControls() {
    // ZoomUp makes the page smaller and ZoomDn makes it larger; captions and handlers agree on
    // this.
    ZoomUp = MakePreviewButton(this, "ZoomUp", "缩小", "缩小", QRect(4, 4, 40, 24), &DefinitionPreviewForm::ZoomUpClick);
    ZoomDn = MakePreviewButton(this, "ZoomDn", "放大", "放大", QRect(46, 4, 40, 24), &DefinitionPreviewForm::ZoomDnClick);
    PLeft = MakePreviewButton(this, "PLeft", "←", "左移", QRect(92, 4, 28, 24), &DefinitionPreviewForm::PLeftClick);
    PRight = MakePreviewButton(this, "PRight", "→", "右移", QRect(122, 4, 28, 24), &DefinitionPreviewForm::PRightClick);
    PUp = MakePreviewButton(this, "PUp", "↑", "上移", QRect(152, 4, 28, 24), &DefinitionPreviewForm::PUpClick);
    PDn = MakePreviewButton(this, "PDn", "↓", "下移", QRect(182, 4, 28, 24), &DefinitionPreviewForm::PDnClick);
    PreSetup = MakePreviewButton(this, "PreSetup", "打印属性", nullptr, QRect(216, 4, 72, 24), &DefinitionPreviewForm::PreSetupClick);

    Dyfs = new QCheckBox(ToQString(Gb("双栏")), this);
    Dyfs->setObjectName("Dyfs");
    Dyfs->setChecked(true);
    Dyfs->setGeometry(296, 4, 60, 24);
    // Connected after the first setChecked, whose signal would otherwise run DyfsClick while
    // pages_ is still null.
    connect(Dyfs, &QCheckBox::toggled, this, [this] { qv::ui::Guarded([this] { DyfsClick(); }); });

    OK = MakePreviewButton(this, "OK", "打印", nullptr, QRect(360, 4, 48, 24), &DefinitionPreviewForm::OKClick);
    Exit = MakePreviewButton(this, "Exit", "退出", nullptr, QRect(410, 4, 48, 24), &DefinitionPreviewForm::ExitClick);

    auto* label = new QLabel(ToQString(Gb("当前页")), this);
    label->setGeometry(470, 4, 48, 24);
    CPage = new qv::TMultiBaseEdit(this);
    CPage->setObjectName("CPage");
    CPage->setReadOnly(true);
    CPage->setGeometry(520, 4, 50, 24);
    C_Page = new qv::TUpDown(this);
    C_Page->setObjectName("C_Page");
    C_Page->setGeometry(570, 4, 18, 24);
    C_Page->SetAssociate(CPage);
    // A single page until a layout says more: ShowPageNumber widens the range and enables the
    // spin.
    C_Page->SetMin(1);
    C_Page->SetMax(1);
    C_Page->SetPosition(1);
    C_Page->setEnabled(false);
    C_Page->OnClick = [this](qv::TUDBtnType) { C_PageClick(); };

    AddPagePreview(QRect(4, 34, 992, 662));
}

void DefinitionPreviewForm::FormCreate() {
    // The page canvas's own default font; the set-up fits the margins and lines to it.
    pages_->font = qv::print::PrintFont{Gb("宋体"), -12};
    pages_->sources = DefinitionSources{};
    clearingColumns_ = false;
}

int DefinitionPreviewForm::Entry(const qv::TableParamRecord& record, const DefinitionSources& sources) {
    EnsureCreated();
    pages_->record = record;
    pages_->sources = sources;
    PreparePrintJob();
    const bool laidOut = RenderDefinition();
    // A refused layout has already been reported by RenderDefinition, so the form is skipped and
    // the caller gets 0.
    if (laidOut) ShowModal();
    // The caller's items are not kept beyond the call.
    pages_->sources = DefinitionSources{};
    return laidOut ? 1 : 0;
}

// Takes the column mode from the box and only ever clears it, so a later change to a wider page
// stays in one column until the box is checked again.
void DefinitionPreviewForm::PreparePrintJob() {
    pages_->twoColumns = Dyfs->isChecked();
    if (pages_->PreparePrintJob()) return;
    // setChecked emits toggled before it returns, so the flag has to cover just this call.
    clearingColumns_ = true;
    Dyfs->setChecked(false);
    clearingColumns_ = false;
}

bool DefinitionPreviewForm::RenderDefinition() {
    const bool laidOut = pages_->RenderDefinition();
    // Runs for a refused layout too, so that the spin never offers pages of the layout before it.
    ShowPageNumber();
    if (!laidOut) {
        // Every section needs a caption, its heads and one item in a column; a smaller page
        // would never finish.
        qv::ShowCodedMessage(0, qv::kMessageError, "%s", Gb("纸张太小,每栏不足三行,不能打印参数").c_str());
    }
    return laidOut;
}

bool DefinitionPreviewForm::Rerender() {
    Canvas().Clear();
    return RenderDefinition();
}

// Keeps the shown page if it still exists, otherwise goes back to page 1: page 5 of 5 becomes page
// 1 of 3, while page 2 stays page 2. With no pages the range is still 1 to 1 and the spin is
// disabled.
void DefinitionPreviewForm::ShowPageNumber() {
    const int count = Canvas().PageCount();
    int position = C_Page->Position();
    if (position > count) position = 1;
    C_Page->SetMax(std::max(count, 1));
    C_Page->SetPosition(position);
    C_Page->setEnabled(count > 1);
    Pre->SetPageNumber(position);
}

void DefinitionPreviewForm::OKClick() {
    // A print that never started must not pass for a printed definition.
    Canvas().Print();
    if (Canvas().PrinterFailed()) qv::print::ShowPrintFailed(&Canvas().Printer());
}

void DefinitionPreviewForm::C_PageClick() { Pre->SetPageNumber(C_Page->Position()); }

void DefinitionPreviewForm::ZoomUpClick() { Pre->ZoomOut(); }

void DefinitionPreviewForm::ZoomDnClick() { Pre->ZoomIn(); }

// The sideways step is a line height, not a character width. With a line height of 16, a left edge
// of 40 goes to 24, 8 and then 0, where it stays.
void DefinitionPreviewForm::PLeftClick() {
    pages_->leftEdge = std::max(pages_->leftEdge - pages_->lineHeight, 0);
    Rerender();
}

void DefinitionPreviewForm::PRightClick() {
    pages_->leftEdge += pages_->lineHeight;
    Rerender();
}

// The top edge stops at one line height, not at 0: with a line height of 16, 64 goes to 48, 32, 16
// and stays there.
void DefinitionPreviewForm::PUpClick() {
    pages_->topEdge = std::max(pages_->topEdge - pages_->lineHeight, pages_->lineHeight);
    Rerender();
}

void DefinitionPreviewForm::PDnClick() {
    pages_->topEdge += pages_->lineHeight;
    // Moving down leaves less height for lines, so this shift can be refused; the message has been
    // shown by then.
    if (Rerender()) return;
    // The step that left too few lines is taken back.
    pages_->topEdge -= pages_->lineHeight;
    Canvas().Clear();
    // Called on pages_ directly, without the message path, since the edge is back at the value
    // that was accepted before the click.
    pages_->RenderDefinition();
    ShowPageNumber();
}

void DefinitionPreviewForm::PreSetupClick() {
    // A cancelled dialog returns before the canvas is cleared, so the shown pages stay as they
    // are.
    if (!qv::print::ChoosePrinter(Canvas().Printer())) return;
    Canvas().Clear();
    PreparePrintJob();
    RenderDefinition();
}

void DefinitionPreviewForm::DyfsClick() {
    if (clearingColumns_) return;
    PreparePrintJob();
    Canvas().Clear();
    RenderDefinition();
}

}  // namespace qv
