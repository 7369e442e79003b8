/*
 * Runs the dialog that manages the simple tables: a list of tables on the left, and on the right
 * either a list of files or the five parts of a definition. The current tab decides how rows are
 * chosen, which right-hand list is shown and what the start button does. ShowTableList reads the
 * directory first, FormShow then picks the opening tab, and ShowTab fills the right side for the
 * table in hand. Row r of the table list is table r, and the names behind the file rows are kept
 * in fileNames_, which must be refilled together with the grid.
 */
#include "analysis/simpleform/TJBBGL.h"

#include <algorithm>
#include <optional>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "analysis/estimationmanager/ManagerLists.h"
#include "analysis/simple/SimpleTableFiles.h"
#include "analysis/simple/SimpleTableRun.h"
#include "analysis/simpleform/TJBBBJ.h"
#include "analysis/simpleform/TJBBDY.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/layout/TableHeaders.h"
#include "core/messages/CodedMessage.h"
#include "core/picklists/FilePickList.h"
#include "core/progress/TSTEP.h"
#include "core/shell/FormEntries.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr char kJbbglEnter = '\r';
constexpr char kJbbglEscape = 27;

// severalTables becomes the table list's MultiSelect in ShowTab: true where StartClick works on
// the marked tables, false where it takes the current row.
struct JbbglTabInfo {
    const char* caption;
    int help;
    bool severalTables;
};
// ShowTab indexes this array with the tab number and the constructor adds the tabs in the same
// order, so an entry's place must match its tab constant.
constexpr JbbglTabInfo kJbbglTabs[TJBBGL::kTabCount] = {
    {"产生简表", 13410, true}, {"简表编辑", 13420, false}, {"简表打印", 13430, true}, {"简表定义", 13440, false}};

// The order must be that of TJBBDY's tabs: the chosen row is handed to Execute as its start tab,
// so row 3 opens the total rows, the third tab there.
const char* const kJbbglParts[] = {" 1.简表标题", " 2.简表横表头", " 3.简表合计行", " 4.简表表底说明", " 5.简表提取公式"};

}  // namespace

TJBBGL::TJBBGL(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("检索简表管理"));
    SetHelpContext(13420);
    SetKeyPreview(true);
    SetPosition(qv::ui::poScreenCenter);
    SetClientSize(700, 470);
    SetFont(qv::ui::MakeFont("宋体", -12));

    Start = qv::ui::AddToolButton(this, "Start", Gb("确定"), Gb("确定"), QRect(4, 4, 64, 26), this, &TJBBGL::StartClick);
    Exit = qv::ui::AddToolButton(this, "Exit", Gb("退出"), Gb("退出"), QRect(70, 4, 64, 26), this, &TJBBGL::ExitClick);

    JbGlTab = new qv::TCEOTabControl(this);
    JbGlTab->setObjectName("JbGlTab");
    JbGlTab->setGeometry(4, 34, 692, 432);
    for (const JbbglTabInfo& tab : kJbbglTabs) JbGlTab->AddTab(Gb(tab.caption));
    JbGlTab->UseTabMarks();
    JbGlTab->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { JbGlTabChanging(allow); }); };
    JbGlTab->OnChange = [this] { qv::ui::Guarded([this] { JbGlTabChange(); }); };
    const qv::ui::TRect area = JbGlTab->DisplayRect();
    const int left = area.Left + 4;
    const int top = area.Top + 4;
    // The 44 pixels kept back hold the 4 above the lists, a gap of 8 below them and 32 for the
    // mark panels, as marksTop comes out at area.Bottom - 32.
    const int height = area.Bottom - area.Top - 44;

    XZJB = qv::MakeRowListGrid(JbGlTab, "XZJB", QRect(left, top, 330, height), {35, 288});
    XZJBJG = qv::MakeRowListGrid(JbGlTab, "XZJBJG", QRect(left + 338, top, 336, height), {32, 88, 65, 62});
    // Takes the same rectangle as XZJBJG, so the two must not be visible together; ShowTab
    // switches between them.
    XZHZB = qv::MakeRowListGrid(JbGlTab, "XZHZB", QRect(left + 338, top, 336, height), {32, 300});
    for (qv::TMyStringGrid* grid : {XZJB, XZJBJG, XZHZB}) grid->SetAvRow(0);
    XZHZB->hide();
    XZJB->OnClick = [this] { qv::ui::Guarded([this] { XZJBClick(); }); };
    XZJB->OnDblClick = [this] { qv::ui::Guarded([this] { XZJBDblClick(); }); };
    XZJB->OnKeyPress = [this](char& key) { qv::ui::Guarded([&] { XZJBKeyPress(key); }); };
    // The parts list can share the table list's handlers because it is shown on the definition
    // tab: there a click changes nothing, and a double click or Enter starts.
    XZHZB->OnClick = [this] { qv::ui::Guarded([this] { XZJBClick(); }); };
    XZHZB->OnDblClick = [this] { qv::ui::Guarded([this] { XZJBDblClick(); }); };
    XZHZB->OnKeyPress = [this](char& key) { qv::ui::Guarded([&] { XZJBKeyPress(key); }); };
    XZJBJG->OnDblClick = [this] { qv::ui::Guarded([this] { XZJBJGDblClick(); }); };
    XZJBJG->OnKeyPress = [this](char& key) { qv::ui::Guarded([&] { XZJBJGKeyPress(key); }); };

    const int marksTop = top + height + 8;
    marks1_ = qv::MakeMarkPanel(JbGlTab, [this]() -> qv::TMyStringGrid& { return *XZJB; }, qv::MarkPanelRow(left, marksTop), "1");
    // The panel is given a function and not a grid, since the right-hand list it serves changes
    // with the tab.
    marks2_ = qv::MakeMarkPanel(JbGlTab, [this]() -> qv::TMyStringGrid& { return RightList(); }, qv::MarkPanelRow(left + 338, marksTop), "2");
}

TJBBGL::~TJBBGL() = default;

void TJBBGL::FormCreate() {
    const int ppi = qv::ui::ScreenPixelsPerInch();
    for (qv::TMyStringGrid* grid : {XZJB, XZJBJG, XZHZB}) grid->ModifyScaled(ppi, qv::ui::ssBoth);
    XZJB->SetCells(0, 0, Gb("标志"));
    XZJB->SetCells(1, 0, Gb("检索简表名称"));
    const char* files[] = {"标志", "文件名", "文件大小", "日期"};
    for (int c = 0; c < 4; ++c) XZJBJG->SetCells(c, 0, Gb(files[c]));
    XZHZB->SetCells(0, 0, Gb("标志"));
    XZHZB->SetCells(1, 0, Gb("检索简表定义"));
    ShowDefinitionParts();
}

int TJBBGL::CurrentTab() const { return JbGlTab->TabIndex(); }

// Leaves the heading and one blank data row, with AvRow 0 to tell that no row holds data.
void TJBBGL::ClearList(qv::TMyStringGrid& grid) {
    grid.SetAvRow(0);
    grid.SetRowCount(2);
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, 1, "");
    grid.GridINI(1);
}

// Fills the table list from the directory; with withSlot a numbered line for a new table follows
// the last one. Three records give rows 1 to 3 and then " 004.", so AvRow is 4. An empty directory
// gets " 001." even without withSlot. When the read fails, the list and listFlag_ stay as they
// were and the result is false.
bool TJBBGL::FillTableList(bool withSlot) {
    const qv::TaskContext& context = qv::Context();
    // A directory that did not read lists no table.
    const std::optional<std::vector<qv::TableParamRecord>> read =
        qv::ReadTableDirectoryOrSay(qv::kSimpleTableDirectory, context.JstjFolder);
    if (!read) return false;
    const std::vector<qv::TableParamRecord>& records = *read;
    // Tells whether a real table exists, which AvRow cannot, as the new-table line counts there
    // too. FormShow and JbGlTabChanging depend on it.
    listFlag_ = !records.empty();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < records.size(); ++i) {
        lines.push_back(qv::EstimationTableLine(static_cast<int>(i) + 1, records[i], context.CurrentYearText, context.CurrentPeriod));
    }
    if (withSlot || lines.empty()) lines.push_back(qv::FormatText(" %03d.", static_cast<int>(lines.size()) + 1));
    XZJB->SetAvRow(static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        XZJB->SetCells(0, static_cast<int>(i) + 1, "");
        XZJB->SetCells(1, static_cast<int>(i) + 1, lines[i]);
    }
    return true;
}

// The list must be filled before ShowModal, because FormShow chooses the opening tab from
// listFlag_. If the directory did not read, the form is not shown.
void TJBBGL::ShowTableList() {
    EnsureCreated();
    if (!FillTableList(false)) return;
    ShowModal();
}

void TJBBGL::ShowDefinitionParts() {
    XZHZB->MultiSelect = false;
    // The row count, the loop, kJbbglParts and the clamp to 1..5 in StartClick go together; a new
    // part has to change all of them.
    XZHZB->SetAvRow(5);
    for (int i = 0; i < 5; ++i) {
        XZHZB->SetCells(0, i + 1, "");
        XZHZB->SetCells(1, i + 1, Gb(kJbbglParts[i]));
    }
    XZHZB->GridINI(1);
}

void TJBBGL::FormShow() {
    rememberedRow_ = 1;
    rememberedTop_ = 1;
    // Without a table the form opens on the definition tab, which JbGlTabChanging does not let go
    // until one is defined.
    const int tab = listFlag_ ? kEditTab : kDefineTab;
    JbGlTab->SetTabIndex(tab);
    JbGlTab->MarkCurrentTab();
    XZJB->GridINI(1);
    ShowTab(tab);
    XZJB->setFocus();
}

// Sets the form up for a tab. The table row is restored before the right side is filled, because
// CurrentTable reads that row to find whose result files to list.
void TJBBGL::ShowTab(int tab) {
    const JbbglTabInfo& info = kJbbglTabs[tab];
    SetHelpContext(info.help);
    XZJB->MultiSelect = info.severalTables;
    XZJB->ClearMark();
    // The remembered row can lie past the end: leaving the definition tab from new-table row 4 of
    // three tables lowers AvRow to 3, so row 3 is taken. The inner max keeps the upper bound from
    // falling below 1 when AvRow is 0, which std::clamp does not allow.
    XZJB->SetRow(std::clamp(rememberedRow_, 1, std::max(1, XZJB->AvRow())));
    XZJB->SetTopRow(std::clamp(rememberedTop_, 1, std::max(1, XZJB->AvRow())));
    if (!info.severalTables) XZJB->GridINI(XZJB->Row());
    const bool parts = tab == kDefineTab;
    XZJBJG->setVisible(!parts);
    XZHZB->setVisible(parts);
    switch (tab) {
    case kProduceTab: ListDatabases(); break;
    case kEditTab: ListResultFiles(CurrentTable(), false); break;
    case kPrintTab: ListResultFiles(CurrentTable(), true); break;
    case kDefineTab: ShowDefinitionParts(); break;
    default: break;
    }
    marks1_.Enable(*XZJB);
    marks2_.Enable(RightList());
}

qv::TMyStringGrid& TJBBGL::RightList() { return CurrentTab() == kDefineTab ? *XZHZB : *XZJBJG; }

// The row is the table's number, as row 0 is the heading. On the definition tab the last row gives
// a number one past the existing tables, which means a new one.
int TJBBGL::CurrentTable() const { return std::clamp(XZJB->Row(), 1, std::max(1, XZJB->AvRow())); }

std::vector<int> TJBBGL::MarkedTables() const {
    std::vector<int> tables;
    for (int i = 0; i < XZJB->AvRow(); ++i) {
        // Marks are counted from 0 and tables from 1: a mark at index 2 is table 3. Without marks
        // the result is empty; the current row does not stand in.
        if (XZJB->GetXzMark(i) != 0) tables.push_back(i + 1);
    }
    return tables;
}

// Runs while the old tab is still current, so it can refuse the change, and it notes the list
// position that ShowTab restores.
void TJBBGL::JbGlTabChanging(bool& allowChange) {
    const int tab = CurrentTab();
    if (tab == kDefineTab && !listFlag_) {
        // Only the new-table row: a table has to be defined first.
        allowChange = false;
        return;
    }
    rememberedRow_ = XZJB->Row();
    rememberedTop_ = XZJB->TopRow();
    // Takes the new-table line off the list again, since the other tabs work on existing tables:
    // AvRow 4 becomes 3.
    if (tab == kDefineTab) XZJB->SetAvRow(std::max(XZJB->AvRow() - 1, 1));
}

void TJBBGL::JbGlTabChange() {
    const int tab = CurrentTab();
    // The list is read again to bring back the new-table line, and before ShowTab, which clamps
    // the remembered row to the new AvRow. If the read fails, the form closes.
    if (tab == kDefineTab && !FillTableList(true)) {
        Close();
        return;
    }
    ShowTab(tab);
    XZJB->setFocus();
}

// Keeps fileNames_ in step with the grid: row r shows fileNames_[r - 1]. Column 0 is left for the
// mark, so the three texts go to columns 1 to 3.
void TJBBGL::FillFiles(qv::TMyStringGrid& grid, const std::vector<qv::FileFindRecord>& files) {
    fileNames_.clear();
    ClearList(grid);
    if (files.empty()) return;
    grid.SetAvRow(static_cast<int>(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        fileNames_.push_back(files[i].name);
        const auto texts = qv::FileRowTexts(files[i]);
        for (int c = 0; c < 3; ++c) grid.SetCells(c + 1, static_cast<int>(i) + 1, texts[static_cast<std::size_t>(c)]);
    }
}

void TJBBGL::ListResultFiles(int table, bool severalMarks) {
    XZJBJG->MultiSelect = severalMarks;
    std::vector<qv::FileFindRecord> files =
        qv::ListPickFilesOrSay(qv::kPickRetrievalResults, table).value_or(std::vector<qv::FileFindRecord>{});  // said when unread
    if (files.size() > qv::kMostManagerFiles) files.resize(qv::kMostManagerFiles);
    FillFiles(*XZJBJG, files);
    XZJBJG->ClearMark();
}

// These files do not depend on the chosen table, which is why XZJBClick does not list them again.
void TJBBGL::ListDatabases() {
    XZJBJG->MultiSelect = true;
    FillFiles(*XZJBJG, qv::ListPeriodDatabases().value_or(std::vector<qv::FileFindRecord>{}));  // said when unread
    XZJBJG->ClearMark();
}

// With MultiSelect it collects the marked files, and none marked is an error and false. Otherwise
// it takes the current row, row 2 being fileNames_[1]; an empty list then still returns true with
// no name, so the caller has to check names.
bool TJBBGL::ChosenNames(std::vector<std::string>& names) {
    names.clear();
    if (XZJBJG->MultiSelect) {
        for (int i = 0; i < XZJBJG->AvRow() && static_cast<std::size_t>(i) < fileNames_.size(); ++i) {
            if (XZJBJG->GetXzMark(i) != 0) names.push_back(fileNames_[static_cast<std::size_t>(i)]);
        }
        if (names.empty()) {
            qv::ShowCodedMessage(qv::kMsgNothingSelected, qv::kMessageError);
            XZJB->setFocus();
            return false;
        }
        return true;
    }
    const int row = XZJBJG->Row() - 1;
    if (row >= 0 && static_cast<std::size_t>(row) < fileNames_.size()) names.push_back(fileNames_[static_cast<std::size_t>(row)]);
    return true;
}

// Reports to progress_ when one is set; otherwise it opens a progress window of its own, which
// lives until the run has returned.
void TJBBGL::GenerateSimpleTables(const std::vector<int>& tables, const std::vector<std::string>& databases) {
    qv::SimpleTableRun run;
    if (progress_ != nullptr) {
        run.GenerateSimpleTables(tables, databases, *progress_);
        return;
    }
    auto step = qv::ui::NewForm<qv::TSTEP>();
    qv::TSTEP* window = step.get();
    // The window's text names the database in hand.
    run.OnLabel = [window](std::string_view gbText) { window->SetProgressText(gbText); };
    run.GenerateSimpleTables(tables, databases, *step);
}

void TJBBGL::StartClick() {
    const int tab = CurrentTab();
    std::vector<std::string> names;
    // The definition tab needs no file; on the others a refused choice stops here, before anything
    // is started.
    if (tab != kDefineTab && XZJBJG->isVisible() && XZJBJG->isEnabled() && !ChosenNames(names)) return;
    switch (tab) {
    case kProduceTab: {
        const std::vector<int> tables = MarkedTables();
        if (!tables.empty() && !names.empty()) GenerateSimpleTables(tables, names);
        XZJBJG->ClearMark();
        break;
    }
    case kEditTab: {
        if (names.empty()) break;
        const int n = CurrentTable();
        const std::optional<qv::TableParamRecord> read =
            qv::ReadTableRecordOrSay(qv::kSimpleTableDirectory, qv::Context().JstjFolder, n);
        if (!read) break;
        const qv::TableParamRecord& record = *read;
        // Only 1 lets the editor open. The message below is for 0; any other result ends the step
        // without one from here.
        if (const int complete = qv::TableHeadersCompleteOrSay(qv::kTableKindSimple, n, record); complete != 1) {
            if (complete == 0) {
                qv::ShowCodedMessage(qv::kMsgTableParamsIncomplete, qv::kMessageError, "(%03d)%s", n, Gb("表").c_str());
            }
            break;
        }
        qv::ui::NewForm<TJBBBJ>()->Execute(qv::kTableKindSimple, n, names.front());
        // Listed again so that the sizes and dates shown are those after the editing.
        ListResultFiles(n, false);
        break;
    }
    case kPrintTab: {
        const std::vector<int> tables = MarkedTables();
        if (!tables.empty()) PrintSimpleTables(tables, names);
        XZJBJG->ClearMark();
        break;
    }
    case kDefineTab: {
        const int n = CurrentTable();
        // A definition shown blank over a record that did not read would be saved over the table.
        std::optional<qv::TableParamRecord> read =
            qv::ReadTableRecordOrSay(qv::kSimpleTableDirectory, qv::Context().JstjFolder, n);
        if (!read) break;
        qv::TableParamRecord& record = *read;
        const int part = std::clamp(XZHZB->Row(), 1, 5);
        // True means the directory changed, so the list is read again. This also renews listFlag_,
        // and with it the first table saved opens the way to the other tabs.
        if (qv::ui::NewForm<TJBBDY>()->Execute(n, record, part)) {
            const int row = XZJB->Row();
            if (!FillTableList(true)) {
                Close();
                return;
            }
            // AvRow is at least 1 here, as the refill with withSlot adds a line even for an empty
            // directory.
            XZJB->SetRow(std::clamp(row, 1, XZJB->AvRow()));
            XZJB->GridINI(XZJB->Row());
        }
        break;
    }
    default: break;
    }
    XZJB->setFocus();
}

void TJBBGL::ExitClick() { Close(); }

void TJBBGL::FormKeyPress(char& key) {
    if (key == kJbbglEscape) {
        key = 0;
        Close();
    }
}

// Result files belong to one table, so another row needs a new listing on these two tabs; the file
// marks set before are dropped with it.
void TJBBGL::XZJBClick() {
    const int tab = CurrentTab();
    if (tab == kEditTab || tab == kPrintTab) ListResultFiles(CurrentTable(), tab == kPrintTab);
}

void TJBBGL::XZJBDblClick() {
    const int tab = CurrentTab();
    // One row is enough to start on these tabs. Producing and printing work on marks in both
    // lists, so there the focus moves on to the files.
    if (tab == kEditTab || tab == kDefineTab) {
        StartClick();
    } else {
        XZJBJG->setFocus();
    }
}

void TJBBGL::XZJBKeyPress(char& key) {
    if (key != kJbbglEnter) return;
    key = 0;
    XZJBDblClick();
}

void TJBBGL::XZJBJGDblClick() { StartClick(); }

void TJBBGL::XZJBJGKeyPress(char& key) {
    if (key != kJbbglEnter) return;
    key = 0;
    StartClick();
}

void RegisterSimpleTableManager() {
    // Each call makes a new form, so no row, mark or tab is carried over from the last showing.
    qv::orvenda::Forms().SimpleTables = [] { qv::ui::NewForm<TJBBGL>()->ShowTableList(); };
}

QV_REGISTER_FORM(TJBBGL)

}  // namespace orvenda
