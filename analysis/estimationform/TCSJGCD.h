#pragma once
// "测算结果传递-选择测算结果和运行单位": passes results of the current task's estimation tables
// into an aggregation task as the data of one running unit. The estimation manager pairs the
// marked estimation tables with the marked aggregation tables and calls Execute; the person
// picks a result name of the first table and a running unit, and 确定 passes every pair's
// result of that name. The dialog stays open for the next unit or result. The work is done by
// analysis/estimation (ResultTransfer.h); pairs passed over are named at the end with why.

#include <string>
#include <string_view>
#include <vector>

#include "analysis/estimation/ResultTransfer.h"
#include "core/context/TaskRecord.h"
#include "platform/ui/TForm.h"

class QLabel;
class QToolButton;

namespace qv {
class Progress;
class TMyStringGrid;
}  // namespace qv

namespace orvenda {

class TCSJGCD : public qv::ui::TForm {
public:
    explicit TCSJGCD(QWidget* parent = nullptr);
    ~TCSJGCD() override;

    // Keeps the pairs (estimation table i with aggregation table i, 0 for none) and the
    // aggregation task, lists the first estimation table's results and shows the dialog; 1.
    int Execute(int pairCount, const std::vector<int>& estimationTables, const qv::TaskRecord& aggregationTask,
                const std::vector<int>& aggregationTables);

    // Lists the results of estimation table e and the aggregation task's running units.
    void ShowChoices(int estimationTable);
    void OKClick();
    void ExitClick();
    // Passes the pairs' results of `fileName`'s stem into running unit `unit`.
    void TransferResults(int unit, const std::string& fileName);

    // The transfer reports here instead of a progress window of its own; nullptr for the window.
    void SetProgress(qv::Progress* progress) { progress_ = progress; }
    qv::TMyStringGrid& Results() { return *XZCSJG; }
    qv::TMyStringGrid& Units() { return *XZDW; }
    const qv::TransferOutcome& LastOutcome() const { return outcome_; }

protected:
    void FormCreate() override;
    void FormKeyPress(char& key) override;

private:
    std::vector<qv::TransferPair> pairs_;
    qv::TaskRecord aggregationTask_;
    qv::TransferOutcome outcome_;
    qv::Progress* progress_ = nullptr;
    std::vector<std::string> units_;  // the running units as read for the list shown

    QLabel* Panel1;
    qv::TMyStringGrid* XZCSJG;
    qv::TMyStringGrid* XZDW;
    QToolButton* OK;
    QToolButton* Exit;
};

}  // namespace orvenda
