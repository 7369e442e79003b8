/*
 * Edits the figures of one statistics result in a modal form, one base table at a time. Opening
 * reads and holds the result, fills the two lists and lays the table out in the grid. totals_
 * keeps the whole result as last read or saved, while typed figures live in the grid alone until
 * SaveStatisticsTable merges them. Both lists therefore go through that save before switching, and
 * step back to their old position when it answers cancel. The hold, the name and the totals
 * describe the same result and must change together.
 */
#include "analysis/statisticsform/TTJBBJ.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "analysis/statistics/StatisticsRun.h"
#include "analysis/statisticsform/StatisticsResultRead.h"
#include "analysis/statisticsform/StatisticsTablePrint.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/PageMessages.h"
#include "core/layout/TableHeaders.h"
#include "core/messages/CodedMessage.h"
#include "core/picklists/FilePickList.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/preview/TPreForm.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr std::size_t kTjbbjMostResults = 100;

void TjbbjSay(const std::string& gbText) { qv::ShowCodedMessage(0, qv::kMessageError, "%s", gbText.c_str()); }

}  // namespace

TTJBBJ::TTJBBJ(QWidget* parent) : FixedTableEditor(parent, {.caption = "统计表编辑", .helpContext = 13520}) {
    Zbt = qv::AddSunkenPanel(this, "Zbt");
    Zbt->setAlignment(Qt::AlignCenter);
    Zbt->setStyleSheet(QStringLiteral("color: teal"));
    Zbt->setGeometry(200, 4, 380, 24);
    Je = qv::AddSunkenPanel(this, "Je");
    Je->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Je->setGeometry(596, 4, 150, 24);
    Tjhs = new QLineEdit(this);
    Tjhs->setObjectName("Tjhs");
    Tjhs->setReadOnly(true);
    Tjhs->setGeometry(4, 32, 180, 24);
    JGList = new QComboBox(this);
    JGList->setObjectName("JGList");
    JGList->setGeometry(188, 32, 150, 24);
    BBList = new QComboBox(this);
    BBList->setObjectName("BBList");
    BBList->setGeometry(342, 32, 434, 24);
    // The signal also fires when code changes the index, not just the user; FillResultList blocks
    // it for that reason.
    connect(BBList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BBListChange(); }); });
    connect(JGList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { JGListChange(); }); });

    auto button = [this](const char* name, const char* caption, const char* hint, int x, void (TTJBBJ::*handler)()) {
        const std::string gbHint = hint != nullptr ? Gb(hint) : std::string();
        return qv::ui::AddToolButton(this, name, caption != nullptr ? Gb(caption) : std::string(), gbHint,
                                     QRect(x, 60, 56, 26), this, handler);
    };
    PRN = button("PRN", "打印", nullptr, 4, &TTJBBJ::PRNClick);
    OK = button("OK", "存盘", nullptr, 62, &TTJBBJ::OKClick);
    Exit = button("Exit", "退出", nullptr, 120, &TTJBBJ::ExitClick);
    Arrow = button("Arrow", nullptr, "方向", 752, &TTJBBJ::ArrowClick);
    Arrow->setGeometry(752, 4, 24, 24);

    AddValueGrid(QRect(1, 90, 778, 420));

    qv::AddStatusLine(this, DqMc, DqDat, QRect(1, 514, 380, 22), QRect(384, 514, 394, 22));
}

TTJBBJ::~TTJBBJ() = default;

void TTJBBJ::SpreadOver(int width, int height) {
    FixedTableEditor::SpreadOver(width, height);
    // Stretches the table list to 2 pixels short of the form's right edge: at x 342 and width 1000
    // it becomes 656 wide.
    BBList->setGeometry(BBList->x(), BBList->y(), width - 2 - BBList->x(), BBList->height());
}

// With no table shown the answer is 0, the same as for nothing to save.
int TTJBBJ::SaveShown(bool ask) { return shownTable_ > 0 ? SaveStatisticsTable(shownTable_, ask) : 0; }

bool TTJBBJ::ReadResult(const std::string& name) {
    // Held from before its read to each save: another program's save meanwhile is refused
    // rather than lost under the editor's. The result shown before stays held should this one
    // not read.
    qv::WriteBackFile shown;
    if (!shown.TakeOrSay(qv::JoinPath(name, qv::Context().JstjFolder))) return false;
    std::optional<qv::StatisticsTotals> read = ReadStatisticsResultOrSay(name);
    if (!read) return false;
    // No step below returns false, so the hold, the name and the totals are replaced together or
    // not at all.
    shown_ = std::move(shown);
    resultName_ = name;
    totals_ = std::move(*read);
    Tjhs->setText(ToQString(qv::FormatText(Gb(" 统计户数: %d").c_str(), totals_.Units)));
    return true;
}

bool TTJBBJ::FillResultList() {
    // Clearing, adding and selecting items would each be able to run JGListChange, which could ask
    // to save and read another result in the middle of the fill.
    const QSignalBlocker quiet(JGList);
    JGList->clear();
    resultNames_.clear();
    const std::optional<std::vector<qv::FileFindRecord>> listed = qv::ListPickFilesOrSay(qv::kPickStatisticsResults, 0);
    if (!listed) return false;
    for (const qv::FileFindRecord& file : *listed) {
        if (resultNames_.size() >= kTjbbjMostResults) break;
        resultNames_.push_back(file.name);
        JGList->addItem(ToQString(qv::FormatText(" %-12s", file.name.c_str())));
    }
    // Stays -1, selecting nothing, when the shown result is not among the names taken. Case is
    // ignored, as the name opened with may be written differently from the listed one.
    resultPosition_ = -1;
    for (std::size_t i = 0; i < resultNames_.size(); ++i) {
        if (qv::text::UpperCase(resultNames_[i]) == qv::text::UpperCase(resultName_)) resultPosition_ = static_cast<int>(i);
    }
    JGList->setCurrentIndex(resultPosition_);
    return true;
}

void TTJBBJ::EditStatisticsResult(int, int table, std::string_view resultName) {
    EnsureCreated();
    // The result comes first: the list fill looks for resultName_ and the table is cut out of
    // totals_.
    if (!ReadResult(std::string(resultName))) return;
    // A JSTJ that did not list (said) offers no result list to edit in.
    if (!FillResultList()) return;
    const std::optional<std::vector<std::string>> tables = qv::BaseTableListItems();
    if (!tables) return;
    // Tables count from 1 and list positions from 0, so table 1 is position 0.
    FillList(*BBList, *tables, table - 1);
    if (ShowStatisticsTable(table) == 0) return;
    tablePosition_ = table - 1;
    ShowModal();
}

int TTJBBJ::ShowStatisticsTable(int n) {
    // Read into a local and moved to layout_ only after the checks, so layout_ and shownTable_
    // still describe the earlier table when 0 is returned.
    qv::BaseTableLayout layout;
    if (!layout.Read(n, *SzTable)) return 0;
    // The table's cells must lie within this result's values, as many as its header shows.
    qv::TableParamRecord span = layout.Record;
    // The row count becomes the number of valued rows, one per RowDecimals entry: 18 entries give
    // 18 rows, none gives 1. SaveStatisticsTable must build the same span, or the figures would go
    // back to other cells than they came from.
    span.Rows = static_cast<std::int16_t>(std::max<std::size_t>(layout.RowDecimals.size(), 1));
    const std::optional<std::vector<double>> cells = qv::TableCellsOf(totals_, span);
    if (!cells || layout.Record.Rows < 1 || layout.DataColumns() < 1) {
        TjbbjSay(Gb("结果文件与参数不符"));
        return 0;
    }
    layout_ = std::move(layout);
    ApplyBaseTableLayout(layout_);
    shownTable_ = n;
    ShowLoadedValues(*cells);
    return n;
}

int TTJBBJ::SaveStatisticsTable(int n, bool ask) {
    // n only supplies the letter in the question; the cells saved are those of the table in the
    // grid.
    if (shownTable_ == 0 || !SzTable->MyModify()) return 0;
    if (ask) {
        const int answer = qv::ShowCodedMessage(0, qv::kMessageYesNoCancel, "%-50s\n\n (%c)%s", resultName_.c_str(),
                                                qv::BaseTableLetter(n), Gb("表被修改,存盘吗?").c_str());
        // A "no" leaves the grid marked as modified and writes nothing. The list handlers stop
        // only on cancel, so after "no" they go on and the next table's values replace the typed
        // ones.
        if (answer != qv::kAnswerYes) return answer;
    }
    // The cells are put into a copy; totals_ takes it over only once the file is written, so a
    // failed save leaves the last good figures in memory.
    qv::StatisticsTotals totals = totals_;
    qv::TableParamRecord span = layout_.Record;
    span.Rows = static_cast<std::int16_t>(std::max<std::size_t>(layout_.RowDecimals.size(), 1));
    const std::vector<double> values = ValueGrid().Values();
    // The rest of the result, its other tables and its counts, is written as it was read, under
    // the hold of the result shown; one another program removed or replaced meanwhile is said,
    // and the edits stay.
    const qv::WriteBackFile::Saved saved = !qv::PutTableCells(totals, span, values)
        ? qv::WriteBackFile::Saved::Failed
        : shown_.Save([&] { return qv::WriteStatisticsTotals(resultName_, qv::Context().JstjFolder, totals); });
    // Cancel makes the list handlers stay on the present table, which keeps the typed figures in
    // the grid.
    if (saved == qv::WriteBackFile::Saved::Refused) return qv::kAnswerCancel;
    if (saved != qv::WriteBackFile::Saved::Yes) {
        // The general write error is shown only when the file was not reported as in use, so one
        // failure gives one message.
        if (!qv::ShowIfInUse(shown_.Path())) {
            qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", resultName_.c_str(), Gb("写文件错!").c_str());
        }
        return qv::kAnswerCancel;
    }
    totals_ = std::move(totals);
    SzTable->SetMyModify(false);
    return 0;
}

void TTJBBJ::BBListChange() {
    // An empty selection (-1) becomes table 0.
    const int n = BBList->currentIndex() + 1;
    // tablePosition_ moves only at the end of a successful switch, so until then it is the place
    // to return to.
    auto back = [this] { PutListBack(*BBList, tablePosition_); };
    if (!qv::BaseTableEditable(n)) {
        back();
        return;
    }
    if (SaveStatisticsTable(shownTable_, true) == qv::kAnswerCancel) {
        back();
        return;
    }
    if (ShowStatisticsTable(n) == 0) {
        back();
        // Lays the earlier table out again from totals_. Figures the user declined to save are not
        // brought back.
        if (shownTable_ > 0) ShowStatisticsTable(shownTable_);
        return;
    }
    tablePosition_ = n - 1;
    SzTable->setFocus();
}

void TTJBBJ::JGListChange() {
    const int chosen = JGList->currentIndex();
    auto back = [this] { PutListBack(*JGList, resultPosition_); };
    if (chosen < 0 || static_cast<std::size_t>(chosen) >= resultNames_.size()) {
        back();
        return;
    }
    if (SaveStatisticsTable(shownTable_, true) == qv::kAnswerCancel) {
        back();
        return;
    }
    // ReadResult replaces the name, the totals and the hold in one go, so all three are kept for
    // the case where the chosen result reads well but does not fit the table.
    const std::string previousName = resultName_;
    const qv::StatisticsTotals previous = totals_;
    // Moved aside rather than dropped: the earlier file stays held while the chosen one is tried.
    // shown_ no longer has it, so each way back must move it in again.
    qv::WriteBackFile previousShown = std::move(shown_);
    if (!ReadResult(resultNames_[static_cast<std::size_t>(chosen)])) {
        shown_ = std::move(previousShown);
        back();
        return;
    }
    // The table number is kept across the switch, so the same table is shown with the other
    // result's figures.
    if (ShowStatisticsTable(shownTable_) == 0) {
        // The table does not fit the chosen result: the result shown before stays, held.
        shown_ = std::move(previousShown);
        resultName_ = previousName;
        totals_ = previous;
        Tjhs->setText(ToQString(qv::FormatText(Gb(" 统计户数: %d").c_str(), totals_.Units)));
        ShowStatisticsTable(shownTable_);
        back();
        return;
    }
    resultPosition_ = chosen;
    SzTable->setFocus();
}

void TTJBBJ::PRNClick() {
    if (shownTable_ == 0) return;
    auto preview = qv::ui::NewForm<TPreForm>();
    // Taken from the grid and not from totals_, so figures typed but not yet saved are printed as
    // well.
    const std::vector<double> values = ValueGrid().Values();
    SayStatisticsPrintStatus(
        PrintStatisticsTable(*preview, shownTable_, layout_.Record, totals_.Units, values, true));
}

QV_REGISTER_FORM(TTJBBJ)

}  // namespace orvenda
