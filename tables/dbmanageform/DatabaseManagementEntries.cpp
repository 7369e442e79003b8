/*
 * Hooks two modal tools into the shell's form entries; each call makes its own form, so neither
 * carries marks over.
 */
#include "core/shell/FormEntries.h"
#include "platform/ui/TForm.h"
#include "tables/dbmanageform/TDB_CJ.h"
#include "tables/dbmanageform/TDB_GL.h"

namespace orvenda {

void RegisterDatabaseManagement() {
    qv::orvenda::Forms().ManageDatabases = [] { qv::ui::NewForm<TDB_GL>()->ShowManager(); };
    qv::orvenda::Forms().ChangeIndicators = [] { qv::ui::NewForm<TDB_CJ>()->PrepareAndShow(); };
}

}  // namespace orvenda
