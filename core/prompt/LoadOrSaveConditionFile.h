#pragma once
// Keeps a condition set under a short name: asks for the name in the shared prompt and reads or
// writes <name>.TJK, a one-record file in the install root's TEMP folder, or on the floppy in A:
// or B: when the name starts with that drive ("A:Q1").

#include "core/conditions/ConditionRecord.h"

namespace qv {

// Asks for the name ("读临时文件" when loading, "写临时文件" when saving) and reads record 1 of
// the file into `record`, or writes `record` as the file's only record. Returns 1 when done; 0
// when the person cancelled, the name was refused ("指定错": another drive, a path, or a name
// that cannot be a file), the file is missing or cannot be written (nothing said), or the file
// is not a condition file (said). `record` is changed only by a successful load.
int LoadOrSaveConditionFile(ConditionRecord& record, bool load);

}  // namespace qv
