/*
 * Keeps the table list on the left and changes the right-hand list and the selection mode with the
 * tab. A tab change goes through CsbGlTabChanging, which remembers the row and may refuse, then
 * CsbGlTabChange and ShowTab, which refill the right side. StartClick turns the marks and names
 * into a call for the current tab. Results and databases share one grid and resultNames_, which
 * have to be filled together before ChosenNames reads them. FillTableList sets listFlag_, which
 * picks the opening tab and decides whether the definition tab may be left.
 */
#include "analysis/estimationmanager/TCSBGL.h"

#include <algorithm>
#include <optional>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "analysis/estimationdefinition/TCSBDY.h"
#include "analysis/estimationform/TCSB_CS.h"
#include "analysis/estimationform/TCSJGCD.h"
#include "analysis/estimationmanager/EstimationEditors.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/layout/TableHeaders.h"
#include "core/messages/CodedMessage.h"
#include "core/picklists/FilePickList.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr char kCsbglEnter = '\r';
constexpr char kCsbglEscape = 27;

// What ShowTab needs for one tab: `severalTables` becomes the MultiSelect of the table list, so it
// also decides whether ListResults looks at the marked tables.
struct CsbglTabInfo {
    const char* caption;
    int help;
    const char* hint;
    bool severalTables;
};
// Indexed by the Tab values, so the entries have to stay in the order of that enum.
constexpr CsbglTabInfo kCsbglTabs[TCSBGL::kTabCount] = {
    {"产生结果", 13310, "产生测算结果", true},  {"报表编辑", 13320, "测算结果编辑", false},
    {"结果合并", 13330, "测算结果合并", false}, {"报表打印", 13340, "测算报表打印", true},
    {"报表定义", 13350, "测算报表定义", false}, {"结果传递", 13360, "", true},
};

// The position is the page number: entry 0 stands in grid row 1, and StartClick hands that row to
// the definition form as page 1.
const char* const kCsbglPages[] = {" 1.测算表标题",     " 2.测算表横表头",   " 3.测算表纵表头", " 4.测算表表底说明",
                                   " 5.测算表提取公式", " 6.测算表运算公式", " 7.测算表统计口径"};

qv::TMyStringGrid* MakeCsbglGrid(QWidget* parent, const char* name, const QRect& where, const std::vector<int>& widths) {
    qv::TMyStringGrid* grid = qv::MakeRowListGrid(parent, name, where, widths);
    grid->SetAvRow(0);
    return grid;
}

// The marked data rows (from 0) in the order of their marks.
std::vector<int> RowsByMark(const qv::TMyStringGrid& grid) {
    // Mark 0 means not marked. The mark is the first half of the pair, so sorting orders by it:
    // marks 2, 0, 1 on rows 0, 1, 2 give the rows 2, 0.
    std::vector<std::pair<std::int32_t, int>> marked;
    for (int i = 0; i < grid.AvRow(); ++i) {
        if (const std::int32_t mark = grid.GetXzMark(i)) marked.emplace_back(mark, i);
    }
    std::sort(marked.begin(), marked.end());
    std::vector<int> rows;
    for (const auto& [mark, row] : marked) rows.push_back(row);
    return rows;
}

}  // namespace

TCSBGL::TCSBGL(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("测算分析管理"));
    SetHelpContext(13310);
    SetKeyPreview(true);
    SetPosition(qv::ui::poScreenCenter);
    SetClientSize(700, 470);
    SetFont(qv::ui::MakeFont("宋体", -12));

    Start = qv::ui::AddToolButton(this, "Start", Gb("开始"), Gb("开始"), QRect(4, 4, 64, 26), this, &TCSBGL::StartClick);
    Exit = qv::ui::AddToolButton(this, "Exit", Gb("退出"), Gb("退出"), QRect(70, 4, 64, 26), this, &TCSBGL::ExitClick);
    HintPanel = new QLabel(ToQString(Gb("测算结果编辑")), this);
    HintPanel->setObjectName("HintPanel");
    HintPanel->setGeometry(150, 4, 300, 26);
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    HintPanel->setAlignment(Qt::AlignCenter);
    Label = new QLabel(ToQString(Gb("汇总任务")), this);
    Label->setObjectName("Label");
    Label->setGeometry(150, 8, 60, 20);
    HzRw = new QComboBox(this);
    HzRw->setObjectName("HzRw");
    HzRw->setGeometry(214, 6, 236, 22);
    HzRw->setMaxVisibleItems(15);
    // Qt sends this signal for changes made in code as well as by the user, which is why
    // FillAggregationTasks blocks it while it refills the box.
    connect(HzRw, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { HzRwChange(); }); });
    Label->hide();
    HzRw->hide();

    CsbGlTab = new qv::TCEOTabControl(this);
    CsbGlTab->setObjectName("CsbGlTab");
    CsbGlTab->setGeometry(4, 34, 692, 432);
    for (const CsbglTabInfo& tab : kCsbglTabs) CsbGlTab->AddTab(Gb(tab.caption));
    CsbGlTab->UseTabMarks();
    CsbGlTab->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { CsbGlTabChanging(allow); }); };
    CsbGlTab->OnChange = [this] { qv::ui::Guarded([this] { CsbGlTabChange(); }); };
    const qv::ui::TRect area = CsbGlTab->DisplayRect();
    const int left = area.Left + 4;
    const int top = area.Top + 4;
    // The 44 pixels leave room for the mark panels: with 4 above the grids and 8 below them, the
    // panels start 32 pixels above the bottom of the area.
    const int height = area.Bottom - area.Top - 44;

    XZCSB = MakeCsbglGrid(CsbGlTab, "XZCSB", QRect(left, top, 330, height), {40, 286});
    XZCSJG = MakeCsbglGrid(CsbGlTab, "XZCSJG", QRect(left + 338, top, 336, height), {40, 110, 90, 80});
    // XZHZB takes the same rectangle as XZCSJG; ShowTab makes just one of the two visible.
    XZHZB = MakeCsbglGrid(CsbGlTab, "XZHZB", QRect(left + 338, top, 336, height), {40, 292});
    XZHZB->hide();
    XZCSB->OnClick = [this] { qv::ui::Guarded([this] { XZCSBClick(); }); };
    XZCSB->OnDblClick = [this] { qv::ui::Guarded([this] { XZCSBDblClick(); }); };
    XZCSB->OnKeyPress = [this](char& key) { qv::ui::Guarded([&] { XZCSBKeyPress(key); }); };
    XZCSJG->OnDblClick = [this] { qv::ui::Guarded([this] { XZCSJGDblClick(); }); };
    XZCSJG->OnKeyPress = [this](char& key) { qv::ui::Guarded([&] { XZCSJGKeyPress(key); }); };
    XZHZB->OnDblClick = [this] { qv::ui::Guarded([this] { XZHZBDblClick(); }); };

    const int marksTop = top + height + 8;
    marks1_ = qv::MakeMarkPanel(CsbGlTab, [this]() -> qv::TMyStringGrid& { return *XZCSB; }, qv::MarkPanelRow(left, marksTop), "1");
    // The second panel asks RightList for its grid instead of holding one, because the grid on the
    // right depends on the tab.
    marks2_ = qv::MakeMarkPanel(CsbGlTab, [this]() -> qv::TMyStringGrid& { return RightList(); }, qv::MarkPanelRow(left + 338, marksTop), "2");
}

TCSBGL::~TCSBGL() = default;

// Scales the grids to the screen and writes their headings. The heading of column 1 on the right
// is written again by the methods that fill those lists, as it changes with the tab.
void TCSBGL::FormCreate() {
    const int ppi = qv::ui::ScreenPixelsPerInch();
    for (qv::TMyStringGrid* grid : {XZCSB, XZCSJG, XZHZB}) grid->ModifyScaled(ppi, qv::ui::ssBoth);
    XZCSB->SetCells(0, 0, Gb("标志"));
    XZCSB->SetCells(1, 0, Gb("测算报表名称"));
    const char* results[] = {"标志", "结果文件名", "文件大小", "日期"};
    for (int c = 0; c < 4; ++c) XZCSJG->SetCells(c, 0, Gb(results[c]));
    XZHZB->SetCells(0, 0, Gb("标志"));
    XZHZB->SetCells(1, 0, Gb("测算报表定义"));
}

int TCSBGL::CurrentTab() const { return CsbGlTab->TabIndex(); }

// Leaves the heading and one blank row, with AvRow at 0 so that loops over the data rows find
// none. Row 1 is blanked by hand because it stays in the grid.
void TCSBGL::ClearList(qv::TMyStringGrid& grid) {
    grid.SetAvRow(0);
    grid.SetRowCount(2);
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, 1, "");
    grid.GridINI(1);
}

// A failed read returns before anything is changed, so the lines and listFlag_ stay as they were.
bool TCSBGL::FillTableList(bool withSlot) {
    const qv::TaskContext& context = qv::Context();
    const std::optional<std::vector<qv::TableParamRecord>> read = qv::ReadEstimationDirectoryOrSay();
    if (!read) return false;
    const std::vector<qv::TableParamRecord>& records = *read;
    // Taken from the directory before the slot line is added; the number of lines could not tell
    // an empty directory from one table.
    listFlag_ = !records.empty();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < records.size(); ++i) {
        lines.push_back(qv::EstimationTableLine(static_cast<int>(i) + 1, records[i], context.CurrentYearText, context.CurrentPeriod));
    }
    // With three tables the slot is " 004."; an empty directory gets " 001." even without
    // `withSlot`, so the list has at least one line.
    if (withSlot || lines.empty()) lines.push_back(qv::FormatText(" %03d.", static_cast<int>(lines.size()) + 1));
    XZCSB->SetAvRow(static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        XZCSB->SetCells(0, static_cast<int>(i) + 1, "");
        XZCSB->SetCells(1, static_cast<int>(i) + 1, lines[i]);
    }
    return true;
}

void TCSBGL::ShowTableList() {
    EnsureCreated();
    // The form stays closed when the directory did not read, since FillTableList has already named
    // it.
    if (!FillTableList(false)) return;
    ShowModal();
}

// Opens on editing when there are tables, else on defining the first one. The remembered rows are
// set back to 1 before ShowTab, which reads them.
void TCSBGL::FormShow() {
    const int tab = listFlag_ ? kEditTab : kDefineTab;
    CsbGlTab->SetTabIndex(tab);
    CsbGlTab->MarkCurrentTab();
    rememberedRow_ = 1;
    rememberedTop_ = 1;
    XZCSB->GridINI(1);
    ShowTab(tab);
    XZCSB->setFocus();
}

// The order matters: MultiSelect and the row of the table list are set first because ListResults
// and CurrentTable read them, and the mark panels come last because the methods that fill the
// right-hand list set its MultiSelect.
void TCSBGL::ShowTab(int tab) {
    const CsbglTabInfo& info = kCsbglTabs[tab];
    SetHelpContext(info.help);
    HintPanel->setText(ToQString(Gb(info.hint)));
    HintPanel->setVisible(tab != kTransferTab);
    Label->setVisible(tab == kTransferTab);
    HzRw->setVisible(tab == kTransferTab);
    XZCSB->MultiSelect = info.severalTables;
    XZCSB->ClearMark();
    // The list may have become shorter since the row was remembered: row 6 in a list of 5 becomes
    // 5, and an empty list gives 1.
    XZCSB->SetRow(std::clamp(rememberedRow_, 1, std::max(1, XZCSB->AvRow())));
    XZCSB->SetTopRow(std::clamp(rememberedTop_, 1, std::max(1, XZCSB->AvRow())));
    if (!info.severalTables) XZCSB->GridINI(XZCSB->Row());
    const bool pages = tab == kDefineTab || tab == kTransferTab;
    XZCSJG->setVisible(!pages);
    XZHZB->setVisible(pages);
    switch (tab) {
    case kProduceTab: ListDatabases(); break;
    case kEditTab: ListResults(CurrentTable(), false); break;
    case kMergeTab: ListResults(CurrentTable(), true); break;
    case kPrintTab: ListResults(CurrentTable(), true); break;
    case kDefineTab: ListDefinitionPages(); break;
    case kTransferTab: FillAggregationTasks(); break;
    default: break;
    }
    marks1_.Enable(*XZCSB);
    marks2_.Enable(RightList());
    UpdateStartButton();
}

qv::TMyStringGrid& TCSBGL::RightList() {
    const int tab = CurrentTab();
    return tab == kDefineTab || tab == kTransferTab ? *XZHZB : *XZCSJG;
}

// Row 0 is the heading, so the grid row is the table number itself. The result is at least 1, also
// for an empty list.
int TCSBGL::CurrentTable() const { return std::clamp(XZCSB->Row(), 1, std::max(1, XZCSB->AvRow())); }

// Gives table numbers in list order, whatever the order of marking, unlike RowsByMark. Marks count
// rows from 0 and tables from 1, hence the added 1.
std::vector<int> TCSBGL::MarkedTables() const {
    std::vector<int> tables;
    for (int i = 0; i < XZCSB->AvRow(); ++i) {
        if (XZCSB->GetXzMark(i) != 0) tables.push_back(i + 1);
    }
    return tables;
}

void TCSBGL::UpdateStartButton() {
    bool enabled = true;
    if (CurrentTab() == kEditTab) {
        // An editor that is not linked in leaves 开始 off for its type; a record that did not
        // read leaves it on, for 开始 to name the directory.
        bool unread = false;
        const qv::TableParamRecord record = qv::ReadEstimationRecord(CurrentTable(), &unread);
        // The type is looked up only for a defined record. A table not yet defined also leaves the
        // button on, and StartClick then checks its headers.
        enabled = unread || !record.IsDefined() || static_cast<bool>(EstimationEditorFor(record.Type));
    }
    Start->setEnabled(enabled);
}

// Works on the tab being left. Setting `allowChange` to false keeps the user there, and nothing is
// remembered in that case.
void TCSBGL::CsbGlTabChanging(bool& allowChange) {
    const int tab = CurrentTab();
    if (tab == kDefineTab && !listFlag_) {
        // Only the new-table slot: a table has to be defined first.
        allowChange = false;
        return;
    }
    // Remembered before the slot is taken off, so this can be the slot's own row: with four tables
    // row 5 is kept, and ShowTab brings it back to 4.
    rememberedRow_ = XZCSB->Row();
    rememberedTop_ = XZCSB->TopRow();
    if (tab == kDefineTab) {
        // The new-table slot goes with the tab.
        XZCSB->SetAvRow(std::max(XZCSB->AvRow() - 1, 1));
    }
}

// Only the definition tab reads the directory again, because it needs the slot; the other tabs go
// on with the lines already there. If that read fails the form closes rather than offer slots that
// may be tables.
void TCSBGL::CsbGlTabChange() {
    const int tab = CurrentTab();
    if (tab == kDefineTab && !FillTableList(true)) {
        Close();
        return;
    }
    ShowTab(tab);
    XZCSB->setFocus();
}

// On a tab where several tables can be marked, the marks go before `table`: with 3 and 5 marked,
// the results of 3 are listed whose stem also has one in 5. Without marks `table` is used alone.
// The grid and the names are emptied first, so a failed or empty listing leaves nothing old to
// choose.
void TCSBGL::ListResults(int table, bool severalMarks) {
    XZCSJG->MultiSelect = severalMarks;
    XZCSJG->NumSort = true;
    XZCSJG->SetCells(1, 0, Gb("结果文件名"));
    ClearList(*XZCSJG);
    resultNames_.clear();
    if (CurrentTab() == kTransferTab) return;
    std::vector<int> marked;
    if (XZCSB->MultiSelect) marked = MarkedTables();
    if (!marked.empty()) table = marked.front();
    const std::optional<std::vector<qv::FileFindRecord>> files = qv::ListTableResults(table, marked);
    if (!files || !ShowFiles(*files)) return;
    XZCSJG->ClearMark();  // several marks: none yet; one: the first row
}

// Appends to resultNames_, so the caller has to clear it first; name i then belongs to grid row i
// + 1. The three texts go to columns 1 to 3, column 0 being kept for the marks.
bool TCSBGL::ShowFiles(const std::vector<qv::FileFindRecord>& files) {
    if (files.empty()) return false;
    XZCSJG->SetAvRow(static_cast<int>(files.size()));
    for (std::size_t i = 0; i < files.size(); ++i) {
        resultNames_.push_back(files[i].name);
        const auto texts = qv::FileRowTexts(files[i]);
        for (int c = 0; c < 3; ++c) XZCSJG->SetCells(c + 1, static_cast<int>(i) + 1, texts[static_cast<std::size_t>(c)]);
    }
    return true;
}

// Uses the grid and resultNames_ of the results, so ChosenNames and StartClick treat databases and
// results alike.
void TCSBGL::ListDatabases() {
    XZCSJG->MultiSelect = true;
    XZCSJG->SetCells(1, 0, Gb("数据库名"));
    ClearList(*XZCSJG);
    resultNames_.clear();
    const std::optional<std::vector<qv::FileFindRecord>> files = qv::ListPeriodDatabases();
    if (!files || !ShowFiles(*files)) return;
    XZCSJG->GridINI(0);
}

void TCSBGL::ListDefinitionPages() {
    XZHZB->MultiSelect = false;
    XZHZB->SetCells(1, 0, Gb("测算报表定义"));
    XZHZB->SetAvRow(7);
    for (int i = 0; i < 7; ++i) {
        XZHZB->SetCells(0, i + 1, "");
        XZHZB->SetCells(1, i + 1, Gb(kCsbglPages[i]));
    }
    XZHZB->GridINI(1);
}

// Offers the tasks with the current task's period type and lists the tables of the preselected
// one. Without tasks the box and the list stay empty, and TransferResults then does nothing.
void TCSBGL::FillAggregationTasks() {
    XZHZB->MultiSelect = true;
    XZHZB->NumSort = false;  // the pairs follow the order of marking
    XZHZB->SetCells(1, 0, Gb("汇总报表名"));
    ClearList(*XZHZB);
    const qv::AggregationTaskChoice choice = qv::ListAggregationTasks(qv::Context().CurrentTask.PeriodKind);
    aggTasks_ = choice.Tasks;
    {
        // Emptying, filling and setting the box would each call HzRwChange with the box half made.
        // The signals are held back for this block, and HzRwChange is called once after it.
        const QSignalBlocker block(HzRw);
        HzRw->clear();
        for (const qv::TaskRecord& task : aggTasks_) HzRw->addItem(ToQString(task.Name));
        if (!aggTasks_.empty()) HzRw->setCurrentIndex(choice.Current);
    }
    if (!aggTasks_.empty()) HzRwChange();
}

// Lists the tables of the task chosen in the box; an index of -1, which Qt gives for no choice,
// leaves the list empty.
void TCSBGL::HzRwChange() {
    ClearList(*XZHZB);
    const int chosen = HzRw->currentIndex();
    if (chosen >= 0 && static_cast<std::size_t>(chosen) < aggTasks_.size()) {
        const std::vector<std::string> lines =
            qv::AggregationTableLines(aggTasks_[static_cast<std::size_t>(chosen)], qv::Context().CurrentPeriod);
        if (!lines.empty()) {
            XZHZB->SetAvRow(static_cast<int>(lines.size()));
            for (std::size_t i = 0; i < lines.size(); ++i) {
                XZHZB->SetCells(0, static_cast<int>(i) + 1, "");
                XZHZB->SetCells(1, static_cast<int>(i) + 1, lines[i]);
            }
        }
    }
    XZHZB->GridINI(0);
    // Marks made for the task chosen before are dropped on the left too, so the pairing starts
    // anew. As ShowTab fills the tasks after restoring the row, the transfer tab with tasks opens
    // on row 1.
    XZCSB->ClearMark();
    XZCSB->SetRow(1);
}

// With several marks allowed it takes the marked names in list order and refuses when there are
// none. With a single choice it takes the current row and does not refuse.
bool TCSBGL::ChosenNames(std::vector<std::string>& names) {
    names.clear();
    if (XZCSJG->MultiSelect) {
        for (int i = 0; i < XZCSJG->AvRow() && static_cast<std::size_t>(i) < resultNames_.size(); ++i) {
            if (XZCSJG->GetXzMark(i) != 0) names.push_back(resultNames_[static_cast<std::size_t>(i)]);
        }
        if (names.empty()) {
            qv::ShowCodedMessage(qv::kMsgNothingSelected, qv::kMessageError);
            return false;
        }
        return true;
    }
    const int row = XZCSJG->Row() - 1;
    // A row without a file gives one empty name, so `names` is never empty after true and the edit
    // tab can take its front.
    names.push_back(row >= 0 && static_cast<std::size_t>(row) < resultNames_.size() ? resultNames_[static_cast<std::size_t>(row)]
                                                                                    : std::string());
    return true;
}

void TCSBGL::StartClick() {
    const int tab = CurrentTab();
    std::vector<std::string> names;
    // Relies on the enum order: the tabs up to printing need names from the right-hand list, while
    // defining and transferring read XZHZB instead.
    if (tab <= kPrintTab && !ChosenNames(names)) return;
    switch (tab) {
    case kProduceTab: {
        const std::vector<int> tables = MarkedTables();
        // Without a marked table nothing is produced, but the marks on the right are still
        // cleared.
        if (!tables.empty()) {
            auto form = qv::ui::NewForm<TCSB_CS>();
            form->ProduceResults(tables, names);
        }
        XZCSJG->ClearMark();
        break;
    }
    case kEditTab: {
        const int n = CurrentTable();
        const std::optional<qv::TableParamRecord> read = qv::ReadEstimationRecordOrSay(n);
        if (!read) break;
        const qv::TableParamRecord& record = *read;
        // 1 goes on to the editor and 0 is reported here with the table number; any other value
        // stops without a message from this method.
        if (const int complete = qv::TableHeadersCompleteOrSay(qv::kTableKindEstimation, n, record); complete != 1) {
            if (complete == 0) {
                qv::ShowCodedMessage(qv::kMsgTableParamsIncomplete, qv::kMessageError, "(%03d)%s", n, Gb("表").c_str());
            }
            break;
        }
        // The editor found for the type may be empty, so it is tested before the call.
        if (const auto& edit = EstimationEditorFor(record.Type)) edit(qv::kTableKindEstimation, n, names.front());
        break;
    }
    case kMergeTab:
        MergeResults(CurrentTable(), names);
        // Listed again so that a result file written by the merge can appear; this also clears the
        // marks.
        ListResults(CurrentTable(), true);
        break;
    case kPrintTab: {
        const std::vector<int> tables = MarkedTables();
        if (!tables.empty()) PrintTables(tables, names);
        XZCSJG->ClearMark();
        break;
    }
    case kDefineTab: {
        const int n = CurrentTable();
        // A definition shown blank over a record that did not read would be saved over the table.
        std::optional<qv::TableParamRecord> read = qv::ReadEstimationRecordOrSay(n);
        if (!read) break;
        qv::TableParamRecord& record = *read;
        const int page = std::clamp(XZHZB->Row(), 1, 7);
        auto form = qv::ui::NewForm<TCSBDY>();
        if (form->Execute(n, record, page)) {
            // The row is kept over the refill, which may change the number of lines. The refill
            // also sets listFlag_ again, so defining the first table lets the user leave this tab.
            const int row = XZCSB->Row();
            if (!FillTableList(true)) {
                Close();
                return;
            }
            XZCSB->SetRow(std::clamp(row, 1, XZCSB->AvRow()));
            XZCSB->GridINI(XZCSB->Row());
        }
        break;
    }
    case kTransferTab: {
        const std::vector<int> tables = MarkedTables();
        if (!tables.empty()) TransferResults(tables);
        XZHZB->ClearMark();
        break;
    }
    default: break;
    }
    XZCSB->setFocus();
}

// Pairs the marked tables, in list order, with the aggregation tables, in the order of their
// marks. With tables 2, 5 and 7 marked on the left and 4 then 1 on the right, there are two pairs,
// 2 with 4 and 5 with 1, and 7 has no partner.
void TCSBGL::TransferResults(const std::vector<int>& tables) {
    const int chosen = HzRw->currentIndex();
    if (aggTasks_.empty() || chosen < 0 || static_cast<std::size_t>(chosen) >= aggTasks_.size()) return;
    std::vector<int> aggregation;
    for (int row : RowsByMark(*XZHZB)) {
        // At most 24 aggregation tables are taken, those marked first.
        if (aggregation.size() == 24) break;
        aggregation.push_back(row + 1);
    }
    if (aggregation.empty()) return;
    // The shorter side sets the number of pairs; both lists are handed over whole, so this count
    // has to go with them.
    const int pairs = static_cast<int>(std::min(tables.size(), aggregation.size()));
    auto form = qv::ui::NewForm<TCSJGCD>();
    form->Execute(pairs, tables, aggTasks_[static_cast<std::size_t>(chosen)], aggregation);
}

void TCSBGL::ExitClick() { Close(); }

void TCSBGL::FormKeyPress(char& key) {
    if (key == kCsbglEscape) {
        // The key is set to 0 to mark it as used before the form closes.
        key = 0;
        Close();
    }
}

// Only the edit, merge and print tabs list files that belong to the chosen table; on the other
// tabs the right side does not depend on it and keeps its marks.
void TCSBGL::XZCSBClick() {
    const int tab = CurrentTab();
    if (tab == kProduceTab || tab == kDefineTab || tab == kTransferTab) return;
    ListResults(CurrentTable(), tab != kEditTab);
    UpdateStartButton();
}

// Starts at once where one table is enough to go on, for editing and defining. Elsewhere the right
// side still has to be marked, so the focus moves to the list shown there.
void TCSBGL::XZCSBDblClick() {
    const int tab = CurrentTab();
    if (tab == kEditTab || tab == kDefineTab) {
        StartClick();
    } else if (tab == kTransferTab) {
        XZHZB->setFocus();
    } else {
        XZCSJG->setFocus();
    }
}

// Enter does the same as a double click; the key is cleared so that it is not handled again.
void TCSBGL::XZCSBKeyPress(char& key) {
    if (key != kCsbglEnter) return;
    key = 0;
    XZCSBDblClick();
}

void TCSBGL::XZCSJGDblClick() { StartClick(); }

void TCSBGL::XZCSJGKeyPress(char& key) {
    if (key != kCsbglEnter) return;
    key = 0;
    StartClick();
}

// On the transfer tab a double click starts nothing, since several tables may still have to be
// marked.
void TCSBGL::XZHZBDblClick() {
    if (CurrentTab() == kDefineTab) StartClick();
}

QV_REGISTER_FORM(TCSBGL)

}  // namespace orvenda
