#pragma once
// "产生统计结果": asks for the result name, the condition and a comment, then adds up every value
// field of the chosen databases over the units that meet the condition into JSTJ\<name>.TJB.
// The work is done by analysis/statistics.

#include <string>
#include <vector>

#include "tables/retrievalform/RetrievalSettingsForm.h"

namespace qv {
class Progress;
}

namespace orvenda {

class TTJB_CS : public RetrievalSettingsForm {
public:
    explicit TTJB_CS(QWidget* parent = nullptr);
    ~TTJB_CS() override;

    // Shows the dialog for the databases (names in the current task's DATA) and, when it was
    // confirmed, produces the result.
    void ProduceStatisticsResult(const std::vector<std::string>& databases);

    // The progress of the run (a TSTEP of its own when none is given).
    void SetProgress(qv::Progress* progress) { progress_ = progress; }

    // Checks the typed name, compiles the condition and fixes the result name; false after a
    // message (the dialog stays open).
    bool CheckSettings();

    const qv::ConditionRecord& Settings() const { return settings_; }

protected:
    void TakeControls() override;
    void ShowSettings() override;
    bool Accept() override { return CheckSettings(); }

private:
    void Produce();

    std::vector<std::string> databases_;
    qv::Progress* progress_ = nullptr;
    QLineEdit* FileName = nullptr;
    QLineEdit* Txtj = nullptr;
    QLineEdit* ZS = nullptr;
};

}  // namespace orvenda
