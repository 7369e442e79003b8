#pragma once
// Holding a file a run checks and asks about before it replaces it (a load over a database, a
// result or library made again): held from the check to the run's commit, so that another
// program's save between the two is refused (said in use there), never lost under the run.

#include <string>

namespace qv {

class WorkCopies;

// Holds the file `winPath` in `holds` (WorkCopies::Keep) when it is there. Empty when it is held
// or not there; else what to say (GB2312): that another program holds it for writing
// (FileInUseText), or that its hold did not read (FileReadFaultText), naming it.
[[nodiscard]] std::string HoldToReplace(const std::string& winPath, WorkCopies& holds);

}  // namespace qv
