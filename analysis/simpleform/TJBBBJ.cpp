/*
 * Edits the result files of simple tables in a grid that shows a window onto a work copy of the
 * chosen result. Execute fills the two lists, lays out the grid from the table's header and opens
 * the result; after that, work_ holds the records and the grid just the rows in view. Edits in
 * view must go through CommitWindow into the copy before anything scrolls, reorders, saves or
 * exports it, and ShowWindow fills the cells again afterwards. SaveResult writes the copy back
 * under the hold kept in shown_. Switching table or result saves first, and tableIndex_ and
 * resultIndex_ are what the lists return to when a switch is given up.
 */
#include "analysis/simpleform/TJBBBJ.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include <QtGui/QFontMetrics>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "analysis/estimationmanager/ManagerLists.h"
#include "analysis/simple/ResultFields.h"
#include "analysis/simple/SimpleTableFiles.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/context/TaskContext.h"
#include "core/defpages/HeaderFiles.h"
#include "core/helpers/PathHelpers.h"
#include "core/headerlayout/HeaderCaptions.h"
#include "core/layout/TableHeaders.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/FilePickList.h"
#include "core/tablegrid/TableEditorFrame.h"
#include "core/prompt/TGET_HLYSGS.h"
#include "core/rowcol/THLYS.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/FormControls.h"
#include "platform/xlsx/XLSWrite.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/preview/TPreForm.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

// The name up to its first dot, in capitals, so that results of different tables can be matched by
// stem: "abc.x" and "ABC.y" both give "ABC". A name without a dot is taken whole, because find
// then returns npos.
std::string JbbbjStemOf(const std::string& name) { return qv::text::UpperCase(name.substr(0, name.find('.'))); }

// Why result `name` was not opened: what is wrong with it, named.
void SayNotOpened(qv::SimpleResultWork::Opened opened, const std::string& name, const std::string& copyPath) {
    using Opened = qv::SimpleResultWork::Opened;
    // The text goes in as an argument of "%s", not as the format, since it can hold a file name or
    // path with a percent sign in it.
    const auto say = [](const std::string& gb) { qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", gb.c_str()); };
    switch (opened) {
    case Opened::Mismatch: say(Gb("结果文件与参数不符")); break;
    case Opened::Damaged: say("(" + name + ")" + Gb("结果文件已损坏")); break;
    case Opened::Unread: qv::ShowFileReadFault(qv::Context().JstjFolder + name); break;
    case Opened::CopyUnread: qv::ShowFileReadFault(copyPath); break;
    case Opened::CopyNotWritten: say(copyPath + Gb("写文件错!")); break;
    case Opened::Missing:
    // Callers come here just when the result is something other than Yes, so this label completes
    // the switch and does not report a real case.
    case Opened::Yes: say(Gb("结果文件不存在")); break;
    }
}

// An entry of the result list: name, size and date.
std::string JbbbjResultEntry(const std::string& name, long size, const std::string& date) {
    // The name is padded to 12 characters and the size to 8, so a 7-character name gets 5 blanks
    // after it and a size of 2048 gets 4 before it. Longer values are not cut; they push the date
    // to the right.
    return qv::FormatText(" %-12s %8ld %s", name.c_str(), size, date.c_str());
}

}  // namespace

// The grid behind the window of the work.
class TJBBBJ::GridCells : public qv::ResultWindowCells {
public:
    explicit GridCells(qv::ParaEditGrid& grid) : grid_(grid) {}
    int RowCount() const override { return grid_.RowCount(); }
    int ColCount() const override { return grid_.ColCount(); }
    int FixedRows() const override { return grid_.FixedRows(); }
    int TopRow() const override { return grid_.TopRow(); }
    int LeftCol() const override { return grid_.LeftCol(); }
    std::string Cell(int col, int row) const override { return grid_.GetCells(col, row); }
    void SetCell(int col, int row, const std::string& text) override { grid_.SetCells(col, row, text); }

private:
    // A plain reference is enough: the grid is a child widget, deleted by the QWidget base after
    // the form's own members, so it outlives this adapter.
    qv::ParaEditGrid& grid_;
};

TJBBBJ::TJBBBJ(QWidget* parent)
    : FixedTableEditor(parent, {.caption = "检素简表编辑", .helpContext = 13420, .width = 760, .height = 500}) {
    SetPosition(qv::ui::poScreenCenter);

    // Makes one toolbar button, 60 wide. The x values below rise by 62, which leaves gaps of 2,
    // and the last button ends at 374, just before the table list at 380.
    auto tool = [&](const char* name, const char* caption, int x, void (TJBBBJ::*handler)()) {
        return qv::ui::AddToolButton(this, name, Gb(caption), Gb(caption), QRect(x, 4, 60, 26), this, handler);
    };
    HLYS = tool("HLYS", "行栏运算", 4, &TJBBBJ::HLYSClick);
    PHH = tool("PHH", "排行号", 66, &TJBBBJ::PHHClick);
    PRN = tool("PRN", "打印", 128, &TJBBBJ::PRNClick);
    OK = tool("OK", "存盘", 190, &TJBBBJ::OKClick);
    WriExcel = tool("WriExcel", "写文件", 252, &TJBBBJ::WriExcelClick);
    Exit = tool("Exit", "退出", 314, &TJBBBJ::ExitClick);
    BBList = new QComboBox(this);
    BBList->setObjectName("BBList");
    JGList = new QComboBox(this);
    JGList->setObjectName("JGList");
    // The result list as wide as its longest entry, with its date; the table list takes the rest.
    const int results = qv::ui::ComboWidthFor(*JGList, ToQString(JbbbjResultEntry("MMMMMMMM.MMM", 99999999, "00-00-00")));
    // With a result list 200 wide, it starts at 556 and the table list gets 556 - 4 - 380 = 172,
    // ending 4 before it. The result list must be placed first, because the next line reads its x.
    JGList->setGeometry(756 - results, 6, results, 22);
    BBList->setGeometry(380, 6, JGList->x() - 4 - 380, 22);
    // QComboBox emits activated for a choice by the user, also when the entry picked is the
    // current one, so both handlers return early if nothing changed.
    connect(BBList, &QComboBox::activated, this, [this] { qv::ui::Guarded([this] { BBListChange(); }); });
    connect(JGList, &QComboBox::activated, this, [this] { qv::ui::Guarded([this] { JGListChange(); }); });
    Zbt = new QLabel(ToQString(Gb("主标题")), this);
    Zbt->setObjectName("Zbt");
    Zbt->setGeometry(4, 34, 540, 22);
    Zbt->setAlignment(Qt::AlignCenter);
    Je = new QLabel(this);
    Je->setObjectName("Je");
    Je->setGeometry(560, 34, 160, 22);
    Arrow = new QToolButton(this);
    Arrow->setObjectName("Arrow");
    Arrow->setText(ToQString(Gb("方向")));
    Arrow->setGeometry(724, 34, 32, 22);
    connect(Arrow, &QToolButton::clicked, this, [this] { qv::ui::Guarded([this] { ArrowClick(); }); });

    ResultGrid = new qv::ParaEditGrid(this);
    ResultGrid->setObjectName("SzTable");
    ResultGrid->setGeometry(2, 60, 756, 436);
    ResultGrid->SetFileGrid(true);
    ResultGrid->SetColCount(12);
    ResultGrid->SetOptions(ResultGrid->Options() << qv::goEditing);
    // Enter moves on in the entry direction the arrow shows, as in the other editors.
    ResultGrid->AutoEditNextCell = true;
    // These two handlers work as a pair around a scroll: the first writes the edited cells to the
    // work copy, the second fills the cells with the records now in view.
    ResultGrid->OnTopLeftChangeding = [this] { qv::ui::Guarded([this] { SzTableTopLeftChangeding(); }); };
    ResultGrid->OnTopLeftChanged = [this] { qv::ui::Guarded([this] { SzTableTopLeftChanged(); }); };
    ResultGrid->OnAddRow = [this](int lastRow) { qv::ui::Guarded([&] { SzTableAddRow(lastRow); }); };
    ResultGrid->OnEditClip = [this](qv::TClipValue value, int start, int end, bool& can) {
        qv::ui::Guarded([&] { SzTableEditClip(value, start, end, can); });
    };
    // The adapter needs the grid to exist, and ShowWindow and CommitWindow dereference it, so it
    // is made here, before any result can be opened.
    cells_ = std::make_unique<GridCells>(*ResultGrid);
    ShowTypedAsSaved(*ResultGrid);
}

// Defaulted here and not in the class, because destroying a unique_ptr to GridCells needs the
// complete type, which is defined in this file.
TJBBBJ::~TJBBBJ() = default;

void TJBBBJ::FormCreate() {
    FixedTableEditor::FormCreate();
    ResultGrid->ModifyScaled(qv::ui::ScreenPixelsPerInch(), qv::ui::ssBoth);
    // Measured after the scaling above, so it goes with the font then in use. If 'A' is 8 pixels
    // wide, charWidth_ is 9, the number column 63 and a data column of width 10 gets 90.
    charWidth_ = QFontMetrics(ResultGrid->font()).horizontalAdvance('A') + 1;
    ResultGrid->SetColWidths(0, 7 * charWidth_);
    // SzTableEditClip reads these three back: copying a block uses the file name, kind and column,
    // pasting just the file name.
    ResultGrid->FileName = qv::Context().TempFolder + std::string(qv::kSimpleEditorClipFile);
    ResultGrid->ClipKind = 1;
    ResultGrid->ClipCol = 1;
}

void TJBBBJ::SpreadOver(int width, int height) {
    qv::TableEditorFrame{Zbt, Arrow, Je}.Spread(width, height, {ResultGrid});
    // The title takes the row left of the money unit, its text centred there.
    Zbt->setGeometry(4, Zbt->y(), Je->x() - 8, Zbt->height());
    // The result list keeps its width at the right; the table list takes the rest of the row.
    JGList->move(width - JGList->width() - 2, JGList->y());
    // This has to follow the move of the result list, whose new x sets the width. At a form width
    // of 1000 and a result list of 200, that list moves to 798 and the table list, starting at
    // 380, gets 798 - 4 - 380 = 414.
    BBList->setGeometry(BBList->x(), BBList->y(), JGList->x() - 4 - BBList->x(), BBList->height());
}

qv::TKvlAutoStringGrid& TJBBBJ::ShownGrid() const { return *ResultGrid; }

// Tells how a typed cell is to be read, from the header item of its column. Grid column 0 holds
// the row numbers, so column c belongs to item c - 1. Fixed rows, the number column and other
// grids count as text. Attribute 'C' is text, 'V' a whole number, and the rest are numbers whose
// decimals are held to 0 to 15, so 20 becomes 15.
qv::TypedCell TJBBBJ::TypedCellOf(const qv::TKvlAutoStringGrid& grid, int col, int row) const {
    const std::vector<qv::SimpleResultWork::Column>& columns = work_.Columns();
    if (&grid != ResultGrid || row < FixedRows() || col < 1 || col > static_cast<int>(columns.size())) {
        return qv::TypedCell::Text();
    }
    const qv::HeaderColumnItem& item = columns[static_cast<std::size_t>(col - 1)].Item;
    if (item.Attrib == 'C') return qv::TypedCell::Text();
    if (item.Attrib == 'V') return qv::TypedCell::Whole();
    return qv::TypedCell::Number(std::clamp(item.Decimals(), 0, 15));
}

// The mark for unsaved edits is kept in the grid. Commands that change the work copy directly have
// to set it themselves, since no cell was typed in.
bool TJBBBJ::Modified() const { return ResultGrid->MyModify(); }

void TJBBBJ::SetModified(bool on) { ResultGrid->SetMyModify(on); }

int TJBBBJ::FixedRows() const { return ResultGrid->FixedRows(); }

// Record numbers count from 1 and grid rows from 0 with the fixed rows included: with two fixed
// rows, grid row 2 is record 1 and row 5 is record 4.
int TJBBBJ::CurrentRecord() const { return ResultGrid->Row() - FixedRows() + 1; }

void TJBBBJ::Stop(const std::string& gbText) const { qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", gbText.c_str()); }

// Opens result `name` of table n and runs the form modally. If the lists, the layout or the result
// fail, the form is not shown; the step that failed has already said why.
void TJBBBJ::Execute(int kind, int n, const std::string& name) {
    EnsureCreated();
    ResultGrid->SetCells(0, 0, Gb("序号"));
    ResultGrid->SetAlignCol(0, qv::myCenter);
    kind_ = kind;
    table_ = n;
    name_ = name;
    // The lists come first, because FillResultList replaces name_ with the spelling found in the
    // folder, and OpenResult opens that one.
    if (!FillTableList() || !FillResultList()) return;
    // LayoutGrid must run before OpenResult: it gives work_ its columns and the grid its fixed
    // rows, and opening depends on both.
    if (LayoutGrid(n) && OpenResult()) {
        tableIndex_ = BBList->currentIndex();
        resultIndex_ = JGList->currentIndex();
        // Set just once the grid is filled, so that scroll events raised while it is being built
        // do not commit half-made cells to the copy.
        loaded_ = true;
        ShowModal();
    }
    // Reached after the dialog closes and also when the layout or the opening failed, so the work
    // copy and the hold on the result file are given up either way.
    loaded_ = false;
    work_.Discard();
    shown_.LetGo();
}

void TJBBBJ::ShowTitlePanels() {
    // A main title of blanks alone counts as none, and the subtitle takes its place.
    std::string title = qv::text::TrimRight(record_.MainTitle).empty() ? record_.Subtitle : record_.MainTitle;
    std::string expanded;
    qv::ExpandTitleMacros(title, expanded, qv::Context().CurrentYearText, qv::Context().CurrentPeriod);
    // What follows the first '[' is dropped, so "Income[x]" shows as "Income"; without a bracket
    // the title stays whole. title_ is also the heading passed to the workbook.
    title_ = expanded.substr(0, expanded.find('['));
    Zbt->setText(ToQString(title_));
    // The blanks are removed from a copy, just to see whether any text is left; the label shows
    // the unit as the record has it.
    std::string money = record_.MoneyUnit;
    Je->setText(qv::NormaliseBlanks(money, qv::kBlanksRemoveAll) > 0
                    ? ToQString(Gb("金额单位: ") + record_.MoneyUnit + " ")
                    : QString());
}

bool TJBBBJ::FillTableList() {
    const qv::TaskContext& context = qv::Context();
    const std::optional<std::vector<qv::TableParamRecord>> read =
        qv::ReadTableDirectoryOrSay(qv::kSimpleTableDirectory, context.JstjFolder);
    if (!read) return false;
    const std::vector<qv::TableParamRecord>& records = *read;
    const QSignalBlocker block(BBList);
    BBList->clear();
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Record i is listed even if others fail to suit, so the position of an entry plus 1 is
        // its table number. BBListChange relies on that.
        BBList->addItem(ToQString(qv::EstimationTableLine(static_cast<int>(i) + 1, records[i], context.CurrentYearText, context.CurrentPeriod)));
    }
    // Table 0 gives -1, no selection, and table 9 in a list of 5 gives the last entry, 4. For an
    // empty list both bounds are -1.
    BBList->setCurrentIndex(std::clamp(table_ - 1, -1, BBList->count() - 1));
    return true;
}

std::optional<std::vector<qv::FileFindRecord>> TJBBBJ::Results(int n) const {
    // The listing asks for every match and is cut down further on. With a limit set here, table
    // definition files could take up places that belong to results, since they are filtered out
    // just afterwards.
    qv::FileListing listed =
        qv::ListFileRecords(qv::FilePickPattern(qv::kPickRetrievalResults, n), std::numeric_limits<std::size_t>::max());
    // A folder that did not list is not one without results.
    if (listed.Failed()) {
        qv::ShowFileReadFault(qv::Context().JstjFolder);
        return std::nullopt;
    }
    std::erase_if(listed.files, [](const qv::FileFindRecord& f) { return qv::IsTableDefinitionFile(f.name); });
    if (listed.files.size() > qv::kMostManagerFiles) listed.files.resize(qv::kMostManagerFiles);
    return std::move(listed.files);
}

// Lists the results of table_ and selects the one whose stem matches name_, the last if several
// do. Without a match the first entry is chosen, and with no files the selection is -1 and name_
// becomes empty. resultNames_ is filled in step with the list, so an index in one is an index in
// the other.
bool TJBBBJ::FillResultList() {
    const std::optional<std::vector<qv::FileFindRecord>> listed = Results(table_);
    if (!listed) return false;
    const std::vector<qv::FileFindRecord>& files = *listed;
    const QSignalBlocker block(JGList);
    JGList->clear();
    resultNames_.clear();
    int chosen = files.empty() ? -1 : 0;
    const std::string stem = JbbbjStemOf(name_);
    for (std::size_t i = 0; i < files.size(); ++i) {
        const auto texts = qv::FileRowTexts(files[i]);
        JGList->addItem(ToQString(JbbbjResultEntry(files[i].name, static_cast<long>(files[i].size), texts[2])));
        resultNames_.push_back(files[i].name);
        if (JbbbjStemOf(files[i].name) == stem) chosen = static_cast<int>(i);
    }
    JGList->setCurrentIndex(chosen);
    // The name of the entry chosen, taken from the listing.
    name_ = chosen >= 0 ? resultNames_[static_cast<std::size_t>(chosen)] : std::string();
    return true;
}

// Prepares titles, columns and captions for table n, without any records. It leaves one data row
// below the fixed ones, which OpenResult then replaces with the real count. False means the reason
// has been told and the grid may be partly laid out, so no result should be opened on it.
bool TJBBBJ::LayoutGrid(int n) {
    std::optional<qv::TableParamRecord> found =
        qv::ReadTableRecordOrSay(qv::kSimpleTableDirectory, qv::Context().JstjFolder, n);
    if (!found) return false;
    record_ = std::move(*found);
    ShowTitlePanels();
    int read = 1;
    std::vector<qv::HeaderColumnItem> header = qv::ReadHeaderItems<qv::HeaderColumnItem>(
        qv::SimpleTableFileName(qv::kSimpleHeaderStem, n), qv::Context().JstjFolder, qv::kHeaderColumnItemLength,
        qv::kMaxHeaderItems, &read);
    if (qv::HeaderFileRefused(read)) return false;  // said, naming the file
    work_.SetItems(header);
    if (work_.Columns().empty()) {
        qv::ShowCodedMessage(qv::kMsgNoHorizontalHeader, qv::kMessageError);
        return false;
    }
    PHH->setEnabled(work_.HasRowNumbers());
    // Structure 'Y' has a second fixed row, filled at the end of this method with the column
    // numbers 1, 2, 3 and so on. All conversions between grid rows and records go through this
    // count.
    const int fixed = record_.Structure == 'Y' ? 2 : 1;
    const int columns = static_cast<int>(work_.Columns().size());
    ResultGrid->SetRowCount(fixed + 1);
    ResultGrid->SetColCount(columns + 1);
    ResultGrid->SetFixedCols(1);
    ResultGrid->SetFixedRows(fixed);
    ResultGrid->ClearColMaxLen();
    for (int c = 0; c < columns; ++c) {
        const qv::HeaderColumnItem& item = work_.Columns()[static_cast<std::size_t>(c)].Item;
        const int col = c + 1;
        ResultGrid->SetColMaxLen(col, item.Width);
        ResultGrid->SetAlignCol(col, item.Attrib == 'C' ? qv::myLeft : item.Attrib == 'V' ? qv::myCenter : qv::myRight);
        ResultGrid->SetColEditMask(col, item.Attrib == 'C' ? qv::myNoCare : item.Attrib == 'V' ? qv::myNumber : qv::myFloat);
        // A width of 0 or less still gets the width of one character, so the column stays visible.
        ResultGrid->SetColWidths(col, std::max<int>(item.Width, 1) * charWidth_);
        ResultGrid->SetEditCol(col, true);
    }
    // LayoutHeaderLevels takes a list it may change, so it gets a copy and the items in work_ stay
    // as they were read.
    std::vector<qv::HeaderColumnItem> captionItems = work_.Items();
    std::vector<qv::HeaderCellText> captions;
    const int lines = qv::LayoutHeaderLevels(captionItems, captions, 1);
    if (lines == 0) {
        Stop(Gb("横表头错"));
        return false;
    }
    // With a default height of 20 and grid lines of 1, three caption lines need (20 + 1) * 3 - 1 =
    // 62, the height of three ordinary rows and the two lines between them.
    ResultGrid->SetRowHeights(0, (ResultGrid->DefaultRowHeight() + ResultGrid->GridLineWidth()) * lines - 1);
    for (std::size_t c = 0; c < captions.size() && static_cast<int>(c) < columns; ++c) {
        ResultGrid->SetCells(static_cast<int>(c) + 1, 0, captions[c]);
    }
    // One '\r' is added per further caption line, so with three lines the corner holds two of them
    // and matches the height of the other captions.
    ResultGrid->SetCells(0, 0, Gb("序号") + std::string(static_cast<std::size_t>(lines - 1), '\r'));
    if (fixed == 2) {
        for (int c = 1; c <= columns; ++c) ResultGrid->SetCells(c, 1, std::to_string(c));
    }
    return true;
}

bool TJBBBJ::OpenResult() {
    // Held from before its copy is made to each save: another program's save meanwhile is
    // refused rather than lost under the editor's. One another program holds is said in use.
    const bool held = shown_.TakeOrSay(qv::JoinPath(name_, qv::Context().JstjFolder));
    // A file that could not be held is treated as unread but not reported again below, since
    // TakeOrSay has told the user already.
    const qv::SimpleResultWork::Opened opened = held ? work_.Open(name_) : qv::SimpleResultWork::Opened::Unread;
    const int fixed = FixedRows();
    if (opened != qv::SimpleResultWork::Opened::Yes) {
        if (held) SayNotOpened(opened, name_, work_.CopyPath());
        work_.Discard();
        shown_.LetGo();
        // After a failure the grid keeps a single blank row with editing off, so nothing can be
        // typed into a result that is not open. The next successful opening turns editing on
        // again.
        ResultGrid->SetRowCount(fixed + 1);
        for (int c = 0; c < ResultGrid->ColCount(); ++c) ResultGrid->SetCells(c, fixed, "");
        ResultGrid->SetOptions(ResultGrid->Options() >> qv::goEditing);
        return false;
    }
    ResultGrid->SetOptions(ResultGrid->Options() << qv::goEditing);
    // Enter moves on in the entry direction the arrow shows, as in the other editors.
    ResultGrid->AutoEditNextCell = true;
    // An empty result still gets one row, as the grid needs a data row for the focus; otherwise
    // there is one row per record.
    ResultGrid->SetRowCount(fixed + std::max(1, work_.Count()));
    for (int r = fixed; r < ResultGrid->RowCount(); ++r) {
        for (int c = 1; c < ResultGrid->ColCount(); ++c) ResultGrid->SetCells(c, r, "");
    }
    // The position is reset before ShowWindow, because the window is worked out from the grid's
    // top row and left column through the adapter.
    ResultGrid->SetTopRow(fixed);
    ResultGrid->SetLeftCol(1);
    ResultGrid->FocusCell(1, fixed, true);
    ShowWindow();
    // Comes last, so that filling the cells above does not count as an edit.
    SetModified(false);
    return true;
}

void TJBBBJ::ShowWindow() {
    if (!work_.ShowWindow(*cells_)) qv::ShowFileReadFault(work_.CopyPath());
}

// Writes the cells in view to the work copy. False means records could not be read and the user
// has been told, so a caller about to save or change the copy just stops.
bool TJBBBJ::CommitWindow() {
    work_.CommitWindow(*cells_);
    if (!work_.Unread()) return true;
    qv::ShowFileReadFault(work_.CopyPath());
    return false;
}

void TJBBBJ::SzTableTopLeftChangeding() {
    // Runs before the grid moves, while the cells still belong to the old top row. Without it the
    // edits would be overwritten when the new rows are filled in.
    if (loaded_ && Modified()) CommitWindow();
}

void TJBBBJ::SzTableTopLeftChanged() {
    if (work_.IsOpen()) ShowWindow();
}

void TJBBBJ::SzTableAddRow(int lastRow) {
    const int n = lastRow - FixedRows() + 1;
    // Numbers the rows of the first 20 records as they are added: with two fixed rows, grid row 2
    // gets "1" and row 21 gets "20".
    if (n >= 1 && n <= 20) ResultGrid->SetCells(0, lastRow, std::to_string(n));
}

// Saves the work copy as `name`, asking first if `ask` is set. 'Y' means saved or nothing to save,
// 'N' that the user chose not to save, and 'C' that the caller must stop, whether through Cancel
// or a failure. The name of the print copy skips both the check for edits and the question, and
// leaves the edit mark uncleared.
int TJBBBJ::SaveResult(const std::string& name, bool ask) {
    const bool print = qv::text::UpperCase(name) == qv::kSimplePrintCopy;
    if (!work_.IsOpen()) return 'Y';
    if (!print) {
        if (!Modified()) return 'Y';
        if (ask) {
            const int answer = qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNoCancel, "(%s)%s", name.c_str(),
                                                    Gb("被修改,存盘吗?").c_str());
            if (answer != qv::kAnswerYes) return answer == qv::kAnswerNo ? 'N' : 'C';
        }
    }
    // The window's records did not read: nothing is saved, the result stays as it was.
    if (!CommitWindow()) return 'C';
    // The result goes in under its hold; one another program removed or replaced meanwhile is
    // said, and the edits stay. The print's copy is the editor's own.
    const qv::WriteBackFile::Saved saved =
        print ? (work_.Save(name) ? qv::WriteBackFile::Saved::Yes : qv::WriteBackFile::Saved::Failed)
              : shown_.Save([&] { return work_.Save(name); });
    if (saved == qv::WriteBackFile::Saved::Refused) return 'C';
    if (saved != qv::WriteBackFile::Saved::Yes) {
        // The likeliest cause is named first: a work copy that did not read, then a target in use
        // by another program, and a plain write error if neither applies.
        if (work_.Unread()) qv::ShowFileReadFault(work_.CopyPath());
        else if (!qv::ShowIfInUse(qv::JoinPath(name, qv::Context().JstjFolder))) Stop(name + Gb("写文件错!"));
        return 'C';
    }
    if (!print) SetModified(false);
    return 'Y';
}

void TJBBBJ::FormKeyDown(qv::ui::Word& key, qv::ui::TShiftState) {
    if (key == qv::ui::VK_F12) {
        // Zeroing the key marks F12 as handled, so it is not processed further.
        key = 0;
        HLYSClick();
    }
}

void TJBBBJ::BBListChange() {
    const int n = BBList->currentIndex() + 1;
    // Puts the list back on the table still being edited, used on each way out before the switch
    // is final.
    auto restoreTable = [&] {
        const QSignalBlocker block(BBList);
        BBList->setCurrentIndex(tableIndex_);
    };
    if (n == table_) return;
    const std::optional<qv::TableParamRecord> found =
        qv::ReadTableRecordOrSay(qv::kSimpleTableDirectory, qv::Context().JstjFolder, n);
    if (!found) {
        restoreTable();
        return;
    }
    const qv::TableParamRecord& record = *found;
    // A header file that did not read or is damaged is said by name, not as parameters missing.
    if (const int complete = qv::TableHeadersCompleteOrSay(qv::kTableKindSimple, n, record); complete != 1) {
        if (complete == 0) {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "(%03d)%s", n, Gb("表报表参数不全,不能编辑").c_str());
        }
        restoreTable();
        return;
    }
    const std::optional<std::vector<qv::FileFindRecord>> listed = Results(n);
    if (!listed) {
        restoreTable();
        return;
    }
    if (listed->empty()) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "(%03d)%s", n, Gb("表没有结果,请产生").c_str());
        restoreTable();
        return;
    }
    // The new table's result is checked by its header alone before anything of the current
    // result is touched: its edits are saved (or kept on Cancel) first, and only then is the
    // work copy replaced.
    const std::vector<qv::FileFindRecord>& files = *listed;
    std::string chosen = files.front().name;
    for (const qv::FileFindRecord& file : files) {
        // Prefers the result with the same stem as the one now open, so moving between tables
        // stays on matching results; failing that, the first one stays chosen.
        if (JbbbjStemOf(file.name) == JbbbjStemOf(name_)) chosen = file.name;
    }
    // A separate work object takes the new table's columns. work_ must keep the current ones,
    // since the save below still writes the old result with them.
    qv::SimpleResultWork probe;
    int read = 1;
    probe.SetItems(qv::ReadHeaderItems<qv::HeaderColumnItem>(qv::SimpleTableFileName(qv::kSimpleHeaderStem, n),
                                                             qv::Context().JstjFolder, qv::kHeaderColumnItemLength,
                                                             qv::kMaxHeaderItems, &read));
    if (qv::HeaderFileRefused(read)) {  // said, naming the file
        restoreTable();
        return;
    }
    const qv::SimpleResultWork::Opened fits = probe.Check(chosen);
    if (fits != qv::SimpleResultWork::Opened::Yes) {
        SayNotOpened(fits, chosen, work_.CopyPath());
        restoreTable();
        return;
    }
    // The answer 'N' goes on and drops the edits; just 'C' stops the switch. name_ must still be
    // the old result here, so it and table_ change after this call.
    if (SaveResult(name_, true) == 'C') {
        restoreTable();
        const QSignalBlocker block(JGList);
        JGList->setCurrentIndex(resultIndex_);
        return;
    }
    table_ = n;
    name_ = chosen;
    if (FillResultList() && LayoutGrid(n)) (void)OpenResult();  // says a result it cannot open
    // Recorded even if the result did not open, so that a later switch that is given up returns to
    // the entries the lists show now.
    tableIndex_ = BBList->currentIndex();
    resultIndex_ = JGList->currentIndex();
}

// Switches to another result of the same table. As the columns do not change, work_ itself can
// check the new file, and no new layout is needed.
void TJBBBJ::JGListChange() {
    const int index = JGList->currentIndex();
    auto restore = [&] {
        const QSignalBlocker block(JGList);
        JGList->setCurrentIndex(resultIndex_);
    };
    if (index < 0 || static_cast<std::size_t>(index) >= resultNames_.size() || index == resultIndex_) return;
    // Done before name_ changes, since the edits in the copy belong to the old result.
    if (SaveResult(name_, true) == 'C') {
        restore();
        return;
    }
    const std::string name = resultNames_[static_cast<std::size_t>(index)];
    const qv::SimpleResultWork::Opened fits = work_.Check(name);
    if (fits != qv::SimpleResultWork::Opened::Yes) {
        SayNotOpened(fits, name, work_.CopyPath());
        restore();
        return;
    }
    name_ = name;
    (void)OpenResult();  // says a result it cannot open
    resultIndex_ = index;
}

// Brings the grid in line with the work copy after a block command. With two fixed rows, 7 records
// give 9 grid rows, and 0 records still give 3. The window is refilled even if the number of rows
// did not change.
void TJBBBJ::AfterBlock(int rowsAdded) {
    if (rowsAdded != 0) {
        const int fixed = FixedRows();
        ResultGrid->SetRowCount(std::max(fixed + 1, fixed + work_.Count()));
        SetModified(true);
    }
    ShowWindow();
}

std::pair<int, int> TJBBBJ::MarkedRecords(int first, int last) const {
    // The marked block (from its first mark to its last), else the range the grid told.
    int markedFirst = 0;
    int markedLast = 0;
    // Marks are counted from the first data row, so marks at 2 and 5 give records 3 to 6, and the
    // unmarked rows between them are included.
    for (int i = 0; i + FixedRows() < ResultGrid->RowCount(); ++i) {
        if (!ResultGrid->GetXzMark(i)) continue;
        if (markedFirst == 0) markedFirst = i + 1;
        markedLast = i + 1;
    }
    if (markedFirst == 0) return {first, last};
    return {markedFirst, markedLast};
}

void TJBBBJ::SzTableEditClip(int value, int startRow, int endRow, bool& canClip) {
    canClip = false;  // the work file is the grid's data: every block command is done here
    if (!work_.IsOpen()) return;
    // Remembered before the commit and put back further down, so a command that adds no rows does
    // not lose the mark of earlier edits.
    const bool wasModified = Modified();
    if (!CommitWindow()) return;
    const int fixed = FixedRows();
    const int n = CurrentRecord();
    int added = 0;
    switch (value) {
    case qv::clipInsertRow: added = work_.InsertRow(n); break;
    case qv::clipCopyAbove: added = work_.CopyRowAbove(n); break;
    case qv::clipCopy: {
        // Without marks, copying takes the current record alone, while deleting takes the range
        // the grid passed in.
        const auto [first, last] = MarkedRecords(n, n);
        work_.CopyToClip(first, last, ResultGrid->ClipKind, ResultGrid->ClipCol, ResultGrid->FileName);
        break;
    }
    case qv::clipPaste: added = work_.Paste(n, ResultGrid->FileName); break;
    case qv::clipDelete: {
        // The range arrives in grid rows: with two fixed rows, rows 4 to 6 are records 3 to 5.
        const auto [first, last] = MarkedRecords(startRow - fixed + 1, endRow - fixed + 1);
        added = work_.DeleteRows(first, last);
        if (added != 0) {
            // The marks belong to row positions, and those positions now hold other records.
            ResultGrid->XzMarkClear();
            const int rows = std::max(fixed + 1, fixed + work_.Count());
            ResultGrid->SetRowCount(rows);
            // The cursor goes to the record that moved up into the gap. After deleting records 8
            // to 10 of 10 under two fixed rows, 9 rows are left and 8 + 2 - 1 = 9 is held to row
            // 8, which is record 7.
            ResultGrid->SetRow(std::clamp(first + fixed - 1, fixed, rows - 1));
        }
        break;
    }
    default: break;
    }
    // A block command whose records did not read wrote nothing.
    if (work_.Unread()) qv::ShowFileReadFault(work_.CopyPath());
    if (added == 0 && wasModified) SetModified(true);
    AfterBlock(added);
}

void TJBBBJ::PHHClick() {
    if (!work_.IsOpen() || !CommitWindow()) return;
    // Renumbering starts from the current record and works on the copy, so the edits in view were
    // committed first and the window is refilled after.
    if (work_.Renumber(CurrentRecord())) SetModified(true);
    else if (work_.Unread()) qv::ShowFileReadFault(work_.CopyPath());
    ShowWindow();
}

void TJBBBJ::HLYSClick() {
    if (!work_.IsOpen() || !CommitWindow()) return;
    auto dialog = qv::ui::NewForm<qv::TGET_HLYSGS>();
    dialog->ShowModal();
    std::string command = dialog->Command();
    std::string blankless = command;
    // A blank command ends here without a message, and nothing has been changed yet apart from the
    // commit.
    if (qv::NormaliseBlanks(blankless, qv::kBlanksRemoveAll) == 0) return;
    const int columns = static_cast<int>(work_.Columns().size());
    qv::THLYS thlys;
    thlys.SetSortAllowed(true);
    std::string output;
    if (!thlys.PrepareOperation(command, output, columns, work_.Count(), qv::kRowColAssign)) {
        Stop(Gb("命令错"));
        return;
    }
    // Sorting reorders the records in the work file itself by the key of the target column, so no
    // values are loaded. Other operations take the branch below, which holds the whole result in
    // memory.
    if (thlys.Mode() == qv::kRowColSortAscending || thlys.Mode() == qv::kRowColSortDescending) {
        const std::optional<qv::SortKey> key = work_.KeyOf(thlys.Target());
        if (!key || thlys.SortSelectedRows(work_.File(), *key) != 1) {
            Stop(Gb("命令错"));
            return;
        }
    } else {
        std::optional<std::vector<std::vector<double>>> values;
        try {
            values = work_.Values();
        } catch (const std::bad_alloc&) {
            qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError);
            return;
        }
        if (!values) {
            qv::ShowFileReadFault(work_.CopyPath());
            return;
        }
        std::vector<double*> rows;
        // These pointers lead into the rows of `values`, so those rows must not be resized until
        // the operation is done. The results land in the same rows, which PutValues then writes
        // back.
        for (std::vector<double>& row : *values) rows.push_back(row.data());
        const std::vector<std::int8_t> decimals = work_.ValueDecimals();
        thlys.ExecuteOperation(rows, {}, decimals);
        if (!work_.PutValues(*values)) {
            if (work_.Unread()) qv::ShowFileReadFault(work_.CopyPath());
            else Stop(work_.CopyPath() + Gb("写文件错!"));
            return;
        }
    }
    // The operation bypassed the grid, so the mark is set by hand; without it SaveResult would
    // find nothing to save.
    SetModified(true);
    ShowWindow();
}

void TJBBBJ::PRNClick() {
    if (!work_.IsOpen()) return;
    const std::string& jstj = qv::Context().JstjFolder;
    int read = 1;
    std::vector<qv::HeaderColumnItem> items = qv::ReadHeaderItems<qv::HeaderColumnItem>(
        qv::SimpleTableFileName(qv::kSimpleHeaderStem, table_), jstj, qv::kHeaderColumnItemLength, qv::kMaxHeaderItems,
        &read);
    if (qv::HeaderFileRefused(read)) return;  // said, naming the file
    if (items.empty()) {
        qv::ShowCodedMessage(qv::kMsgNoHorizontalHeader, qv::kMessageError);
        return;
    }
    // Built before the loop below strips marks from the captions, so the fields come from the
    // items as they were read.
    const std::vector<qv::FieldDescriptor> fields = qv::SimplePrintFields(items);
    for (qv::HeaderColumnItem& item : items) qv::StripBangMarks(0, item.Caption, true);
    const bool modified = Modified();
    // Prints what the grid shows, unsaved edits included, by writing the work copy under the print
    // name. The result file itself is not touched.
    if (SaveResult(std::string(qv::kSimplePrintCopy), false) != 'Y') return;
    // Printing is not saving: the edit mark goes back to what it was, so the user is still asked
    // about these edits later.
    SetModified(modified);
    qv::ui::NewForm<TPreForm>()->PrintTableFromFile(record_, items, true, fields, jstj + std::string(qv::kSimplePrintCopy),
                                                     jstj + qv::SimpleTableFileName(qv::kSimpleFootTextStem, table_), {});
}

void TJBBBJ::WriExcelClick() {
    if (!work_.IsOpen()) return;
    const std::optional<std::string> path = qv::ui::WorkbookSaveDialog(qv::Context().TempFolder);
    if (!path) return;
    // The window's edits go into the copy first, so the workbook holds what the grid shows.
    if (Modified() && !CommitWindow()) return;
    qv::XLSWrite book;
    book.FileName = *path;
    book.SheetName = Gb("检索简表");
    qv::SimpleResultWork::Workbook written;
    if (book.OpenFile()) written = work_.WriteWorkbook(book, title_);
    // Checked before Written, so that a fault in reading the work copy is not reported as a
    // failure to write the workbook.
    if (written.Unread) {
        qv::ShowFileReadFault(work_.CopyPath());
        return;
    }
    if (!written.Written) {
        Stop(*path + Gb("写文件错!"));
        return;
    }
    // The workbook was written but could not take every record; the message says how many of the
    // first rows it holds.
    if (written.Cut) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s%d%s", Gb("工作表只能放下前").c_str(), written.Records,
                             Gb("行,其余的行没有写入").c_str());
    }
}

QV_REGISTER_FORM(TJBBBJ)

}  // namespace orvenda
