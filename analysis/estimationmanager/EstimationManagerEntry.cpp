/*
 * Installs a callback that makes a new manager form on each call and shows its table list.
 */
#include "analysis/estimationmanager/TCSBGL.h"
#include "core/shell/FormEntries.h"
#include "platform/ui/TForm.h"

namespace orvenda {

void RegisterEstimationManager() {
    qv::orvenda::Forms().EstimationTables = [] { qv::ui::NewForm<TCSBGL>()->ShowTableList(); };
}

}  // namespace orvenda
