#pragma once
// Holding a file a run checks and asks about before it replaces it (a load over a database, a
// result or library made again): held from the check to the run's commit, so that another
// program's save between the two is refused (said in use there), never lost under the run. A
// file a form showed before the run began (a table directory listed for the person to choose
// from) is held so too, and must still be as shown: another program's save between the show and
// the hold refuses the run, said, rather than going under it.

#include <string>
#include <string_view>

#include "core/helpers/ShownContent.h"
#include "core/helpers/ShownPart.h"

namespace qv {

class WorkCopies;

// A file a form showed, noted before the show read it, for a run that replaces, rewrites or
// removes it later.
struct ShownTarget {
    std::string path;  // its Windows path
    ShownContent content;
    // Set where the run's choice was made on part of it only (the rows a list shows): a change
    // elsewhere in the file goes under the run.
    ShownPart part;

    // Whether `winPath` names it (Windows paths: any case).
    bool Is(std::string_view winPath) const;
};

// Holds the file `winPath` in `holds` (WorkCopies::Keep) when it is there. Empty when it is held
// or not there; else what to say (GB2312): that another program holds it for writing
// (FileInUseText), or that its hold did not read (FileReadFaultText), naming it.
[[nodiscard]] std::string HoldToReplace(const std::string& winPath, WorkCopies& holds);

// The same, and where `shown` names `winPath`, finds it under that hold as shown (its part, where
// one is set): else what to say is that another program changed or removed it since the show
// ("(<path>)显示后已被其它程序改变,没有<notDone>", ShownContent::ChangedText, with the part's
// advice), or that it did not read.
[[nodiscard]] std::string HoldToReplace(const std::string& winPath, WorkCopies& holds, const ShownTarget* shown,
                                        std::string_view notDone);

}  // namespace qv
