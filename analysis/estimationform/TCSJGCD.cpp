/*
 * Lets the user pick an estimation result and a running unit, then passes the result of that name
 * for every table pair into an aggregation task. Execute stores the pairs and the task, and
 * ShowChoices fills both grids from the first pair's table. OKClick turns the selected rows into a
 * file name and a unit number for TransferResults, which runs the transfer and reports what it
 * left in outcome_. Unit numbers are grid rows that count into units_, so the grid and units_ must
 * stay in step.
 */
#include "analysis/estimationform/TCSJGCD.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "analysis/estimation/EstimationTables.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/layout/AggregationFiles.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/FilePickList.h"
#include "core/tasks/TaskPaths.h"
#include "core/progress/TSTEP.h"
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

// The limit goes to the file listing, before definition files are taken out, so fewer rows than
// this can be shown.
constexpr int kMostResults = 100;
constexpr std::size_t kStemColumn = 8;  // "%-8s %-3s": the ninth character stands between stem and extension

qv::TMyStringGrid* MakeGrid(QWidget* parent, const char* name, const QRect& where, const std::vector<int>& widths) {
    qv::TMyStringGrid* grid = qv::MakeRowListGrid(parent, name, where, widths);
    // OKClick reads a single current row from each grid, so selecting several rows would have no
    // meaning.
    grid->MultiSelect = false;
    return grid;
}

// Leaves the heading and one blank row. With AvRow at 0, OKClick refuses every row, so the blank
// one cannot be chosen.
void ClearList(qv::TMyStringGrid& grid) {
    grid.SetAvRow(0);
    grid.SetRowCount(2);
    for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, 1, "");
    grid.GridINI(1);
}

}  // namespace

TCSJGCD::TCSJGCD(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("测算结果传递-选择测算结果和运行单位"));
    SetBorderStyle(qv::ui::bsDialog);
    SetPosition(qv::ui::poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(625, 319);
    SetFont(qv::ui::MakeFont("宋体", -12));

    Panel1 = new QLabel(ToQString(Gb("测算结果-->运行单位")), this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(0, 0, 625, 33);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFont(qv::ui::MakeFont("宋体", -16, qv::ui::fsBold).ToQFont());
    Panel1->setStyleSheet("color: teal");

    XZCSJG = MakeGrid(this, "XZCSJG", QRect(8, 40, 290, 230), {32, 95, 70, 67});
    XZDW = MakeGrid(this, "XZDW", QRect(306, 40, 311, 230), {32, 249});
    OK = qv::ui::AddToolButton(this, "OK", Gb("确定"), {}, QRect(430, 280, 85, 30), this, &TCSJGCD::OKClick);
    Exit = qv::ui::AddToolButton(this, "Exit", Gb("退出"), {}, QRect(525, 280, 85, 30), this, &TCSJGCD::ExitClick);
}

TCSJGCD::~TCSJGCD() = default;

void TCSJGCD::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a primary screen the standard pixel density is used. Both grids get the same value,
    // so they stay in proportion to each other.
    const int ppi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : qv::ui::kPixelsPerInch;
    XZCSJG->ModifyScaled(ppi, qv::ui::ssBoth);
    XZDW->ModifyScaled(ppi, qv::ui::ssBoth);
    const char* results[] = {"标志", "文件名", "文件大小", "日期"};
    // The heading of column 1 set here is replaced by ShowChoices each time it fills the lists.
    for (int c = 0; c < 4; ++c) XZCSJG->SetCells(c, 0, Gb(results[c]));
    XZDW->SetCells(0, 0, Gb("标志"));
    XZDW->SetCells(1, 0, Gb("运行单位"));
}

void TCSJGCD::FormKeyPress(char& key) {
    // 27 is Escape. The key is zeroed so that it is not handled again after the dialog closes; the
    // form sees it before its controls because key preview is on.
    if (key == 27) {
        key = 0;
        ExitClick();
    }
}

int TCSJGCD::Execute(int pairCount, const std::vector<int>& estimationTables, const qv::TaskRecord& aggregationTask,
                     const std::vector<int>& aggregationTables) {
    EnsureCreated();
    pairs_.clear();
    // The shortest of the three counts wins: pairCount 5 with 3 estimation and 4 aggregation
    // tables gives 3 pairs. A negative pairCount is raised to 0 first, since the cast would turn
    // it into a huge number and let all pairs through.
    const std::size_t count = std::min({static_cast<std::size_t>(std::max(pairCount, 0)), estimationTables.size(),
                                        aggregationTables.size()});
    for (std::size_t i = 0; i < count; ++i) pairs_.push_back({estimationTables[i], aggregationTables[i]});
    aggregationTask_ = aggregationTask;
    // Reset so that LastOutcome does not report an earlier transfer when the dialog is closed
    // without a new one.
    outcome_ = {};
    ShowChoices(pairs_.empty() ? 0 : pairs_.front().Estimation);
    ShowModal();
    return 1;
}

// Both lists are emptied before anything is read, so each early return leaves a state in which
// OKClick does nothing. The units are read only if the table has at least one result.
void TCSJGCD::ShowChoices(int estimationTable) {
    ClearList(*XZCSJG);
    ClearList(*XZDW);
    units_.clear();
    XZCSJG->SetCells(1, 0, Gb("结果文件名"));
    if (estimationTable < 1) return;
    // The table number is the extension, padded to three digits: table 7 gives "*.007". The folder
    // is joined without a separator, so AnalFolder has to end with one.
    const std::string pattern =
        qv::Context().AnalFolder + qv::FormatText("*.%03d", estimationTable);
    qv::FileListing listed = qv::ListFileRecords(pattern, kMostResults);
    // A folder that does not list is said, not shown as one without results.
    if (listed.Failed()) {
        qv::ShowFileReadFault(qv::Context().AnalFolder);
        return;
    }
    std::vector<qv::FileFindRecord> results;
    for (qv::FileFindRecord& file : listed.files) {
        // Definition files can match the same pattern but are not results, so they are not
        // offered.
        if (!qv::IsEstimationDefinitionName(file.name)) results.push_back(std::move(file));
    }
    if (results.empty()) return;
    const int n = static_cast<int>(results.size());
    XZCSJG->SetAvRow(n);
    for (int i = 0; i < n; ++i) {
        const auto texts = qv::FileRowTexts(results[static_cast<std::size_t>(i)]);
        // Row 0 holds the headings and column 0 the mark, so the three texts of file i go to
        // columns 1 to 3 of row i + 1.
        for (int c = 0; c < 3; ++c) XZCSJG->SetCells(c + 1, i + 1, texts[static_cast<std::size_t>(c)]);
    }
    XZCSJG->GridINI(1);

    // No value means the list could not be read, which is reported; an empty list is a valid
    // answer and just leaves the grid blank.
    const std::optional<std::vector<std::string>> read = qv::ReadRunningUnitNames(aggregationTask_);
    if (!read) {
        // No unit is offered from a list that did not read.
        std::string para;
        qv::AggTaskPaths(aggregationTask_, para, qv::kParaPath);
        qv::ShowFileReadFault(para + std::string(qv::kRunningUnitFile));
        return;
    }
    units_ = *read;
    const std::vector<std::string>& units = units_;
    if (units.empty()) return;
    XZDW->SetAvRow(static_cast<int>(units.size()));
    for (std::size_t u = 0; u < units.size(); ++u) {
        // Blanks are removed from a copy for display only; units_ keeps the names as read, and
        // those are what the transfer receives.
        std::string name = units[u];
        qv::NormaliseBlanks(name, qv::kBlanksRemoveAll);
        // Unit u stands in row u + 1, so the row number is also the unit number, counted from 1,
        // that OKClick passes on.
        XZDW->SetCells(1, static_cast<int>(u) + 1, name);
    }
    XZDW->GridINI(1);
}

void TCSJGCD::OKClick() {
    const int resultRow = XZCSJG->Row();
    const int unitRow = XZDW->Row();
    // Rows outside 1 to AvRow are the heading or blank filler. With either list empty this returns
    // without a message.
    if (resultRow < 1 || resultRow > XZCSJG->AvRow() || unitRow < 1 || unitRow > XZDW->AvRow()) return;
    std::string name = XZCSJG->GetCells(1, resultRow);
    // Rebuilds the file name from its padded display form: "ABC", five blanks, a separating blank
    // and "007" become "ABC     .007" and, once the blanks are removed, "ABC.007". The dot has to
    // go in first, while the position still tells where the stem ends.
    if (name.size() > kStemColumn) name[kStemColumn] = '.';
    qv::NormaliseBlanks(name, qv::kBlanksRemoveAll);
    TransferResults(unitRow, name);
}

void TCSJGCD::ExitClick() { Close(); }

void TCSJGCD::TransferResults(int unit, const std::string& fileName) {
    if (fileName.empty()) return;
    // Only the stem is passed on, because the pairs have different table numbers: "ABC.007" picked
    // from the first table stands for the result named ABC of each pair.
    const std::string stem = fileName.substr(0, fileName.find('.'));
    const auto run = [&](qv::Progress& progress, const std::function<void(std::string_view)>& label) {
        outcome_ = qv::TransferEstimationResults(aggregationTask_, pairs_, unit, units_, stem, progress, label);
    };
    if (progress_ != nullptr) {
        // A progress set by the caller gets no label texts, only the progress itself.
        run(*progress_, {});
    } else {
        auto step = qv::ui::NewForm<qv::TSTEP>();
        auto* text = step->findChild<QLabel*>("Label1");
        run(*step, [text](std::string_view gbText) {
            if (text == nullptr) return;
            text->setText(ToQString(std::string(gbText)));
            text->adjustSize();
        });
    }
    // Tested before Skipped, because an undone run also lists its failures there and has to be
    // shown as an error, not as a partial success. When neither case applies, no message appears.
    if (outcome_.Undone) {
        // Nothing of the run went in: the failures are named, and the user may run it again.
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s%s",
                             Gb("测算结果传递没有完成,汇总任务的数据文件都没有改变:\r\n").c_str(),
                             qv::DescribePassedOver(outcome_.Skipped).c_str());
    } else if (!outcome_.Skipped.empty()) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s%s", Gb("以下测算结果没有传递:\r\n").c_str(),
                             qv::DescribePassedOver(outcome_.Skipped).c_str());
    }
}

QV_REGISTER_FORM(TCSJGCD)

}  // namespace orvenda
