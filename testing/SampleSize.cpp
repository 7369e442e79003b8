#include "testing/SampleSize.h"

#include <cstdlib>

namespace qv::test {

// Unset, empty or starting with 0, the variable leaves the choice to the build; "1" gives `deep`.
int SampleSize(const SampleSizes& sizes) {
    const char* deep = std::getenv("QV_DEEP_TESTS");
    if (deep != nullptr && *deep != '\0' && *deep != '0') return sizes.deep;
#if defined(__SANITIZE_ADDRESS__)
    return sizes.sanitized;
#else
    return sizes.everyday;
#endif
}

}  // namespace qv::test
