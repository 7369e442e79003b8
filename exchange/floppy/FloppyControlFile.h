#pragma once
// The control file of one disk of a floppy set (text, CR LF lines):
//   disk 1 only, the header from the task's record:
//     1  the task name (at most 30 bytes)
//     2  the task folder identifier (1 to 8 letters and digits)
//     3  the period kind letter Y, J or N; parameter sets add "/" and the transfer mark ("Y/XY")
//     4  the year, four digits
//   then one line per file on the disk (a bare 8.3 name), and one status line: "0" the set
//   ends, "1" the next disk begins with a whole file, "2" the file named last goes on at the
//   start of the next disk.
// Readers elsewhere keep 39 characters of a line and take the rest for the next line, so a
// longer line is damage, never a name; so is a name that could leave the disk's root.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskRecord.h"
#include "exchange/floppy/FloppyVolumeSet.h"

namespace qv {

// The longest line a reader takes whole.
inline constexpr std::size_t kControlLineMaximum = 39;
// A control file is a few names; anything larger is not one.
inline constexpr std::size_t kControlFileMaximumBytes = 64 * 1024;

struct FloppyControlFile {
    std::optional<TaskRecord> Header;  // disk 1: name, folder id, period kind, mark, year
    std::vector<std::string> Files;    // GB2312 names in the disk's root
    char Status = 0;                   // kDiskLast, kDiskContinues or kDiskCut

    // The file's text: the header when there is one (line 3 with the mark when `withMark`),
    // the names and the status, each line ending in CR LF.
    std::string Text(bool withMark) const;

    // Reads a control file's bytes; the header is read when `firstDisk`. nullopt when a line is
    // too long, the header is not a task's (name over 30 bytes, a folder id that is not 1 to 8
    // letters and digits, another period letter, a mark that is not two letters, a year that
    // is not four digits), a name fails the outside-name check or appears twice, the status
    // line is missing, or anything follows it.
    static std::optional<FloppyControlFile> Parse(std::string_view bytes, bool firstDisk);
};

// Reads the control file at `winPath`; nullopt when it cannot be read or fails Parse.
// `unreadable` (when given) tells a file that would not open or read from one that read but is
// not a control file.
std::optional<FloppyControlFile> ReadControlFile(std::string_view winPath, bool firstDisk, bool* unreadable = nullptr);

}  // namespace qv
