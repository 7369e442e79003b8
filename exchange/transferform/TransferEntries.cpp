/*
 * Hands the main window's form table three callbacks; each makes a new form on every call and
 * ignores the returned number, and MoveFiles passes its mode on to the form.
 */
#include "exchange/transferform/TransferEntries.h"

#include "core/shell/FormEntries.h"
#include "exchange/transferform/TJCCSZX.h"
#include "exchange/transferform/TSJKZX.h"
#include "exchange/transferform/TXRWZR.h"
#include "platform/ui/TForm.h"

namespace orvenda {

void RegisterTransferForms() {
    qv::orvenda::Forms().InstallNewTask = [] { qv::ui::NewForm<TXRWZR>()->PrepareAndShow(); };
    qv::orvenda::Forms().MoveBaseParameters = [] { qv::ui::NewForm<TJCCSZX>()->PrepareAndShow(); };
    qv::orvenda::Forms().MoveFiles = [](int mode) { qv::ui::NewForm<TSJKZX>()->SetModeAndShow(mode); };
}

}  // namespace orvenda
