/*
 * Shows a modal dialog in which a running unit and an aggregation table are picked for editing, or
 * several of both are marked for batch audit, computation or printing. ShowAggTableManager fills
 * both grids and the period box before the window opens, and each tab change fills the grids
 * again, because the extra rows differ by tab. Row positions are turned back into unit and table
 * numbers only when StartClick runs, so the fill methods and MarkedUnits, MarkedTables and
 * EditCurrent must agree on which extra rows a tab has. The result name chosen in the period box
 * is shared state that goes along with the edit, audit and compute calls.
 */
#include "aggregation/tables/manager/THZBGL.h"

#include <algorithm>
#include <optional>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QToolButton>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/data/StatisticsResultFile.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/database/AuditReportFile.h"
#include "core/errout/TErrOut.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/TSTEP.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace {

struct HzbglTabInfo {
    const char* caption;
    int help;
};
// The order is that of the tab numbers: the constructor adds the captions in this order, and
// ShowTab uses the tab number as index to find the help topic.
constexpr HzbglTabInfo kHzbglTabs[THZBGL::kTabCount] = {
    {"编 辑", 21110}, {"审 核", 21120}, {"运 算", 21130}, {"打 印", 21140}};

constexpr char kHzbglEnter = '\r';

void HzbglStop(const char* utf8) { ShowPrompt(kPromptPlain, kMessageError, "%s", Gb(utf8).c_str()); }

// The tables of BT.HZB up to the 24 letters, undefined ones included (empty records). A directory
// that is there but did not read (or a record of it) gives no tables and is said: a table that
// did not read is not listed as undefined.
std::optional<std::vector<TableParamRecord>> HzbglTableRecords() {
    std::vector<TableParamRecord> records;
    r_open directory(kAggregationTableDirectory, Context().ParaFolder, kAccessRead);
    const std::string path = files::JoinWindowsPath(Context().ParaFolder, kAggregationTableDirectory);
    if (!directory.IsOpen()) {
        // A missing directory is a valid state and gives an empty list, which callers must tell
        // apart from nullopt, the answer after a read fault.
        if (!files::FileExists(path)) return records;
        ShowFileReadFault(path);
        return std::nullopt;
    }
    // The cap keeps the row letters within A to X, since FillTableList counts them up from 'A'
    // ('A' + 23 is 'X').
    const int count = std::min<int>(directory.RecordCount(), 24);
    for (int n = 1; n <= count; ++n) {
        TableParamRecord record;
        if (ReadTableParams(directory, n, record) != 1) {
            ShowFileReadFault(path);
            return std::nullopt;
        }
        // Undefined records are kept too, so that record n stays at index n - 1; leaving one out
        // would shift the letters and numbers of the tables after it.
        records.push_back(record);
    }
    return records;
}

}  // namespace

// Gives out the one shared set of editor callbacks by reference, so what is assigned to it
// elsewhere is what EditCurrent calls. A callback that was not set is skipped there without a
// message.
AggTableEditors& TableEditors() {
    static AggTableEditors editors;
    return editors;
}

THZBGL::THZBGL(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("汇总表管理"));
    SetHelpContext(21110);
    SetKeyPreview(true);
    SetCloseOnEscape(true);
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetClientSize(620, 470);
    SetFont(ui::MakeFont("宋体", -12));

    Start = ui::AddToolButton(this, "Start", Gb("开始"), Gb("开始"), QRect(4, 4, 64, 26), this, &THZBGL::StartClick);
    Exit = ui::AddToolButton(this, "Exit", Gb("退出"), Gb("退出"), QRect(70, 4, 64, 26), this, &THZBGL::ExitClick);
    YFXZ = new QComboBox(this);
    YFXZ->setObjectName("YFXZ");
    YFXZ->setGeometry(400, 6, 214, 22);
    // Qt sends activated only for a choice by the user, so filling the box or setting its index in
    // code does not run YFXZChange.
    connect(YFXZ, &QComboBox::activated, this, [this] { ui::Guarded([this] { YFXZChange(); }); });

    HzbGlTab = new TCEOTabControl(this);
    HzbGlTab->setObjectName("HzbGlTab");
    HzbGlTab->setGeometry(4, 34, 612, 432);
    for (const HzbglTabInfo& tab : kHzbglTabs) HzbGlTab->AddTab(Gb(tab.caption));
    HzbGlTab->UseTabMarks();
    HzbGlTab->OnChanging = [this](bool& allow) { ui::Guarded([&] { HzbGlTabChanging(allow); }); };
    HzbGlTab->OnChange = [this] { ui::Guarded([this] { HzbGlTabChange(); }); };
    const ui::TRect area = HzbGlTab->DisplayRect();
    const int left = area.Left + 4;
    const int top = area.Top + 4;
    const int height = area.Bottom - area.Top - 8;
    XZDW = MakeRowListGrid(HzbGlTab, "XZDW", QRect(left, top, 264, height), {36, 205});
    XZBB = MakeRowListGrid(HzbGlTab, "XZBB", QRect(left + 270, top, 330, height), {36, 285});
    XZDW->OnDblClick = [this] { ui::Guarded([this] { XZDWDblClick(); }); };
    XZDW->OnKeyPress = [this](char& key) { ui::Guarded([&] { XZDWKeyPress(key); }); };
    XZBB->OnDblClick = [this] { ui::Guarded([this] { StartClick(); }); };
    XZBB->OnKeyPress = [this](char& key) { ui::Guarded([&] { XZBBKeyPress(key); }); };
}

// The controls are children of the form or of its tab control, so Qt deletes them with their
// parent and nothing is freed here.
THZBGL::~THZBGL() = default;

void THZBGL::FormCreate() {
    const int ppi = ui::ScreenPixelsPerInch();
    for (TMyStringGrid* grid : {XZDW, XZBB}) grid->ModifyScaled(ppi, ui::ssBoth);
    // Row 0 holds the headings, which is why the fill methods write list entry i to row i + 1.
    XZDW->SetCells(0, 0, Gb("标志"));
    XZDW->SetCells(1, 0, Gb("运行单位"));
    XZBB->SetCells(0, 0, Gb("标志"));
    XZBB->SetCells(1, 0, Gb("汇总报表名称"));
}

int THZBGL::CurrentTab() const { return HzbGlTab->TabIndex(); }

// Reads the units again and rebuilds the left grid; outsideRow adds one more row for data outside
// the units. Returns false after a read fault, with the grid left empty.
bool THZBGL::FillUnitList(bool outsideRow) {
    RunningUnitList list = ReadRunningUnitFile(Context().ParaFolder);
    // A unit list that did not read is said, and shows no rows (not even the outside-data one).
    const bool read = list.State != UnitFileState::Refused;
    if (!read) {
        ShowFileReadFault(files::JoinWindowsPath(Context().ParaFolder, kRunningUnitFile));
        list.Units.clear();
        outsideRow = false;
    }
    unitNames_.clear();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < list.Units.size(); ++i) {
        unitNames_.push_back(list.Units[i].Name);
        lines.push_back(FormatText(" %03d. %-40s", static_cast<int>(i + 1), UnitListName(list.Units[i].Name).c_str()));
    }
    // Counted before the outside-data row is added, so that row is always unitCount_ + 1. With 3
    // units it shows as 004, and both EditCurrent and MarkedUnits know it by this.
    unitCount_ = static_cast<int>(lines.size());
    if (outsideRow) {
        lines.push_back(FormatText(" %03d. %s", unitCount_ + 1, Gb("运行单位之外数据").c_str()));
    }
    XZDW->SetAvRow(static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        XZDW->SetCells(0, static_cast<int>(i) + 1, "");
        XZDW->SetCells(1, static_cast<int>(i) + 1, lines[i]);
    }
    return read;
}

// Reads the table directory again and rebuilds the right grid. With interTableRow a row "@" comes
// first and moves the tables down by one, which MarkedTables has to allow for. Returns false only
// when the directory did not read; no tables at all still counts as success.
bool THZBGL::FillTableList(bool interTableRow) {
    const std::optional<std::vector<TableParamRecord>> read = HzbglTableRecords();
    const std::vector<TableParamRecord> records = read.value_or(std::vector<TableParamRecord>{});
    const TaskContext& context = Context();
    std::vector<std::string> lines;
    if (interTableRow && read) lines.push_back(Gb(" @.表间"));
    for (std::size_t i = 0; i < records.size(); ++i) {
        const TableParamRecord& record = records[i];
        const char letter = static_cast<char>('A' + i);
        if (!record.IsDefined()) {
            // An undefined table shows its letter alone but still takes a row, so that row
            // positions go on matching table numbers.
            lines.push_back(FormatText(" %c.", letter));
            continue;
        }
        std::string title;
        ExpandTitleMacros(record.Subtitle.empty() ? record.MainTitle : record.Subtitle, title, context.CurrentYearText,
                          context.CurrentPeriod);
        lines.push_back(FormatText(" %c.%s %s", letter, record.ReportNumber.c_str(), title.c_str()));
    }
    tableCount_ = static_cast<int>(records.size());
    XZBB->SetAvRow(static_cast<int>(lines.size()));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        XZBB->SetCells(0, static_cast<int>(i) + 1, "");
        XZBB->SetCells(1, static_cast<int>(i) + 1, lines[i]);
    }
    return read.has_value();
}

void THZBGL::ShowAggTableManager() {
    EnsureCreated();
    // The arguments are those of the edit tab, which FormShow selects: with the outside-data row,
    // without the inter-table row. After a read fault the window is not opened.
    if (!FillUnitList(true) || !FillTableList(false)) return;
    resultName_.clear();
    YFXZ->clear();
    const TaskContext& context = Context();
    // For annual tasks, or when no period is set, the box stays empty and hidden, and the result
    // name stays empty.
    const bool periods = context.CurrentTask.PeriodKind != kPeriodAnnual && context.CurrentPeriod > 0;
    if (periods) {
        // Results that did not list are said, not offered as none.
        const std::optional<std::vector<std::string>> results = StatisticsResultFile::List(context.DataFolder);
        if (!results) {
            ShowFileReadFault(context.DataFolder);
            return;
        }
        const std::string kind = context.CurrentTask.PeriodKind == kPeriodMonthly ? Gb("月份") : Gb("季度");
        // Entry 0 stands for the current period's own report, for example " 03月份报表" in month 3;
        // the stored results follow from entry 1 on, and YFXZChange relies on this.
        YFXZ->addItem(ui::ToQString(FormatText(" %02d%s%s", context.CurrentPeriod, kind.c_str(), Gb("报表").c_str())));
        for (const std::string& name : *results) {
            YFXZ->addItem(ui::ToQString(FormatText(" %s%s%s", name.c_str(), kind.c_str(), Gb("统计结果").c_str())));
        }
        YFXZ->setCurrentIndex(0);
    }
    YFXZ->setVisible(periods);
    ShowModal();
}

void THZBGL::FormShow() {
    rememberedRow_ = 1;
    rememberedTop_ = 1;
    HzbGlTab->SetTabIndex(kEditTab);
    HzbGlTab->MarkCurrentTab();
    ShowTab(kEditTab);
    XZDW->setFocus();
}

// Sets the selection mode for the tab, drops old marks and puts the unit grid back to the
// remembered position. The grids must be filled before, since the row limits come from AvRow.
void THZBGL::ShowTab(int tab) {
    SetHelpContext(kHzbglTabs[tab].help);
    const bool several = tab != kEditTab;
    for (TMyStringGrid* grid : {XZDW, XZBB}) {
        grid->MultiSelect = several;
        grid->ClearMark();
    }
    // The remembered row may no longer exist: with 5 units, the outside-data row 6 of the edit tab
    // becomes row 5 on a tab without it. The inner max keeps the upper bound at 1 for an empty
    // list, as std::clamp needs bounds in order.
    XZDW->SetRow(std::clamp(rememberedRow_, 1, std::max(1, XZDW->AvRow())));
    XZDW->SetTopRow(std::clamp(rememberedTop_, 1, std::max(1, XZDW->AvRow())));
    if (!several) {
        XZDW->GridINI(XZDW->Row());
        XZBB->GridINI(1);
    }
}

void THZBGL::HzbGlTabChanging(bool& allowChange) {
    allowChange = true;
    // Saved before the change, because HzbGlTabChange refills the grid and ShowTab then restores
    // from these values.
    rememberedRow_ = XZDW->Row();
    rememberedTop_ = XZDW->TopRow();
}

// Refills both grids for the new tab, then lets ShowTab restore the position. If the units did not
// read, the tables are listed without the inter-table row; StartClick then stops at the empty unit
// choice, before table numbers matter.
void THZBGL::HzbGlTabChange() {
    const int tab = CurrentTab();
    HzbGlTab->MarkCurrentTab();
    // What did not read is said and listed as nothing.
    if (FillUnitList(tab == kEditTab)) (void)FillTableList(tab == kAuditTab || tab == kComputeTab);
    else (void)FillTableList(false);
    ShowTab(tab);
    XZDW->setFocus();
}

void THZBGL::YFXZChange() {
    const int index = YFXZ->currentIndex();
    resultName_.clear();
    if (index > 0) {
        const std::string entry = ui::FromQString(YFXZ->itemText(index));
        const std::size_t blank = entry.find(' ');
        // Entries begin with a blank, so the name is the five bytes from position 1. Entry 0 never
        // gets here and leaves the name empty.
        if (blank != std::string::npos) resultName_ = entry.substr(blank + 1, 5);
    }
    XZBB->setFocus();
}

std::vector<int> THZBGL::MarkedUnits() const {
    std::vector<int> units;
    for (int i = 0; i < XZDW->AvRow() && static_cast<int>(units.size()) < kMaxRunningUnits; ++i) {
        // Marks count from 0 and unit numbers from 1. The check against unitCount_ keeps an
        // outside-data row from being taken for a unit.
        if (XZDW->GetXzMark(i) != 0 && i < unitCount_) units.push_back(i + 1);
    }
    return units;
}

// Turns marked rows into table numbers, where 0 is the inter-table row and 1 is table A. On the
// audit and compute tabs mark 1 is table A, as "@" has mark 0; on the print tab mark 0 is table A.
std::vector<int> THZBGL::MarkedTables() const {
    const bool interTable = CurrentTab() == kAuditTab || CurrentTab() == kComputeTab;
    std::vector<int> tables;
    for (int i = 0; i < XZBB->AvRow(); ++i) {
        if (XZBB->GetXzMark(i) == 0) continue;
        tables.push_back(interTable ? i : i + 1);
    }
    return tables;
}

// On the edit tab the current rows count, on the others the marks. An empty choice stops with a
// message and leaves the marks as they are; after a batch they are cleared.
void THZBGL::StartClick() {
    const int tab = CurrentTab();
    if (tab == kEditTab) {
        EditCurrent();
        return;
    }
    const std::vector<int> units = MarkedUnits();
    if (units.empty()) {
        HzbglStop("没有选择运行单位");
        return;
    }
    const std::vector<int> tables = MarkedTables();
    if (tables.empty()) {
        HzbglStop("没有选择报表");
        return;
    }
    switch (tab) {
    case kAuditTab: BatchAudit(units, tables); break;
    case kComputeTab: BatchCompute(units, tables); break;
    case kPrintTab: PrintTables(units, tables); break;
    default: break;
    }
    for (TMyStringGrid* grid : {XZDW, XZBB}) grid->ClearMark();
}

// Opens the editor that fits the current unit and table. The row is the table number here, because
// the edit tab has no inter-table row.
void THZBGL::EditCurrent() {
    const int unit = std::clamp(XZDW->Row(), 1, std::max(1, XZDW->AvRow()));
    const int table = std::clamp(XZBB->Row(), 1, std::max(1, XZBB->AvRow()));
    AggTableEditors& editors = TableEditors();
    // Tested before the table records are read, so outside data opens without the check for
    // complete parameters.
    if (unit == unitCount_ + 1) {
        if (editors.OutsideData) editors.OutsideData(table);
        return;
    }
    // Read again rather than kept from the list, so the check and the table type follow what the
    // file holds now.
    const std::optional<std::vector<TableParamRecord>> records = HzbglTableRecords();
    if (!records) return;  // said
    const TableParamRecord record =
        table <= static_cast<int>(records->size()) ? (*records)[static_cast<std::size_t>(table - 1)] : TableParamRecord{};
    std::string unread;
    const int complete = record.IsDefined() ? CheckAggTableParameters(kAggTableKind, table, record, &unread) : 0;
    // A header that did not read is named, not taken for parameters missing.
    if (!unread.empty()) {
        ShowFileReadFault(unread);
        return;
    }
    if (complete != 1) {
        HzbglStop("报表参数不全");
        return;
    }
    const bool floating = record.Type == 'F' || record.Type == 'C';
    // The floating editors take no result name, so a chosen result is refused here instead of
    // being dropped silently.
    if (floating && !resultName_.empty()) {
        HzbglStop("浮动表没有统计结果");
        return;
    }
    if (record.Type == 'C') {
        if (editors.FloatingColumns) editors.FloatingColumns(table, unit);
    } else if (record.Type == 'F') {
        if (editors.FloatingRows) editors.FloatingRows(table, unit);
    } else if (editors.Fixed) {
        editors.Fixed(table, unit, resultName_);
    }
}

void THZBGL::XZDWDblClick() {
    if (CurrentTab() == kEditTab) {
        StartClick();
    } else {
        XZBB->setFocus();
    }
}

void THZBGL::XZDWKeyPress(char& key) {
    if (key != kHzbglEnter) return;
    // The key comes by reference; setting it to 0 marks the Enter as used for whoever called the
    // handler.
    key = 0;
    XZDWDblClick();
}

void THZBGL::XZBBKeyPress(char& key) {
    if (key != kHzbglEnter) return;
    key = 0;
    StartClick();
}

void THZBGL::ExitClick() { Close(); }

// Runs the audit and, only if it ran to Done, shows the findings in the shared ErrOut window,
// which is created on first need.
void THZBGL::BatchAudit(const std::vector<int>& units, const std::vector<int>& tables) {
    auto step = ui::NewForm<TSTEP>();
    const AggBatchOutcome outcome = RunAggBatchAudit({units, tables, resultName_}, *step);
    if (outcome != AggBatchOutcome::Done) return;
    if (ErrOut == nullptr && ui::Application != nullptr) ui::Application->CreateForm(ErrOut);
    // ShowModal returns when the window is closed, so the report file is removed only after the
    // user has finished with it.
    if (ErrOut != nullptr) ErrOut->ShowModal();
    (void)AuditReportFile::Remove();  // made afresh each time
}

void THZBGL::BatchCompute(const std::vector<int>& units, const std::vector<int>& tables) {
    auto step = ui::NewForm<TSTEP>();
    RunAggBatchCompute({units, tables, resultName_}, *step);
}

QV_REGISTER_FORM(THZBGL)

void RegisterAggTableManager() {
    // Each opening builds a new form, so marks, remembered rows and the chosen result do not carry
    // over from the last one.
    Forms().AggTableManager = [] { ui::NewForm<THZBGL>()->ShowAggTableManager(); };
}

}  // namespace qv::sumbrant
