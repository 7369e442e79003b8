/*
 * Installs the callback that builds a new TDB_SJ form and opens the requested database in it
 * modally.
 */
#include "core/shell/FormEntries.h"
#include "platform/ui/TForm.h"
#include "tables/collect/TDB_SJ.h"

namespace orvenda {

void RegisterDataCollection() {
    qv::orvenda::Forms().CollectData = [](const std::string& database) {
        auto form = qv::ui::NewForm<TDB_SJ>();
        form->OpenDatabase(database);
    };
}

}  // namespace orvenda
