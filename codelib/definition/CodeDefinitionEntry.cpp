/*
 * Registers an opener under Forms().DefineCodes that creates a new TFHB_DMDY form and executes it.
 */
#include "codelib/definition/TFHB_DMDY.h"
#include "core/shell/FormEntries.h"
#include "platform/ui/TForm.h"

namespace orvenda {

void RegisterCodeDefinition() {
    qv::orvenda::Forms().DefineCodes = [] {
        auto form = qv::ui::NewForm<TFHB_DMDY>();
        form->Execute();
    };
}

}  // namespace orvenda
