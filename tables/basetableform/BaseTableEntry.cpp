/*
 * Puts a callback into the shell's EditBaseTable entry; each call makes a new form and passes it
 * the caller's record by reference.
 */
#include "core/shell/FormEntries.h"
#include "platform/ui/TForm.h"
#include "tables/basetableform/TFHBDY.h"

namespace orvenda {

void RegisterBaseTableDefinition() {
    qv::orvenda::Forms().EditBaseTable = [](int table, qv::TableParamRecord& record) {
        auto form = qv::ui::NewForm<TFHBDY>();
        form->EditTable(table, record);
    };
}

}  // namespace orvenda
