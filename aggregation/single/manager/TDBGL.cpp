/*
 * Runs a dialog for the single tables of a task: the left grid lists the tables, the right grid
 * lists either the chosen table's result files or seven definition pages, and the tab decides
 * whether StartClick edits, merges or defines. The list is filled before the form is shown,
 * because FormShow picks its first tab by whether a table was found. Right-grid row r stands for
 * names_[r - 1], so names_ is rebuilt whenever that grid is. A tab change runs in two steps, one
 * remembering the row under the old tab and one restoring it under the new. Table records are not
 * kept between steps; each action reads them again.
 */
#include "aggregation/single/manager/TDBGL.h"

#include <algorithm>
#include <optional>

#include <QtWidgets/QToolButton>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/single/SingleResultLayout.h"
#include "aggregation/single/SingleResultMerge.h"
#include "aggregation/single/SingleTableDirectoryFile.h"
#include "core/picklists/SingleTableFiles.h"
#include "aggregation/single/editor/TDB_BJ.h"
#include "aggregation/single/form/TDBDY.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/TableParamRecord.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace dbgl_detail {

// One tab's caption and help number. The array of these is indexed by the tab index, and the
// constructor adds the tabs in the same order, so its order has to agree with kEditTab, kMergeTab
// and kDefineTab.
struct DbglTabInfo {
    const char* caption;
    int help;
};
constexpr DbglTabInfo kDbglTabs[TDBGL::kTabCount] = {{"报表编辑", 24110}, {"结果合并", 24120}, {"参数定义", 24130}};

// The position in this list is the page number: the row chosen in the right grid, 1 to 7, is
// handed to the definition form as it stands. Adding a page also means changing the literal 7 in
// ShowPageList and DefineTable.
constexpr const char* kDbglPages[] = {"  1.单表 标  题", "  2.单表 横表头", "  3.单表 纵表头", "  4.单表表底说明",
                                      "  5.单表审核公式", "  6.单表运算公式", "  7.单表提取公式"};

constexpr char kDbglEnter = '\r';
constexpr int kDbglMostResults = 1000;
// The merge lays the header out over a line of this many characters, as printing does.
constexpr int kDbglMergeLine = 76;

// The text goes in as an argument to "%s", so a percent sign in it is not read as a format.
void DbglStop(const std::string& gbText) { ShowPrompt(kPromptPlain, kMessageError, "%s", gbText.c_str()); }

// The single tables; nullopt after naming BT.DBB when it is there but did not read: its tables
// are never taken for none, nor a table's record for a blank one.
std::optional<std::vector<TableParamRecord>> DbglTables() {
    // An empty vector means that there are no tables yet, while nullopt means that the read failed
    // and the user has been told. Callers have to keep the two apart.
    std::string fault;
    std::optional<std::vector<TableParamRecord>> read = ReadSingleTables(Context().SingFolder, &fault);
    if (!read) ShowPrompt(kPromptPlain, kMessageError, "%s", fault.c_str());
    return read;
}

// Table n's record of `records` (blank beyond them: a table not defined yet).
TableParamRecord DbglRecord(const std::vector<TableParamRecord>& records, int table) {
    // Table numbers start at 1 and the vector at 0: with three records, table 3 gives records[2]
    // and table 4 gives a blank record.
    return table >= 1 && table <= static_cast<int>(records.size()) ? records[static_cast<std::size_t>(table - 1)]
                                                                   : TableParamRecord{};
}

std::string DbglTitle(const TableParamRecord& record) {
    std::string title;
    // The subtitle is preferred and the main title used only when there is none. Macros are
    // expanded with the task's current year and period, so the same record can show a different
    // title in another period.
    ExpandTitleMacros(record.Subtitle.empty() ? record.MainTitle : record.Subtitle, title, Context().CurrentYearText,
                      Context().CurrentPeriod);
    return title;
}

// The table number is the file extension, padded to three digits: table 7 gives "007".
std::string DbglExtension(int table) { return FormatText("%03d", table); }

// A typed result name: blanks gone, upper case, and one a result may have; empty (said) when not.
std::string DbglResultStem(std::string typed) {
    // Blanks go before the checks, so " ab 1" is judged as "AB1". An entry that ends up empty
    // returns without a message, and a refused one returns empty after its message; callers simply
    // stop on either.
    NormaliseBlanks(typed, kBlanksRemoveAll);
    typed = text::UpperCase(typed);
    if (typed.empty()) return typed;
    // A result named as a floppy set's control file would be taken for one in SING.
    if (!IsValidSingleResultStem(typed) || typed == "QH3SING") {
        DbglStop(Gb("结果文件名错,请检查"));
        return {};
    }
    return typed;
}

}  // namespace dbgl_detail


TDBGL::TDBGL(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("单表管理"));
    SetHelpContext(24110);
    // Lets the form see keys before the focused grid does, which FormKeyPress needs to catch
    // Escape.
    SetKeyPreview(true);
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetClientSize(620, 430);
    SetFont(ui::MakeFont("宋体", -12));

    Start = ui::AddToolButton(this, "Start", Gb("开始"), Gb("开始"), QRect(4, 4, 64, 26), this, &TDBGL::StartClick);
    Exit = ui::AddToolButton(this, "Exit", Gb("退出"), Gb("退出"), QRect(70, 4, 64, 26), this, &TDBGL::ExitClick);
    DbGlTab = new TCEOTabControl(this);
    DbGlTab->setObjectName("DbGlTab");
    DbGlTab->setGeometry(4, 34, 612, 392);
    for (const dbgl_detail::DbglTabInfo& tab : dbgl_detail::kDbglTabs) DbGlTab->AddTab(Gb(tab.caption));
    DbGlTab->UseTabMarks();
    // The handler takes the flag by reference, so what DbGlTabChanging writes to it reaches the
    // tab control.
    DbGlTab->OnChanging = [this](bool& allow) { ui::Guarded([&] { DbGlTabChanging(allow); }); };
    DbGlTab->OnChange = [this] { ui::Guarded([this] { DbGlTabChange(); }); };
    const ui::TRect area = DbGlTab->DisplayRect();
    const int left = area.Left + 4;
    const int top = area.Top + 4;
    const int height = area.Bottom - area.Top - 8;
    XZDB = MakeRowListGrid(DbGlTab, "XZDB", QRect(left, top, 318, height), {32, 280});
    XZDBJG = MakeRowListGrid(DbGlTab, "XZDBJG", QRect(left + 324, top, 276, height), {32, 88, 65, 62});
    XZDB->OnClick = [this] { ui::Guarded([this] { XZDBClick(); }); };
    XZDB->OnDblClick = [this] { ui::Guarded([this] { XZDBDblClick(); }); };
    XZDB->OnKeyPress = [this](char& key) { ui::Guarded([&] { XZDBKeyPress(key); }); };
    XZDBJG->OnDblClick = [this] { ui::Guarded([this] { StartClick(); }); };
    XZDBJG->OnKeyPress = [this](char& key) { ui::Guarded([&] { XZDBJGKeyPress(key); }); };
}

TDBGL::~TDBGL() = default;

void TDBGL::FormCreate() {
    const int ppi = ui::ScreenPixelsPerInch();
    for (TMyStringGrid* grid : {XZDB, XZDBJG}) grid->ModifyScaled(ppi, ui::ssBoth);
    XZDB->SetCells(0, 0, Gb("标志"));
    XZDB->SetCells(1, 0, Gb(" 单 表 名 称"));
}

int TDBGL::CurrentTab() const { return DbGlTab->TabIndex(); }

// The inner max keeps the clamp's upper bound at 1 or more, since std::clamp needs its bounds in
// order. An empty grid therefore still gives table 1.
int TDBGL::CurrentTable() const { return std::clamp(XZDB->Row(), 1, std::max(1, XZDB->AvRow())); }

// Rebuilds the left grid and sets tableCount_, hasTables_ and newRow_ together. After a failed
// read the grid is filled as if there were no tables, and only the return value tells the
// difference.
bool TDBGL::FillTableList(bool newRow) {
    const std::optional<std::vector<TableParamRecord>> read = dbgl_detail::DbglTables();
    const std::vector<TableParamRecord> records = read.value_or(std::vector<TableParamRecord>{});
    tableCount_ = static_cast<int>(records.size());
    hasTables_ = tableCount_ > 0;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        const TableParamRecord& record = records[i];
        // One name for a table however the list was filled: its number and title.
        lines.push_back(record.IsDefined() ? FormatText(" %03d.%s", n, dbgl_detail::DbglTitle(record).c_str())
                                           : FormatText(" %03d.", n));
    }
    // With no tables, the single line " 001." stands for the first table to be defined.
    if (lines.empty()) lines.push_back(" 001.");
    // An extra row is added only after existing tables: three tables give a fourth line " 004.".
    // With none, the " 001." line already does that job, so newRow_ stays false.
    newRow_ = newRow && hasTables_;
    if (newRow_) lines.push_back(FormatText(" %03d.", tableCount_ + 1));
    XZDB->SetAvRow(static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        XZDB->SetCells(0, static_cast<int>(i) + 1, "");
        XZDB->SetCells(1, static_cast<int>(i) + 1, lines[i]);
    }
    return read.has_value();
}

void TDBGL::ShowSingleTableManager() {
    EnsureCreated();
    // A failed read has already been reported, so the dialog is not opened over a list that would
    // look like a task without tables.
    if (!FillTableList(false)) return;
    ShowModal();
}

void TDBGL::FormShow() {
    rememberedRow_ = 1;
    rememberedTop_ = 1;
    // With no tables there is nothing to edit or merge, so the form opens on the definition tab.
    const int tab = hasTables_ ? kEditTab : kDefineTab;
    DbGlTab->SetTabIndex(tab);
    DbGlTab->MarkCurrentTab();
    SetHelpContext(dbgl_detail::kDbglTabs[tab].help);
    // Set before the right grid is filled, because ShowResultList tests it to decide whether to
    // call GridINI.
    XZDBJG->MultiSelect = false;
    if (hasTables_) {
        ShowResultList(1);
    } else {
        ShowPageList();
    }
    XZDB->SetRow(1);
    XZDB->GridINI(1);
    XZDB->setFocus();
}

void TDBGL::FormKeyPress(char& key) {
    // 27 is Escape. The key is cleared so that it is not handled again after the form closes.
    if (key == 27) {
        key = 0;
        Close();
    }
}

// Fills the right grid with one table's result files and names_ with their full names in the same
// order. The columns are set up again each time because ShowPageList leaves the grid with two.
void TDBGL::ShowResultList(int table) {
    names_.clear();
    XZDBJG->SetColCount(4);
    const int widths[] = {32, 88, 65, 62};
    for (int c = 0; c < 4; ++c) XZDBJG->SetColWidths(c, widths[c]);
    XZDBJG->SetCells(0, 0, Gb("标志"));
    XZDBJG->SetCells(1, 0, Gb("文件名"));
    XZDBJG->SetCells(2, 0, Gb("文件大小"));
    XZDBJG->SetCells(3, 0, Gb("日期"));
    // A SING that did not list is said, and offers no result, nor a new one that might take the
    // name of one it holds.
    const std::optional<std::vector<FileFindRecord>> listed = ListSingleResultFiles(Context().SingFolder, table);
    const std::vector<FileFindRecord> files = listed.value_or(std::vector<FileFindRecord>{});
    std::vector<std::vector<std::string>> rows;
    for (const FileFindRecord& file : files) {
        // Files past the limit get neither a name nor a row, so the two stay in step.
        if (static_cast<int>(names_.size()) >= dbgl_detail::kDbglMostResults) break;
        names_.push_back(file.name);
        // A name without a dot is shown whole, with an empty extension; substr accepts npos as "to
        // the end".
        const std::size_t dot = file.name.find('.');
        const std::string stem = file.name.substr(0, dot);
        const std::string ext = dot == std::string::npos ? std::string() : file.name.substr(dot + 1);
        // The packed DOS date holds the day in the low 5 bits, the month in the next 4 and the
        // years since 1980 above them. It is shown as month-day-year with two digits each: a year
        // field of 25 means 2005 and shows as 05.
        rows.push_back({FormatText("%-8s %-3s", stem.c_str(), ext.c_str()), FormatText("%9ld", static_cast<long>(file.size)),
                        FormatText("%02d-%02d-%02d", (file.dosDate >> 5) & 0x0F, file.dosDate & 0x1F,
                                   (1980 + (file.dosDate >> 9)) % 100)});
    }
    // This row has no entry in names_, and EditResult recognises it by exactly that. The merge tab
    // leaves it out because it picks only among existing files.
    if (CurrentTab() == kEditTab && listed) rows.push_back({Gb("编辑新结果"), "", ""});
    XZDBJG->SetAvRow(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        XZDBJG->SetCells(0, static_cast<int>(i) + 1, "");
        for (int c = 0; c < 3; ++c) XZDBJG->SetCells(c + 1, static_cast<int>(i) + 1, rows[i][static_cast<std::size_t>(c)]);
    }
    // Marks are looked up by row position, so one left from the previous list would select a
    // different file for merging.
    XZDBJG->ClearMark();
    if (!XZDBJG->MultiSelect) XZDBJG->GridINI(1);
}

void TDBGL::ShowPageList() {
    // No row stands for a file here, so the names of the last result list are dropped.
    names_.clear();
    XZDBJG->SetColCount(2);
    XZDBJG->SetColWidths(0, 32);
    XZDBJG->SetColWidths(1, 217);
    XZDBJG->SetCells(0, 0, Gb("标志"));
    XZDBJG->SetCells(1, 0, Gb("单表参数定义"));
    XZDBJG->SetAvRow(7);
    for (int i = 0; i < 7; ++i) {
        XZDBJG->SetCells(0, i + 1, "");
        XZDBJG->SetCells(1, i + 1, Gb(dbgl_detail::kDbglPages[i]));
    }
    XZDBJG->ClearMark();
    XZDBJG->GridINI(1);
}

// Runs while the tab being left is still current. The row and top row are taken before the refill,
// which may shorten the list.
void TDBGL::DbGlTabChanging(bool& allowChange) {
    allowChange = true;
    rememberedRow_ = XZDB->Row();
    rememberedTop_ = XZDB->TopRow();
    // The new-table row belongs to the definition tab alone. With three tables and row 4 selected,
    // the refill leaves three rows and the remembered row becomes 3.
    if (CurrentTab() == kDefineTab && newRow_) {
        FillTableList(false);
        rememberedRow_ = std::min(rememberedRow_, std::max(1, XZDB->AvRow()));
    }
}

// Sets up both grids for the tab just entered. The lists are filled first and the remembered
// position is set afterwards, clamped to the rows that now exist.
void TDBGL::DbGlTabChange() {
    const int tab = CurrentTab();
    DbGlTab->MarkCurrentTab();
    SetHelpContext(dbgl_detail::kDbglTabs[tab].help);
    // Only merging takes several files at once. This has to come before ShowResultList, which
    // reads it.
    XZDBJG->MultiSelect = tab == kMergeTab;
    if (tab == kDefineTab) {
        FillTableList(true);
        ShowPageList();
    } else {
        // The table comes from the remembered row, with the same clamp as the SetRow call below,
        // so the results shown belong to the table that ends up selected.
        ShowResultList(std::clamp(rememberedRow_, 1, std::max(1, XZDB->AvRow())));
    }
    XZDB->SetRow(std::clamp(rememberedRow_, 1, std::max(1, XZDB->AvRow())));
    XZDB->SetTopRow(std::clamp(rememberedTop_, 1, std::max(1, XZDB->AvRow())));
    XZDB->GridINI(XZDB->Row());
    XZDB->setFocus();
}

void TDBGL::XZDBClick() {
    // The definition pages are the same for every table, so only the result lists follow the
    // selected row.
    if (CurrentTab() != kDefineTab) ShowResultList(CurrentTable());
}

void TDBGL::XZDBDblClick() {
    // Merging needs files marked first, so focus moves to the result grid instead of starting at
    // once.
    if (CurrentTab() == kMergeTab) {
        XZDBJG->setFocus();
        return;
    }
    StartClick();
}

void TDBGL::XZDBKeyPress(char& key) {
    if (key != dbgl_detail::kDbglEnter) return;
    // Clearing the key marks Enter as used, so the grid does not act on it as well.
    key = 0;
    XZDBDblClick();
}

void TDBGL::XZDBJGKeyPress(char& key) {
    if (key != dbgl_detail::kDbglEnter) return;
    key = 0;
    StartClick();
}

// The single way into the three actions, shared by the button, the double clicks and Enter. The
// tab is read at the moment of the call.
void TDBGL::StartClick() {
    if (XZDB->AvRow() <= 0) return;
    const int table = CurrentTable();
    switch (CurrentTab()) {
        case kEditTab: EditResult(table); break;
        case kMergeTab: MergeResults(table); break;
        case kDefineTab: DefineTable(table); break;
        default: break;
    }
}

void TDBGL::EditResult(int table) {
    if (XZDBJG->AvRow() <= 0) return;  // nothing offered: SING did not list
    const int row = std::clamp(XZDBJG->Row(), 1, std::max(1, XZDBJG->AvRow()));
    // With three files, rows 1 to 3 are existing results and row 4 is the new one.
    const bool newResult = row > static_cast<int>(names_.size());
    std::string name;
    if (newResult) {
        const std::string stem = dbgl_detail::DbglResultStem(AskBlankFreeText(Gb("单表数据编辑"), Gb("请输入文件名"), 8,
                                                                         DefaultSingleResultStem(Context().CurrentPeriod)));
        if (stem.empty()) return;
        name = stem + "." + dbgl_detail::DbglExtension(table);
    } else {
        name = names_[static_cast<std::size_t>(row - 1)];
    }
    const std::optional<std::vector<TableParamRecord>> records = dbgl_detail::DbglTables();
    if (!records) return;
    const TableParamRecord record = dbgl_detail::DbglRecord(*records, table);
    std::string unread;
    // Only a result of 1 lets the editor open. The unread file is tested first, because the
    // parameters cannot be judged incomplete when one of their files was not read.
    const int complete = CheckAggTableParameters(kSingleTableKind, table, record, &unread);
    // A header that did not read is named, not taken for parameters missing.
    if (!unread.empty()) {
        ShowFileReadFault(unread);
        return;
    }
    if (complete != 1) {
        dbgl_detail::DbglStop(Gb("报表参数不全"));
        return;
    }
    ui::NewForm<TDB_BJ>()->ShowSingleTableEditor(table, name);
    // A new result may have been saved, so the files are listed again; editing an existing one
    // adds no name.
    if (newResult) ShowResultList(table);
}

void TDBGL::DefineTable(int table) {
    // A blank record in place of one that did not read would be saved over the table's.
    const std::optional<std::vector<TableParamRecord>> records = dbgl_detail::DbglTables();
    if (!records) return;
    TableParamRecord record = dbgl_detail::DbglRecord(*records, table);
    const int page = std::clamp(XZDBJG->Row(), 1, 7);
    // When the definition form returns false, the table list is left as it was.
    if (!ui::NewForm<TDBDY>()->ShowSingleTableDefinition(table, record, page)) return;
    // Taken before the refill so that the same table stays selected. Defining table 4 after three
    // others turns row 4 into a real table, adds row 5 for the next and keeps row 4 current.
    const int row = XZDB->Row();
    FillTableList(true);
    // A task that had no table shows the new-table row only once its first table is saved.
    if (!newRow_) {
        XZDB->SetAvRow(XZDB->AvRow() + 1);
        XZDB->SetCells(1, XZDB->AvRow(), FormatText(" %03d.", tableCount_ + 1));
        newRow_ = true;
    }
    XZDB->SetRow(std::clamp(row, 1, std::max(1, XZDB->AvRow())));
    XZDB->GridINI(XZDB->Row());
}

// Merges the marked results of one table into a named file. True means that the merged file was
// written; stopping early, refusing to overwrite or a failure gives false.
bool TDBGL::MergeResults(int table) {
    std::vector<std::string> sources;
    // Marks are counted from 0, like names_, although the grid's own rows start at 1. Both bounds
    // are checked so that a row without a file is never used.
    for (int i = 0; i < XZDBJG->AvRow() && i < static_cast<int>(names_.size()); ++i) {
        if (XZDBJG->GetXzMark(i) != 0) sources.push_back(names_[static_cast<std::size_t>(i)]);
    }
    if (sources.empty()) return false;
    const std::string stem = dbgl_detail::DbglResultStem(AskBlankFreeText(Gb("单表结果合并"), Gb("请输入文件名"), 8));
    if (stem.empty()) return false;
    const std::string target = stem + "." + dbgl_detail::DbglExtension(table);
    const std::string& sing = Context().SingFolder;
    // A target that could not be looked up may be a result: said, and nothing made over it.
    const std::string path = files::JoinWindowsPath(sing, target);
    // The result asked about is held from the question to the merge's commit, and one not there
    // claimed: another program's save or new file meanwhile would be lost under the merged result.
    WorkCopies holds;
    // The look has three outcomes: failed stops here, found asks before overwriting, and not found
    // goes on without a question.
    const TargetLook there = LookToReplace(path, holds);
    if (there.Failed()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", there.fault.c_str());
        return false;
    }
    if (there.Found() &&
        ShowPrompt(kPromptPlain, kMessageYesNo, Gb("(%s)结果已存在,覆盖吗?").c_str(), target.c_str()) != 'Y') {
        return false;
    }
    const std::optional<std::vector<TableParamRecord>> records = dbgl_detail::DbglTables();
    if (!records) return false;
    const TableParamRecord record = dbgl_detail::DbglRecord(*records, table);
    const SingleResultLayout layout = ReadSingleResultLayout(sing, table, record, dbgl_detail::kDbglMergeLine);
    // Tested before Usable, so a header file that exists but could not be read is named as such
    // and not reported as missing.
    if (layout.Unread) {
        ShowFileReadFault(files::JoinWindowsPath(sing, SingleFileName(SingleFile::HorizontalHeader, table)));
        return false;
    }
    if (!layout.Usable()) {
        dbgl_detail::DbglStop(Gb("没有横表头"));
        return false;
    }
    // The hold taken on the target path is passed on, so holds has to stay in scope until the
    // merge returns.
    const SingleMergeOutcome outcome = MergeSingleResults(sing, layout, sources, target, holds.HoldOf(path));
    // One unreadable source means that no merge took place, so it is reported first; a write fault
    // is reported only when the sources were read.
    if (!outcome.Unreadable.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, Gb("(%s)结果文件不能读,没有合并").c_str(), outcome.Unreadable.c_str());
    } else if (!outcome.Written) {
        ShowFileWriteFault(files::JoinWindowsPath(sing, target));
    }
    return outcome.Unreadable.empty() && outcome.Written;
}

void TDBGL::ExitClick() { Close(); }

void RegisterSingleTableManager() {
    // The form is created when the entry is called, not at registration, so each opening starts
    // with a new form and a fresh read of the tables.
    Forms().SingleTableManager = [] { ui::NewForm<TDBGL>()->ShowSingleTableManager(); };
}

QV_REGISTER_FORM(TDBGL)

}  // namespace qv::sumbrant
