#pragma once
// "产生测算结果": asks for the result name, the selection condition, the units kept per criterion
// of floating tables and a comment, then produces the ticked estimation tables' results from
// the chosen databases. The work is done by the run of analysis/estimation; each method here
// is a thin call into it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/estimation/EstimationRun.h"
#include "tables/retrievalform/RetrievalSettingsForm.h"

namespace qv {
class Progress;
class TableWork;
}

namespace orvenda {

class TCSB_CS : public RetrievalSettingsForm {
public:
    explicit TCSB_CS(QWidget* parent = nullptr);
    ~TCSB_CS() override;

    // Shows the dialog for the tables (numbers from 1) and the databases of the current task's
    // DATA, and when confirmed produces every table's result in the order given.
    void ProduceResults(const std::vector<int>& tables, const std::vector<std::string>& databases);

    // The progress of the run and what is told of its sources (a TSTEP of its own, showing them,
    // when none is given).
    void SetProgress(qv::Progress* progress, std::function<void(std::string_view)> onLabel = {}) {
        progress_ = progress;
        onLabel_ = std::move(onLabel);
    }

    // Checks the typed name, compiles the condition and fixes the result name; false after a
    // message (the dialog stays open).
    bool CheckSettings();
    bool LoadTaskList(const qv::TableParamRecord& record) { return run_.LoadTaskList(record); }
    int FindFirstDatabase(const std::vector<std::string>& databases, const qv::ParticipatingTask& task) {
        return run_.FindFirstDatabase(databases, task);
    }
    bool PrepareTaskPeriod(const std::string& database, const qv::ParticipatingTask& task,
                           const qv::TableParamRecord& record) {
        return run_.PrepareTaskPeriod(database, task, record);
    }
    void FreeWorkBuffers() { run_.FreeWorkBuffers(); }

    int ResolveTaskHeader(std::string& text, qv::ParticipatingTask& task, qv::PeriodList& periods) const {
        return run_.ResolveTaskHeader(text, task, periods);
    }
    int MatchTaskHeader(std::string& text, qv::ParticipatingTask& task, bool checkPeriod, qv::PeriodList& periods) const {
        return run_.MatchTaskHeader(text, task, checkPeriod, periods);
    }
    std::vector<std::pair<int, int>> CollectReferences(const std::string& line, int period, int year) const {
        return run_.CollectReferences(line, period, year);
    }
    bool MatchLineToTask(const std::string& line, const qv::ParticipatingTask& task, int period, int year) const {
        return run_.MatchLineToTask(line, task, period, year);
    }
    std::vector<int> CollectTaskPeriods(const qv::ParticipatingTask& task) { return run_.CollectTaskPeriods(task); }
    int LoadFormulaLines(int kind, const qv::ParticipatingTask& task) { return run_.LoadFormulaLines(kind, task); }

    int RewriteFormulasForMerge(std::string& condition, const qv::TableParamRecord& record) {
        return run_.RewriteFormulasForMerge(condition, record);
    }
    std::string RewriteReferences(const std::string& line, int period, int year) {
        return run_.RewriteReferences(line, period, year);
    }
    bool BuildMergedDatabases(const std::vector<std::string>& databases);

    // One table's result, written into ANAL: true when written (by database: every one), false
    // after a message or a stop, which leaves the old result.
    bool GenerateFixedTable(int table, const std::vector<std::string>& databases);
    bool GenerateFloatingTable(int table, const std::vector<std::string>& databases);

    const qv::EstimationRun& Run() const { return run_; }
    const qv::ResultSettingsRecord& Settings() const { return settings_; }

protected:
    void TakeControls() override;
    void ShowSettings() override;
    bool Accept() override { return CheckSettings(); }

private:
    // Asks before a result is replaced or results are made per database; false to make none.
    // Each existing result of the tables is held in `holds` from before the question to the
    // run's commit; one another program holds is said in use (false).
    bool MayProduce(const std::vector<int>& tables, qv::WorkCopies& holds);
    bool Generate(int table, const std::vector<std::string>& databases, bool floating, qv::TableWork& work);

    qv::EstimationRun run_;
    std::vector<std::string> databases_;
    // Runs `work` with the progress of the run.
    bool WithProgress(const std::function<bool(qv::Progress&)>& work);

    qv::Progress* progress_ = nullptr;
    std::function<void(std::string_view)> onLabel_;
    QLineEdit* FileName = nullptr;
    QLineEdit* Txtj = nullptr;
    QLineEdit* ZS = nullptr;
};

}  // namespace orvenda
