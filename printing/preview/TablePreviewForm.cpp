/*
 * Lays a table out into pages and either previews them in a modal form or sends them straight to
 * the printer. The public entries fill an EntryArgs, and Entry checks the input, loads `pages_`
 * with it and starts the preview or the print. From then on the controls are the source of the
 * options: SyncOptions copies them into `pages_` before each rendering. Changes end in Redraw, or
 * in Relay when the job must be prepared again. `unread_` is the stop flag: once values fail to
 * read, drawing ends until the next entry clears it.
 */
#include "printing/preview/TablePreviewForm.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QSignalBlocker>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "controls/small/TMultiBaseEdit.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/layout/CodeStructure.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/RowBlocks.h"
#include "platform/clock/Clock.h"
#include "platform/print/PagePreview.h"
#include "platform/print/PrintFile.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/preview/PreviewControls.h"
#include "printing/printedits/TXGBT.h"

namespace qv {

using ui::ToQString;

// The page layout with its two overridable steps handed back to the form, so that a form's
// descendants decide what the pages show.
class TablePreviewForm::FormPages : public TablePages {
public:
    FormPages(TablePreviewForm& form, qv::print::PrintCanvas& canvas) : TablePages(canvas), form_(form) {}
    int DrawPageBody() override { return form_.DrawPageBody(); }
    // The qualified call ends the round trip: the layout calls its virtual DrawPageBody, that asks
    // the form, and the form's default comes back here. An unqualified call would recurse without
    // end.
    int BaseDrawPageBody() { return TablePages::DrawPageBody(); }
    void BaseRenderPages(int first, int last) { TablePages::RenderPages(first, last); }

private:
    TablePreviewForm& form_;
};

namespace {

constexpr int kRowsPerPageAtMost = 40;
constexpr int kRowsPerPageAtLeast = 10;

QComboBox* List(QWidget* parent, const char* name, std::initializer_list<const char*> items, const char* hint,
                bool editable = false) {
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (const char* item : items) box->addItem(ToQString(Gb(item)));
    box->setEditable(editable);
    if (hint != nullptr) box->setToolTip(ToQString(Gb(hint)));
    return box;
}

// Gives an empty text when the entry cannot be converted, which can happen because JMTS accepts
// typed text.
std::string ComboText(const QComboBox* box) {
    std::string gb;
    return qv::ui::TryFromQString(box->currentText(), gb) ? gb : std::string();
}

}  // namespace

TablePreviewForm::TablePreviewForm(QWidget* parent, PreviewProfile profile)
    : PagePreviewForm(parent, Gb("打印预览"), profile.enterPrints), profile_(profile) {
    SetHelpContext(30000);
    BuildControls();
    // The layout draws on the canvas of `Pre`, which BuildControls creates, so it has to be made
    // last. Until here `pages_` is null and no handler may run.
    pages_ = std::make_unique<FormPages>(*this, Pre->Canvas());
}

TablePreviewForm::~TablePreviewForm() { dataFile_.Close(); }

int TablePreviewForm::RowsPerPage() const { return pages_->rowsPerPage; }

TablePages& TablePreviewForm::Pages() { return *pages_; }

PageGeometry& TablePreviewForm::Geometry() { return pages_->geometry; }

void TablePreviewForm::BuildControls() {
    // The buttons are made now, but their target waits until the end of this method, when `Pre`
    // and BBWZ exist.
    Shifts.Build(this);
    OK = MakePreviewButton(this, "OK", "打印", nullptr, QRect(380, 4, 48, 24), &TablePreviewForm::OKClick);
    OneOK = MakePreviewButton(this, "OneOK", "打当前页", nullptr, QRect(430, 4, 72, 24), &TablePreviewForm::OneOKClick);
    PreSetup = MakePreviewButton(this, "PreSetup", "打印属性", nullptr, QRect(504, 4, 72, 24), &TablePreviewForm::PreSetupClick);
    XG_bt = MakePreviewButton(this, "XG_bt", "改标题", nullptr, QRect(578, 4, 60, 24), &TablePreviewForm::XG_btClick);
    XG_hbt = MakePreviewButton(this, "XG_hbt", "改横表头", nullptr, QRect(640, 4, 72, 24), &TablePreviewForm::XG_hbtClick);
    Exit = MakePreviewButton(this, "Exit", "退出", nullptr, QRect(714, 4, 48, 24), &TablePreviewForm::ExitClick);

    AddFontEdits();

    // The column goes on below the font edits, 28 pixels a row: seven controls from 122 to 290,
    // the orientation buttons at 318, and the spins from 346.
    int y = 122;
    auto place = [&](QWidget* w) {
        w->setGeometry(4, y, 150, 24);
        y += 28;
    };
    RQDYWZ = List(this, "RQDYWZ", {"日期不打印", "日期在左上角", "日期在左下角", "日期在右下角"}, "日期位置");
    YMDYWZ = List(this, "YMDYWZ", {"页码居中", "页码左下", "页码右下", "页码不打"}, "页码位置");
    ZBFS = List(this, "ZBFS", {"闭式", "开式", "无横线闭式", "无横线开式", "无表格线"}, "制表方式");
    BBWZ = List(this, "BBWZ", {"居左", "居中"}, nullptr);
    JMTS = List(this, "JMTS", {"★秘密★", "★机密★", "★绝密★"}, "机密提示", true);
    JMWZ = List(this, "JMWZ", {"不打印", "打在左上角", "打在正中间", "打在右上角"}, "机密位置");
    AddDateEdit();
    for (QWidget* w : std::initializer_list<QWidget*>{RQDYWZ, YMDYWZ, ZBFS, DATE, BBWZ, JMTS, JMWZ}) place(w);
    // Connected only after the lists are filled: the first entry added moves the index from -1 to
    // 0, and the handler would then redraw with `pages_` still null.
    for (QComboBox* box : {RQDYWZ, YMDYWZ, ZBFS, JMWZ}) {
        connect(box, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { ZBFSChange(); }); });
    }
    // JMTS is editable, and typing changes its text without changing the index, so it is followed
    // by text.
    connect(JMTS, &QComboBox::currentTextChanged, this, [this] { qv::ui::Guarded([this] { ZBFSChange(); }); });
    // BBWZ has a handler of its own because choosing 居左 also resets the left edge.
    connect(BBWZ, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BBWZChange(); }); });

    AddOrientation(y);
    y += 28;

    // `edit` and `updown` are references to the form's members, so each call fills in the pair it
    // is given and moves `y` to the next row.
    auto spin = [&](const char* editName, const char* spinName, const char* label, qv::TMultiBaseEdit*& edit,
                    qv::TUpDown*& updown) {
        auto* caption = new QLabel(ToQString(Gb(label)), this);
        // The name is built from the edit's name; PLNumLabel is found again by it below.
        caption->setObjectName(QString::fromLatin1(editName) + QStringLiteral("Label"));
        caption->setGeometry(4, y, 70, 24);
        edit = new qv::TMultiBaseEdit(this);
        edit->setObjectName(editName);
        edit->setReadOnly(true);
        edit->setGeometry(76, y, 60, 24);
        updown = new qv::TUpDown(this);
        updown->setObjectName(spinName);
        updown->setGeometry(136, y, 18, 24);
        updown->SetAssociate(edit);
        y += 28;
    };
    spin("CPage", "C_Page", "当 前 页", CPage, C_Page);
    spin("PLNum", "PLNum_UD", "每页行数", PLNum, PLNum_UD);
    spin("BePage", "Be_Page", "起 始 页", BePage, Be_Page);
    spin("EnPage", "En_Page", "终 止 页", EnPage, En_Page);
    spin("BEGINNO", "BEGINNO_UD", "起始页码", BEGINNO, BEGINNO_UD);
    spin("COPYS", "COPYS_UD", "打印份数", COPYS, COPYS_UD);
    PLNumLabel = findChild<QLabel*>(QStringLiteral("PLNumLabel"));
    BEGINNO->setReadOnly(false);
    BEGINNO->setMaxLength(3);
    C_Page->SetMin(1);
    PLNum_UD->SetMin(kRowsPerPageAtLeast);
    PLNum_UD->SetPosition(kRowsPerPageAtLeast);
    Be_Page->SetMin(1);
    En_Page->SetMin(1);
    BEGINNO_UD->SetMin(1);
    BEGINNO_UD->SetMax(1000);
    BEGINNO_UD->SetPosition(1);
    COPYS_UD->SetMin(1);
    COPYS_UD->SetMax(999);
    COPYS_UD->SetPosition(1);
    C_Page->OnClick = [this](qv::TUDBtnType) { C_PageClick(); };
    En_Page->OnClick = [this](qv::TUDBtnType) { En_PageClick(); };
    PLNum_UD->OnClick = [this](qv::TUDBtnType) { PLNum_UDClick(); };
    // `textEdited` comes only from the user's typing, so text set by the program does not return
    // here. An empty or half-typed number throws in Value(), and the spin then keeps its last
    // position.
    connect(BEGINNO, &QLineEdit::textEdited, this, [this] {
        try {
            BEGINNO_UD->SetPosition(BEGINNO->Value());
        } catch (const qv::EConvertError&) {
        }
    });

    AddPagePreview(QRect(160, 34, 836, 662));
    // The functions read `pages_` when a button is clicked, so they may be set before it exists,
    // and they follow later changes of the line height, character width and row gap.
    Shifts.SetTarget({Pre, [this]() -> PageGeometry& { return pages_->geometry; },
                      [this] { return profile_.shiftByLine ? pages_->geometry.lineHeight : pages_->geometry.charWidth; },
                      [this] { return pages_->geometry.rowGap; }, BBWZ,
                      [this] { Redraw(); }});
}

void TablePreviewForm::FormCreate() {
    pages_->options.leftBlankCharacters = 0;
    pages_->options.topBlankRows = 2;
    valuesPresent_ = true;
    // Signals are blocked because each of these lists redraws on a change. RQDYWZ and ZBFS are not
    // set here; PreparePrintJob does that when it resets.
    for (QComboBox* box : {YMDYWZ, BBWZ, JMTS, JMWZ}) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(0);
    }
    ShowOrientation(Canvas().Printer(), Hxdy, Zxdy);
}

void TablePreviewForm::ApplyPrintSettings(const PrintSettings& settings) {
    // The lists are set without their handlers, so nothing is drawn while only part of the
    // settings is in place. The new values reach the layout at the next SyncOptions.
    SelectQuietly(RQDYWZ, settings.datePosition);
    DATE->setText(ToQString(qv::text::CutAt(settings.date, PrintSettings::kDateWidth - 1)));
    SelectQuietly(YMDYWZ, settings.pageNumberPosition);
    SelectQuietly(ZBFS, settings.rulingStyle);
    SelectQuietly(BBWZ, settings.tablePosition);
    BEGINNO_UD->SetPosition(settings.pageNumbering);
    COPYS_UD->SetPosition(settings.copies);
    pages_->options.leftBlankCharacters = settings.leftBlankCharacters;
    pages_->options.topBlankRows = settings.topBlankRows;
    // The list has no entry for printing the data alone; the style is kept all the same.
    pages_->options.rulingStyle = settings.rulingStyle;
}

// Carries the controls' state into the layout. Both PreparePrintJob and RenderPages call it first,
// so a handler need not store its own value. A list with nothing selected counts as entry 0,
// except ZBFS.
void TablePreviewForm::SyncOptions() {
    PageOptions& o = pages_->options;
    o.mainFont = ToPrintFont(zFont_);
    o.subFont = ToPrintFont(fFont_);
    o.bodyFont = ToPrintFont(bFont_);
    o.datePosition = std::max(RQDYWZ->currentIndex(), 0);
    o.pageNumberPosition = std::max(YMDYWZ->currentIndex(), 0);
    // With no entry selected, the style stored by ApplyPrintSettings stands. A style of 5, for
    // example, is past the five entries, so the list shows nothing and 5 is kept.
    if (ZBFS->currentIndex() >= 0) o.rulingStyle = ZBFS->currentIndex();
    qv::ui::TryFromQString(DATE->text(), o.date);
    o.tablePosition = std::max(BBWZ->currentIndex(), 0);
    o.secrecyText = ComboText(JMTS);
    o.secrecyPosition = std::max(JMWZ->currentIndex(), 0);
    o.firstPageNumber = BEGINNO_UD->Position();
    pages_->yearText = qv::Context().CurrentYearText;
    pages_->period = qv::Context().CurrentPeriod;
}

int TablePreviewForm::PrintTableFromMemory(const qv::TableParamRecord& record, std::span<const qv::HeaderColumnItem> columns,
                                   bool preview, std::string_view footPath, const ValueRows* values,
                                   std::span<const qv::HeaderRowItem> rows) {
    // A null `values` makes Entry lay out the form without values.
    EntryArgs args;
    args.source = Source::Memory;
    args.record = &record;
    args.columns = columns;
    args.preview = preview;
    args.footPath = footPath;
    args.values = values;
    args.rows = rows;
    return Entry(args);
}

int TablePreviewForm::PrintTableFromFile(const qv::TableParamRecord& record, std::span<const qv::HeaderColumnItem> columns,
                                 bool preview, std::span<const qv::FieldDescriptor> fields, std::string_view dataPath,
                                 std::string_view footPath, std::span<const qv::HeaderRowItem> rows) {
    // The spans and the record are not copied here, so the caller's data must last until Entry
    // returns, which in a preview is after the form closes. An empty `dataPath` means no values:
    // no file is opened and kBlankFormRows rows are laid out.
    EntryArgs args;
    args.source = Source::File;
    args.record = &record;
    args.columns = columns;
    args.preview = preview;
    args.fields = fields;
    args.dataPath = dataPath;
    args.footPath = footPath;
    args.rows = rows;
    return Entry(args);
}

// Returns 1 when the job ran and 0 when the record count is out of range or something did not
// read. A printer failure is reported by PrintPages and does not change the result. In a preview
// the call lasts until the form is closed.
int TablePreviewForm::Entry(const EntryArgs& args) {
    EnsureCreated();
    unread_ = false;
    TablePages& p = *pages_;
    const bool file = args.source == Source::File;
    // Each entry decides from its own arguments whether values are printed.
    valuesPresent_ = file ? !args.dataPath.empty() : args.values != nullptr;
    int n = kBlankFormRows;
    if (file && valuesPresent_) {
        qv::r_open probe;
        const int opened = probe.Open(args.dataPath, "", qv::kAccessRead);
        // A file that is there but did not open is not one without records.
        if (opened <= 0 && opened != -ENOENT) {
            ShowFileOpenFault(args.dataPath, opened);
            unread_ = true;
            return 0;
        }
        // A missing file counts as 0 records, so the next check ends the call without a message.
        n = probe.IsOpen() ? probe.RecordCount() : 0;
    }
    // Checked before the layout is touched, so a refused count leaves the previous pages' data in
    // place.
    if (n < 1 || n > kMaxRecords) return 0;

    // The form keeps its own copy because the header editor changes the columns; the caller's stay
    // as they were.
    columns_.assign(args.columns.begin(), args.columns.end());
    p.record = *args.record;
    p.rows = args.rows;
    p.rowBlocks.clear();
    // Stays 0 unless a file's records are divided below; PreparePrintJob and PLNum_UDClick take 0
    // as having no row count to change.
    p.rowsPerPage = 0;
    if (!args.rows.empty()) {
        qv::LayoutRowPages(args.rows, p.record.Structure, p.rowBlocks);
    } else if (file) {
        // Spreads the records evenly instead of leaving a short last page. For 85 records, 84 / 40
        // + 1 gives 3 pages, and 85 / 3 is 28 with a remainder, so 29 a page. For 5 records, one
        // page results and the count is raised to 10.
        const int rowPages = (n - 1) / kRowsPerPageAtMost + 1;
        p.rowsPerPage = std::max(n / rowPages + (n % rowPages != 0 ? 1 : 0), kRowsPerPageAtLeast);
    }
    p.columnPages.clear();
    qv::LayoutColumnPages(columns_, p.columnPages);
    p.columns = columns_;
    p.recordCount = n;
    p.footTextPath = std::string(args.footPath);
    p.hasUnit = args.source == Source::Unit;
    p.unitCodes.clear();
    if (p.hasUnit) {
        // The box's layout follows code field 1: a structure that did not read is named, not
        // taken for none.
        std::optional<std::vector<qv::CodeStructureRecord>> codes = qv::ReadCodeStructureOrSay(qv::kAccessRead, 2);
        if (!codes) {
            unread_ = true;
            return 0;
        }
        p.unitCodes = std::move(*codes);
    }
    // Emptied for the other sources, so that no view of an earlier call's unit data remains.
    p.unitRecord = p.hasUnit ? args.unitRecord : std::span<const std::uint8_t>();
    p.unitFields = p.hasUnit ? args.unitFields : std::span<const qv::FieldDescriptor>();
    p.firstDataColumnOffset = 0;
    p.labelFields = file ? labelFields_ : 0;
    // The setting serves one entry only; cleared here, it does not carry over to the next table.
    labelFields_ = 0;
    p.valueRows = args.values != nullptr ? std::span<const std::vector<double>>(*args.values)
                                         : std::span<const std::vector<double>>();
    p.valuesPresent = valuesPresent_;
    // The layout lets go of the file before it is closed, which also covers a file left over from
    // an earlier call.
    p.dataFile = nullptr;
    p.dataFields = {};
    dataFile_.Close();
    if (file && valuesPresent_) {
        const int opened = dataFile_.Open(args.dataPath, "", qv::kAccessRead);
        // Here a missing file is a fault as well, since the probe above has already found records
        // in it.
        if (opened <= 0) {
            ShowFileOpenFault(args.dataPath, opened);
            unread_ = true;
            return 0;
        }
        // Copied into the form so that the layout's view stays valid through the whole preview.
        fields_.assign(args.fields.begin(), args.fields.end());
        p.dataFile = &dataFile_;
        p.dataFields = fields_;
    }
    totalPages_ = p.TotalPages();

    // A preview starts with fresh page controls; a direct print keeps the options already applied.
    PreparePrintJob(args.preview);
    if (args.preview) {
        Redraw();
        // The first drawing comes before the form is shown, so a table that cannot be read never
        // opens an empty preview.
        if (!unread_) ShowModal();
    } else {
        PrintPages(1, totalPages_);
    }
    // The file stays open until now because every redraw during the preview may read records from
    // it.
    dataFile_.Close();
    p.dataFile = nullptr;
    return unread_ ? 0 : 1;
}

// First half of setting up pages of several units: it clears what a single table left behind and
// lays out the rows. Columns, values and the page count are not set until AttachUnitPages.
void TablePreviewForm::BeginUnitPages(const qv::TableParamRecord& record, std::span<const qv::HeaderRowItem> rows,
                              char fallback, std::string_view footPath) {
    unread_ = false;
    TablePages& p = *pages_;
    const char letter = record.Structure;
    // These four letters lay the rows out themselves; another letter is replaced by `fallback` for
    // the row layout only, while the record keeps its own.
    const bool laysRows = letter == 'B' || letter == 'K' || letter == 'N' || letter == 'Y';
    p.record = record;
    p.rows = rows;
    p.rowBlocks.clear();
    qv::LayoutRowPages(rows, laysRows ? letter : fallback, p.rowBlocks);
    p.footTextPath = std::string(footPath);
    p.hasUnit = false;
    p.unitRecord = {};
    p.unitFields = {};
    dataFile_.Close();
    p.dataFile = nullptr;
    p.dataFields = {};
    valuesPresent_ = true;
    p.valuesPresent = true;
    p.rowsPerPage = 0;
    p.firstDataColumnOffset = 0;
    p.labelFields = 0;
}

// The columns and values are held as views, so the caller must keep both alive and in place while
// pages are drawn. The total is counted last, once the new column pages and `unitPages` are set.
void TablePreviewForm::AttachUnitPages(std::span<qv::HeaderColumnItem> columns, std::span<const std::vector<double>> values,
                               int unitPages) {
    TablePages& p = *pages_;
    p.columns = columns;
    p.columnPages.clear();
    qv::LayoutColumnPages(columns, p.columnPages);
    p.valueRows = values;
    p.unitPages = unitPages;
    totalPages_ = p.TotalPages();
}

// Expects AttachUnitPages to have run, as FollowTotalPages works from the total it stored. The job
// is then prepared without a reset, so the page controls just set are kept.
void TablePreviewForm::UnitPagesChanged(int unitsPerPage) {
    PLNum_UD->SetPosition(unitsPerPage);
    FollowTotalPages();
    Canvas().Clear();
    PreparePrintJob(false);
    Redraw();
}

// Turns the rows-per-page spin into units per page: the minimum falls from 10 to 1, and the
// maximum is held at 1 or more so that the range is never reversed.
void TablePreviewForm::ShowUnitsPerPage(int most, int position) {
    PLNum_UD->SetMin(1);
    PLNum_UD->SetMax(std::max(most, 1));
    PLNum_UD->SetPosition(position);
    PLNum_UD->setEnabled(true);
    PLNumLabel->setText(ToQString(Gb("页单位数")));
}

void TablePreviewForm::SetPagingMaxima(int total) {
    for (qv::TUpDown* spin : {C_Page, Be_Page, En_Page}) {
        spin->SetMax(total);
        // With a single page there is nothing to choose, so the spins are disabled.
        spin->setEnabled(total > 1);
    }
}

// The options go in first, then the job is prepared, and only then are the pages counted. Without
// `reset` the current page, the range and the user's choices stay as they are.
void TablePreviewForm::PreparePrintJob(bool reset) {
    SyncOptions();
    pages_->PreparePrintJob();
    totalPages_ = pages_->TotalPages();
    if (!reset) return;
    currentPage_ = 1;
    // The maxima come before the positions, so that En_Page can stand on the last page.
    SetPagingMaxima(totalPages_);
    C_Page->SetPosition(1);
    Be_Page->SetPosition(1);
    En_Page->SetPosition(totalPages_);
    if (pages_->rowsPerPage > 0) {
        PLNum_UD->SetMin(kRowsPerPageAtLeast);
        // Keeps the maximum above the minimum of 10.
        PLNum_UD->SetMax(std::max(kMaxRecords, kRowsPerPageAtLeast + 1));
        PLNum_UD->SetPosition(pages_->rowsPerPage);
    } else {
        PLNum_UD->SetMin(0);
        PLNum_UD->SetMax(0);
        PLNum_UD->SetPosition(0);
    }
    // Replaces what ApplyPrintSettings chose for these two lists. SyncOptions has already run in
    // this call, so the defaults reach the layout with the next rendering.
    for (QComboBox* box : {RQDYWZ, ZBFS}) {
        const QSignalBlocker quiet(box);
        box->setCurrentIndex(0);
    }
    pages_->options.rulingStyle = kRulingClosed;
    DATE->setText(ToQString(qv::ShortDate(qv::Now())));
}

int TablePreviewForm::DrawPage() { return pages_->DrawPage(); }

int TablePreviewForm::DrawPageBody() { return pages_->BaseDrawPageBody(); }

void TablePreviewForm::RenderPages(int first, int last) {
    SyncOptions();
    pages_->BaseRenderPages(first, last);
}

void TablePreviewForm::Redraw() {
    Canvas().Clear();
    // Nothing more is drawn from values that did not read.
    if (unread_) return;
    RenderPages(currentPage_, currentPage_);
    // `pages_->unread` reports on this rendering; StopUnread turns it into the form's lasting
    // `unread_`.
    if (pages_->unread) {
        StopUnread();
        return;
    }
    // The canvas was cleared and holds just the page drawn, so the preview shows its page 1 even
    // when `currentPage_` is 7.
    Pre->SetPageNumber(1);
}

// Ends the job after a failed read. The message appears only the first time, and a damaged file is
// told apart from one that could not be read; without a file name the values' path is used. A form
// not yet shown is not closed here, since Entry then skips ShowModal.
void TablePreviewForm::StopUnread() {
    Canvas().Clear();
    const bool first = !unread_;
    unread_ = true;
    if (first && pages_->unreadFileDamaged) {
        ShowFileStructureFault(pages_->unreadFile);
    } else if (first) {
        ShowFileReadFault(pages_->unreadFile.empty() ? ValuesPath() : pages_->unreadFile);
    }
    if (isVisible()) Close();
}

void TablePreviewForm::Relay() {
    PreparePrintJob(false);
    Redraw();
}

void TablePreviewForm::XG_btClick() {
    auto editor = ui::NewForm<orvenda::TXGBT>();
    // The editor works on the layout's copy of the record, not on the one the caller passed.
    if (editor->Execute(pages_->record)) Relay();
}

void TablePreviewForm::ColumnsEdited() {
    TablePages& p = *pages_;
    p.columns = columns_;
    const int before = static_cast<int>(p.columnPages.size());
    p.columnPages.clear();
    LayoutColumnPages(columns_, p.columnPages);
    PreparePrintJob(false);
    // The print range goes back to all pages only when the number of column pages changed, say
    // from 2 to 3; otherwise the user's range is kept.
    if (static_cast<int>(p.columnPages.size()) != before) {
        SetPagingMaxima(totalPages_);
        Be_Page->SetPosition(1);
        En_Page->SetPosition(totalPages_);
    }
    if (currentPage_ > totalPages_) {
        currentPage_ = 1;
        C_Page->SetPosition(1);
    }
    Redraw();
}

// Prints the chosen range and then draws the current page again, as the canvas was cleared.
// `currentPage_` is not changed: C_Page shows the first printed page meanwhile and is set back
// afterwards. A range whose end lies before its start prints nothing.
void TablePreviewForm::OKClick() {
    Canvas().Clear();
    const int start = Be_Page->Position();
    const int end = En_Page->Position();
    if (end >= start) {
        C_Page->SetPosition(start);
        PrintPages(start, end);
        if (unread_) return;
    }
    if (totalPages_ > 1) C_Page->SetPosition(currentPage_);
    Redraw();
}

void TablePreviewForm::PrintPages(int first, int last) {
    // Drawn straight onto the printer: a range of hundreds of pages is not recorded first.
    Canvas().SetCopies(COPYS_UD->Position());
    Canvas().PrintDirect([&] {
        // The result tells PrintDirect whether the pages could be read.
        RenderPages(first, last);
        return !pages_->unread;
    });
    // Set back to 1 so that the number of copies applies to this job alone.
    Canvas().SetCopies(1);
    // A failed read is reported in preference to a printer failure, so one job does not give both
    // messages.
    if (pages_->unread) {
        StopUnread();
    } else if (Canvas().PrinterFailed()) {
        qv::print::ShowPrintFailed(&Canvas().Printer());
    }
}

// Prints what the canvas already holds, the page last drawn by Redraw, so nothing is rendered or
// read again.
void TablePreviewForm::OneOKClick() {
    Canvas().SetCopies(COPYS_UD->Position());
    Canvas().Print();
    Canvas().SetCopies(1);
    if (Canvas().PrinterFailed()) qv::print::ShowPrintFailed(&Canvas().Printer());
}

void TablePreviewForm::C_PageClick() {
    // The upper bound is at least 1 because std::clamp needs its bounds in order, even when there
    // are no pages.
    currentPage_ = std::clamp(C_Page->Position(), 1, std::max(totalPages_, 1));
    Redraw();
}

void TablePreviewForm::En_PageClick() {
    // The end cannot be clicked below the start: with a start of 5, stepping down to 4 puts it
    // back to 5. Raising the start is not followed here, so OKClick compares the two again.
    if (En_Page->Position() < Be_Page->Position()) En_Page->SetPosition(Be_Page->Position());
}

void TablePreviewForm::PLNum_UDClick() {
    // Tables laid out from row items have no rows per page to change.
    if (pages_->rowsPerPage <= 0 || !pages_->rows.empty()) return;
    const int perPage = PLNum_UD->Position();
    if (perPage <= 0) return;
    pages_->rowsPerPage = perPage;
    totalPages_ = pages_->TotalPages();
    FollowTotalPages();
    Redraw();
}

// Fits the page controls to a new total. The end page always moves to the last page, and a current
// page past the end becomes the last one: page 9 of a job cut to 4 pages becomes 4. C_Page gets
// its new maximum before its position.
void TablePreviewForm::FollowTotalPages() {
    Be_Page->SetMax(totalPages_);
    En_Page->SetPosition(1);
    En_Page->SetMax(totalPages_);
    En_Page->SetPosition(totalPages_);
    if (currentPage_ > totalPages_) currentPage_ = std::max(totalPages_, 1);
    C_Page->SetMax(totalPages_);
    C_Page->SetPosition(currentPage_);
    for (qv::TUpDown* spin : {C_Page, Be_Page, En_Page}) spin->setEnabled(spin->Max() > 1);
}

// Serves several controls at once, since the redraw reads all of them again through SyncOptions.
void TablePreviewForm::ZBFSChange() { Redraw(); }

}  // namespace qv
