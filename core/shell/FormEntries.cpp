/*
 * Holds the process's single table of form entries, built on the first call to Forms and shared by
 * every caller.
 */
#include "core/shell/FormEntries.h"

namespace qv::orvenda {

FormEntries& Forms() {
    static FormEntries entries;
    return entries;
}

}  // namespace qv::orvenda
