#pragma once
// The copy of one disk's files, in place of the shell's copy with its progress window: each
// file through the checked copy (a target is whole or as it was), flushed, one progress step
// a file; the progress window's stop ends the copy after the file in hand.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exchange/floppy/FloppyVolumeSet.h"

namespace qv {

class Progress;

struct TransferItem {
    std::string Source;   // Windows path of the file
    std::string Name;     // its name in the target folder
    bool Append = false;  // added at the end of the target instead of replacing it
    // A part of the source only: `Length` bytes from `Offset` (clipped at its end); -1 the whole.
    std::int64_t Offset = -1;
    std::int64_t Length = 0;
    // The file's bytes themselves, in place of a source (a control file made for the copy).
    std::optional<std::string> Content = std::nullopt;
};

struct TransferResult {
    FloppyOutcome Outcome = FloppyOutcome::Done;  // Done, CopyFailed or Stopped
    std::string FailedName;                       // the item that failed
    std::string FailedSource;                     // its source, when it was copied from one
    bool SourceUnread = false;                    // its source did not open or read (else the copy did not write)
};

// With `wholeOrNone`, the items go in place as one commit: a copy that fails, or a process ended
// part way, leaves none of them in the folder (a floppy of a set without its control file is no
// set, only files in the way); else those copied whole before it stay, as each would have alone.
TransferResult CopyToFolder(const std::vector<TransferItem>& items, const std::string& targetFolder, Progress& progress,
                            bool wholeOrNone = false);

}  // namespace qv
