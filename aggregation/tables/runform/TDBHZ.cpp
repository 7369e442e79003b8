/*
 * Collects what a summing run needs and starts it: marked units, marked tables, a target unit and
 * a result name go to RunAggregation, a range of periods to RunAccumulation. ShowAggregationRun
 * fills the lists before the modal show and gives up when one of them fails. Rows of the table
 * grid run parallel to tableNumbers_, and combo entries to periodResults_, so each pair must
 * change together. The combo's choice is kept in resultName_ for the next aggregation, and both
 * runs leave their outcome in lastOutcome_.
 */
#include "aggregation/tables/runform/TDBHZ.h"

#include <algorithm>
#include <strings.h>

#include <cerrno>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/core/unitforms/TPICK_DW.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/tables/data/AggPeriodList.h"
#include "aggregation/tables/data/StatisticsResultFile.h"
#include "aggregation/tables/run/AggregationRun.h"
#include "aggregation/tables/runform/RangePickers.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/TableParamRecord.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/PageMessages.h"
#include "core/progress/TSTEP.h"
#include "core/store/r_open.h"
#include "core/taskmgr/TaskListGrids.h"
#include "core/text/FormatText.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace dbhz_detail {

constexpr char kRunEnter = 13;
constexpr char kRunEscape = 27;
constexpr int kUnitWidths[] = {36, 215};
constexpr const char* kUnitTitles[] = {"标志", "汇总范围---选择运行单位"};
constexpr int kTableWidths[] = {36, 276};
constexpr const char* kTableTitles[] = {"标志", "汇总范围---选择报表"};

bool RunHasPeriods() {
    const char kind = Context().CurrentTask.PeriodKind;
    return kind == kPeriodMonthly || kind == kPeriodQuarterly;
}

}  // namespace dbhz_detail

TDBHZ::TDBHZ(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("数据汇总"));
    SetHelpContext(22100);
    SetKeyPreview(true);
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetFont(ui::MakeFont("宋体", -12));
    SetClientSize(616, 420);

    XZDW = new TMyStringGrid(this);
    XZDW->setObjectName("XZDW");
    XZDW->setGeometry(8, 40, 272, 330);
    XZBB = new TMyStringGrid(this);
    XZBB->setObjectName("XZBB");
    // Wide enough for both columns and their lines inside the frame: a narrower list lets the
    // mark column take the whole width and hides the tables.
    XZBB->setGeometry(288, 40, 320, 330);
    YFXZ = new QComboBox(this);
    YFXZ->setObjectName("YFXZ");
    YFXZ->setGeometry(8, 8, 200, 24);
    // This signal also fires when code changes the index, so FillPeriodList and AddResultEntry
    // block it while they edit the combo.
    connect(YFXZ, &QComboBox::currentIndexChanged, this, [this] { ui::Guarded([this] { YFXZChange(); }); });
    Start = ui::AddButton(this, "Start", Gb("开始"), QRect(316, 380, 90, 30), this, &TDBHZ::StartClick);
    Ndhz = ui::AddButton(this, "Ndhz", Gb("按月累计"), QRect(414, 380, 90, 30), this, &TDBHZ::NdhzClick);
    Exit = ui::AddButton(this, "Exit", Gb("退出 "), QRect(512, 380, 90, 30), this, &TDBHZ::ExitClick);
    XZDW->OnDblClick = [this] { XZDWDblClick(); };
    // Enter walks through the dialog: here it moves on to the tables, and in the table grid it
    // starts the run.
    XZDW->OnKeyPress = [this](char& key) {
        if (key == dbhz_detail::kRunEnter) {
            key = 0;
            XZDWDblClick();
        }
    };
    XZBB->OnDblClick = [this] { StartClick(); };
    XZBB->OnKeyPress = [this](char& key) {
        if (key == dbhz_detail::kRunEnter) {
            key = 0;
            StartClick();
        }
    };
}

void TDBHZ::FormCreate() {
    orvenda::SetUpListGrid(*XZDW, {dbhz_detail::kUnitWidths, dbhz_detail::kUnitTitles, {1}, 1, true});
    orvenda::SetUpListGrid(*XZBB, {dbhz_detail::kTableWidths, dbhz_detail::kTableTitles, {1}, 1, true});
    XZDW->SetOptions(XZDW->Options() << goRowSelect);
    // Any kind but monthly gets the quarterly text; for kinds that are neither, ShowAggregationRun
    // hides the button.
    Ndhz->setText(ui::ToQString(Gb(Context().CurrentTask.PeriodKind == kPeriodMonthly ? "月份累计" : "季度累计")));
}

void TDBHZ::FormKeyPress(char& key) {
    if (key == dbhz_detail::kRunEscape) {
        key = 0;
        Close();
    }
}

void TDBHZ::ShowAggregationRun() {
    EnsureCreated();
    if (!FillUnitList() || !FillTableList()) return;
    // FillPeriodList selects entry 0 with signals blocked, so YFXZChange does not run; the name
    // left by an earlier showing has to be cleared here.
    resultName_.clear();
    if (!FillPeriodList(0)) return;
    const bool periods = dbhz_detail::RunHasPeriods();
    YFXZ->setVisible(periods);
    Ndhz->setVisible(periods);
    ShowModal();
}

bool TDBHZ::FillUnitList() {
    const RunningUnitList list = ReadRunningUnitFile(Context().ParaFolder);
    // Only a refused file stops the form; in any other state the list is shown with the units it
    // holds, even none.
    if (list.State == UnitFileState::Refused) {
        ShowFileReadFault(Context().ParaFolder + std::string(kRunningUnitFile));
        return false;
    }
    std::vector<std::vector<std::string>> rows;
    for (std::size_t i = 0; i < list.Units.size(); ++i) {
        // The number is the unit's place in the file, from 1, and short names are padded to 40
        // bytes: the first unit starts with " 001. ".
        rows.push_back({FormatText(" %03d. %-40s", static_cast<int>(i + 1), UnitListName(list.Units[i].Name).c_str())});
    }
    unitCount_ = static_cast<int>(rows.size());
    orvenda::FillListGrid(*XZDW, rows, 1, 1);
    XZDW->ClearMark();
    return true;
}

bool TDBHZ::FillTableList() {
    std::vector<std::vector<std::string>> rows;
    tableNumbers_.clear();
    const std::string path = Context().ParaFolder + std::string(kAggregationTableDirectory);
    r_open directory;
    const int opened = directory.Open(kAggregationTableDirectory, Context().ParaFolder, kAccessRead);
    // A missing directory passes without a message; any other result of 0 or below is reported and
    // keeps the form from opening.
    if (opened <= 0 && opened != -ENOENT) {
        ShowFileOpenFault(path, opened);
        return false;
    }
    // A directory cut short of its count would list fewer tables than it has.
    if (opened > 0 && !directory.HoldsItsRecords()) {
        ShowFileReadFault(path);
        return false;
    }
    // Stops at the first number that has no letter, even if the directory holds more records,
    // because the letter is what labels the row.
    for (int n = 1; n <= directory.RecordCount() && AggTableLetter(n) != 0; ++n) {
        TableParamRecord record;
        if (!ReadTableParams(directory, n, record) && directory.RecordLength() == kTableParamLength) {
            // Not offered as a table without a definition, nor are the tables after it.
            ShowFileReadFault(path);
            return false;
        }
        std::string row = FormatText(" %c.", AggTableLetter(n));
        if (record.IsDefined()) {
            std::string title;
            // The subtitle wins over the main title when there is one. A defined third table with
            // number R1 and subtitle 副标题 reads " C.R1 副标题", an undefined second one just " B.".
            ExpandTitleMacros(record.Subtitle.empty() ? record.MainTitle : record.Subtitle, title,
                              Context().CurrentYearText, Context().CurrentPeriod);
            row += record.ReportNumber + " " + title;
        }
        rows.push_back({row});
        // Pushed for undefined tables too, so that the row index keeps finding the right number in
        // Marked.
        tableNumbers_.push_back(n);
    }
    orvenda::FillListGrid(*XZBB, rows, 1, 1);
    XZBB->ClearMark();
    return true;
}

bool TDBHZ::FillPeriodList(int select) {
    // Without the blocker, clearing and refilling would run YFXZChange, which moves the focus and
    // takes a name from a half-built list.
    const QSignalBlocker quiet(YFXZ);
    YFXZ->clear();
    periodResults_.clear();
    std::optional<AggPeriodList> periods = ListAggPeriods();
    if (!periods) return false;
    periodResults_ = std::move(periods->results);
    for (const std::string& entry : periods->entries) YFXZ->addItem(ui::ToQString(entry));
    YFXZ->setCurrentIndex(select >= 0 && select < YFXZ->count() ? select : 0);
    return true;
}

void TDBHZ::TakeResultName() {
    // An empty combo has index -1, which gives the empty name, the same as the current period.
    const int entry = YFXZ->currentIndex();
    resultName_ = entry >= 0 && entry < static_cast<int>(periodResults_.size())
                      ? periodResults_[static_cast<std::size_t>(entry)]
                      : std::string();
}

void TDBHZ::YFXZChange() {
    TakeResultName();
    XZBB->setFocus();
}

void TDBHZ::XZDWDblClick() { XZBB->setFocus(); }

void TDBHZ::ExitClick() { Close(); }

// Returns the numbers in row order, whatever the mark values are: with numbers 1, 2, 3 and marks
// on rows 0 and 2 the result is 1, 3. The second bound guards against grid rows that have no
// number.
std::vector<int> TDBHZ::Marked(TMyStringGrid& grid, const std::vector<int>& numbers) const {
    std::vector<int> marked;
    for (int i = 0; i < grid.AvRow() && i < static_cast<int>(numbers.size()); ++i) {
        if (grid.GetXzMark(i) != 0) marked.push_back(numbers[static_cast<std::size_t>(i)]);
    }
    return marked;
}

void TDBHZ::StartClick() {
    std::vector<int> unitNumbers(static_cast<std::size_t>(unitCount_));
    for (int i = 0; i < unitCount_; ++i) unitNumbers[static_cast<std::size_t>(i)] = i + 1;
    const std::vector<int> units = Marked(*XZDW, unitNumbers);
    const std::vector<int> tables = Marked(*XZBB, tableNumbers_);
    // Set before the early returns, so an attempt that stops there does not still report the Done
    // of an earlier run.
    lastOutcome_ = AggRunOutcome::Failed;
    if (units.empty() || tables.empty()) return;
    RunningUnitRecord target;
    const int chosen = PickRunningUnit(1, target, false, Gb("数据汇总--选择数据汇总结果运行单位"));
    // The target must lie within the units listed when the form opened; otherwise nothing runs and
    // the marks stay.
    if (chosen <= 0 || chosen > unitCount_) return;
    {
        auto step = ui::NewForm<TSTEP>();
        lastOutcome_ = RunAggregation(units, tables, chosen, resultName_, unitCount_, *step);
    }
    // Once a run has returned, the marks go whatever its outcome was.
    XZDW->ClearMark();
    XZBB->ClearMark();
}

void TDBHZ::NdhzClick() {
    int first = 0;
    int last = 0;
    lastOutcome_ = AggRunOutcome::Failed;
    const bool picked = Context().CurrentTask.PeriodKind == kPeriodMonthly ? ui::NewForm<TTJYF>()->PickMonthRange(first, last)
                                                                          : ui::NewForm<TTJJD>()->PickQuarterRange(first, last);
    if (!picked) return;
    {
        auto step = ui::NewForm<TSTEP>();
        lastOutcome_ = RunAccumulation(first, last, unitCount_, *step);
    }
    // The new result joins the list where its name sorts, DATA not listed again: a listing that
    // failed would drop it, and every other result, without a word.
    if (lastOutcome_ == AggRunOutcome::Done) AddResultEntry(StatisticsResultFile::ResultName(first, last));
    // An insertion at or before the selected place changes which result that place names. With
    // "01-03" selected at entry 1, adding "01-02" puts the new name there, and resultName_ must
    // follow because the signal was blocked.
    TakeResultName();
}

void TDBHZ::AddResultEntry(const std::string& name) {
    // An empty list has no current-period entry to insert after, so begin() + 1 below would be
    // invalid. Accumulating the same range again finds its name already listed.
    if (periodResults_.empty() || std::find(periodResults_.begin(), periodResults_.end(), name) != periodResults_.end()) {
        return;
    }
    // After the current period's entry, in the list's order (case-blind).
    auto at = periodResults_.begin() + 1;
    while (at != periodResults_.end() && ::strcasecmp(at->c_str(), name.c_str()) < 0) ++at;
    // Taken before the insert, which invalidates the iterator; the combo needs the same index.
    const int index = static_cast<int>(at - periodResults_.begin());
    periodResults_.insert(at, name);
    const QSignalBlocker quiet(YFXZ);
    // The entry kept by its place names the result that place now shows.
    const int current = YFXZ->currentIndex();
    YFXZ->insertItem(index, ui::ToQString(AggResultEntry(name)));
    YFXZ->setCurrentIndex(current);
}

void RegisterAggRunForms() {
    // Each call makes a new form, so no marks or result name carry over and the lists are read
    // again.
    Forms().AggregationRun = [] { ui::NewForm<TDBHZ>()->ShowAggregationRun(); };
}

QV_REGISTER_FORM(TDBHZ)

}  // namespace qv::sumbrant
