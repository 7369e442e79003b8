/*
 * Previews or prints one unit's record, leaving reading and drawing to a UnitSheet.
 * PrintUnitRecord hands the unit over, PreparePrintJob sets up the job, and Redraw or OKClick then
 * clears the canvas and calls RenderSheet. SyncOptions copies date, fonts and table position from
 * the controls before each set-up and drawing, so a change must go into the control to last; the
 * blank rows and characters have no control and are written straight into the options. The sheet's
 * `unread` flag has to be checked after set-up and after each drawing, before anything is shown or
 * printed.
 */
#include "printing/unitprint/TDHDM_DY.h"

#include <algorithm>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "controls/small/TMultiBaseEdit.h"
#include "controls/small/TUpDown.h"
#include "core/messages/CodedMessage.h"
#include "platform/clock/Clock.h"
#include "platform/print/PagePreview.h"
#include "platform/print/PrintFile.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/preview/PreviewControls.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

TDHDM_DY::TDHDM_DY(QWidget* parent) : PagePreviewForm(parent, Gb("单户打印"), false) {
    BuildControls();
    // Needs the preview's canvas, so it follows BuildControls; until here `sheet_` is null and no
    // handler may run.
    sheet_ = std::make_unique<UnitSheet>(Pre->Canvas());
}

TDHDM_DY::~TDHDM_DY() = default;

void TDHDM_DY::BuildControls() {
    Shifts.Build(this);
    OK = MakePreviewButton(this, "OK", "打印", nullptr, QRect(380, 4, 48, 24), &TDHDM_DY::OKClick);
    PreSetup = MakePreviewButton(this, "PreSetup", "打印属性", nullptr, QRect(430, 4, 72, 24), &TDHDM_DY::PreSetupClick);
    Exit = MakePreviewButton(this, "Exit", "退出", nullptr, QRect(504, 4, 48, 24), &TDHDM_DY::ExitClick);

    AddFontEdits();
    AddDateEdit();
    DATE->setGeometry(4, 122, 150, 24);
    // Sent on Enter or when the field loses focus, not at each keystroke and not by setText, so
    // filling the date from code draws nothing.
    connect(DATE, &QLineEdit::editingFinished, this, [this] { qv::ui::Guarded([this] { RQDYWZChange(); }); });

    BBWZ = new QComboBox(this);
    BBWZ->setObjectName("BBWZ");
    // The entries stand in the order of the table position values, because SyncOptions stores the
    // index itself as the position.
    BBWZ->addItem(ToQString(Gb("居左")));
    BBWZ->addItem(ToQString(Gb("居中")));
    BBWZ->setGeometry(4, 150, 150, 24);
    // Connected after the entries are added: the first one added moves the index from -1 to 0 and
    // would call the handler while `sheet_` is still null.
    connect(BBWZ, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BBWZChange(); }); });

    AddOrientation(178);

    auto* label = new QLabel(ToQString(Gb("打印份数")), this);
    label->setGeometry(4, 206, 70, 24);
    COPYS = new qv::TMultiBaseEdit(this);
    COPYS->setObjectName("COPYS");
    // The count is changed through the up-down only, which keeps it within 1 to 999.
    COPYS->setReadOnly(true);
    COPYS->setGeometry(76, 206, 60, 24);
    COPYS_UD = new qv::TUpDown(this);
    COPYS_UD->setObjectName("COPYS_UD");
    COPYS_UD->setGeometry(136, 206, 18, 24);
    COPYS_UD->SetAssociate(COPYS);
    COPYS_UD->SetMin(1);
    COPYS_UD->SetMax(999);
    COPYS_UD->SetPosition(1);

    AddPagePreview(QRect(160, 34, 836, 662));
    // The sheet does not exist yet, so the target gets functions that look it up when a button is
    // pressed, not references taken now.
    Shifts.SetTarget({Pre, [this]() -> PageGeometry& { return sheet_->geometry; },
                      [this] { return sheet_->geometry.lineHeight; }, [this] { return sheet_->halfGap; }, BBWZ,
                      [this] { Redraw(); }});
}

void TDHDM_DY::FormCreate() {
    sheet_->options.leftBlankCharacters = 0;
    sheet_->options.topBlankRows = 2;
    SelectQuietly(BBWZ, kTableLeft);
    ShowOrientation(Canvas().Printer(), Hxdy, Zxdy);
}

void TDHDM_DY::ApplyPrintSettings(PrintSettings settings) {
    DATE->setText(ToQString(qv::text::CutAt(settings.date, PrintSettings::kDateWidth - 1)));
    // Any position other than centred becomes left, so the index always names one of the two
    // entries.
    SelectQuietly(BBWZ, settings.tablePosition == kTableCentred ? kTableCentred : kTableLeft);
    sheet_->options.leftBlankCharacters = settings.leftBlankCharacters;
    sheet_->options.topBlankRows = settings.topBlankRows;
    COPYS_UD->SetPosition(settings.copies);
}

void TDHDM_DY::SyncOptions() {
    SheetOptions& o = sheet_->options;
    o.mainFont = ToPrintFont(zFont_);
    o.subFont = ToPrintFont(fFont_);
    o.bodyFont = ToPrintFont(bFont_);
    qv::ui::TryFromQString(DATE->text(), o.date);
    // A box with nothing selected has index -1, which is taken as 0, the first entry.
    o.tablePosition = std::max(BBWZ->currentIndex(), 0);
}

int TDHDM_DY::PrintUnitRecord(std::span<const std::uint8_t> record, int fieldCount,
                              std::span<const qv::FieldDescriptor> fields, bool preview) {
    EnsureCreated();
    if (!sheet_->SetUnit(record, fieldCount, fields)) return 0;
    // `preview` doubles as the reset flag: a preview starts with today's date, a direct print
    // keeps the date that was applied.
    PreparePrintJob(preview);
    if (sheet_->unread) return 0;  // said: nothing shown or printed from it
    if (preview) {
        Redraw();
        // The form is not visible yet, so Redraw did not close it; this check is what keeps the
        // preview from opening.
        if (sheet_->unread) return 0;
        ShowModal();
    } else {
        Canvas().SetCopies(COPYS_UD->Position());
        Redraw();
        if (sheet_->unread) {
            // Both ways out put the copies back to 1, so the count does not carry over to a later
            // print.
            Canvas().SetCopies(1);
            return 0;
        }
        Canvas().Print();
        Canvas().SetCopies(1);
        if (Canvas().PrinterFailed()) qv::print::ShowPrintFailed(&Canvas().Printer());
    }
    // A printer failure has been told by message and still gives 1; 0 is kept for a sheet that
    // could not be made.
    return 1;
}

void TDHDM_DY::PreparePrintJob(bool reset) {
    SyncOptions();
    sheet_->PreparePrintJob();
    // Set after SyncOptions ran, so the options still hold the old date until the next RenderSheet
    // syncs again.
    if (reset) DATE->setText(ToQString(qv::ShortDate(qv::Now())));
}

void TDHDM_DY::RenderSheet() {
    SyncOptions();
    sheet_->RenderSheet();
}

void TDHDM_DY::DrawSheet() { sheet_->DrawSheet(); }

std::string TDHDM_DY::ResolveContent(const qv::PrintLayoutItem& item) const { return sheet_->ResolveContent(item); }

void TDHDM_DY::Redraw() {
    Canvas().Clear();
    RenderSheet();
    // A format that did not read as the sheet was drawn again: said, and the preview closes.
    if (sheet_->unread) {
        // During PrintUnitRecord's own first drawing the form is not visible, and the caller
        // checks the flag instead.
        if (isVisible()) Close();
        return;
    }
    Pre->SetPageNumber(1);
}

void TDHDM_DY::OKClick() {
    Canvas().Clear();
    Canvas().SetCopies(COPYS_UD->Position());
    // Draws afresh instead of printing the previewed pages, so the print takes the controls as
    // they stand at this moment.
    RenderSheet();
    if (sheet_->unread) {
        Canvas().SetCopies(1);
        if (isVisible()) Close();
        return;
    }
    Canvas().Print();
    Canvas().SetCopies(1);
    if (Canvas().PrinterFailed()) qv::print::ShowPrintFailed(&Canvas().Printer());
}

void TDHDM_DY::RQDYWZChange() { Redraw(); }

qv::PageGeometry& TDHDM_DY::Geometry() { return sheet_->geometry; }

// The sheet's set-up starts from a clear canvas.
void TDHDM_DY::Relay() {
    Canvas().Clear();
    // False keeps the date typed by the user while the set-up is made again.
    PreparePrintJob(false);
    Redraw();
}

QV_REGISTER_FORM(TDHDM_DY)

}  // namespace orvenda
