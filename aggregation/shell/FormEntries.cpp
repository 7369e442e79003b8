/*
 * Hands out one lazily built table that all callers share.
 */
#include "aggregation/shell/FormEntries.h"

namespace qv::sumbrant {

FormEntries& Forms() {
    static FormEntries entries;
    return entries;
}

}  // namespace qv::sumbrant
