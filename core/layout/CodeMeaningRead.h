#pragma once
// A code field's meaning list, PARA\DMJG.nnn, read whole and judged once for every reader: the
// look-up of a code's meaning and the list's own page and editor refuse the same lists. A sound
// list holds at most kMaxCodeMeanings records of kCodeMeaningLength bytes, none marked absent,
// each code and meaning ending in its zero, the codes rising without regard to case with no two
// equal (the look-up halves it).

#include "core/layout/RecordFileIo.h"

namespace qv {

inline constexpr int kMaxCodeMeanings = 10000;

struct CodeMeaningRead {
    // Missing: no list (an empty one). Read: sound, its records in File. Refused: there and not
    // to be used, Damaged telling damage from a read (or an open) that failed.
    RecordFileRead File;
    int BadRecord = 0;  // the first unsound record (from 1); 0 when none or the file as a whole
};

// Field k's list in the current task's PARA folder (read-only), judged.
[[nodiscard]] CodeMeaningRead ReadCodeMeanings(int k);

}  // namespace qv
