#pragma once
// The duplicate check of the code editor: a code library sorted on disk by main code without
// regard to letter case (the order libraries keep), then read once in blocks, each main code
// compared with the one before it without regard to case, so a01 and A01 are found as
// neighbours. No window code.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/database/MainCodes.h"

namespace qv {

class Progress;

struct DuplicateCheck {
    enum Result { None, Duplicate, Stopped, Failed, Unread };
    Result Outcome = None;
    std::int32_t Record = 0;  // the second of the two equal codes (Duplicate), the last looked at (Stopped; 0 in the sort)
    std::string Code;         // that record's main code (Duplicate)
};

// Checks the library `name` in `folder` (closed by the caller), whose main code is the text of
// `mainWidth` bytes at the record's start. With `sortFirst` the file is sorted in place first
// (replaced only when the sort wrote it whole). The progress starts before the sort, steps once
// per record and may stop the sort (the file then unchanged) or the pass. Unread: the file
// did not read; Failed: it is no library of that width, or the sort failed otherwise.
DuplicateCheck FindDuplicateMainCode(std::string_view name, std::string_view folder, int mainWidth, bool sortFirst,
                                     Progress& progress, std::string_view gbProgressText);

}  // namespace qv
