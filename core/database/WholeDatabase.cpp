#include "core/database/WholeDatabase.h"

#include "core/store/r_open.h"

namespace qv {

int OpenWholeDatabase(r_open& database, std::string_view name, std::string_view folder, int access) {
    const int opened = database.Open(name, folder, access);
    if (opened <= 0 || database.HoldsItsRecords()) return opened;
    // Nothing was changed by the open: closing writes nothing.
    (void)database.Close();
    return 0;
}

}  // namespace qv
