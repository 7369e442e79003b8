/*
 * Sets the EditFixed hook so that calling it opens a new TCSBBJ on the given table and result.
 */
#include "analysis/estimationedit/TCSBBJ.h"
#include "analysis/estimationmanager/EstimationEditors.h"
#include "platform/ui/TForm.h"

namespace orvenda {

void RegisterFixedEstimationEditor() {
    EstimationEditors().EditFixed = [](int kind, int table, const std::string& resultName) {
        qv::ui::NewForm<TCSBBJ>()->EditTable(kind, table, resultName);
    };
}

}  // namespace orvenda
