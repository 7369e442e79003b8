#pragma once
// A save into a file its caller holds (HoldForRun, taken before the read that showed it), made
// through whatever writer: while one stands on this thread, each ReplaceFile of that file takes
// the hold as its own (ReplaceFile::HoldsTarget), so that its commit puts the new file in place
// under the hold and carries the hold over to it, leaving no moment in which another program
// could open the file to write. A removal of that file by CommitWorkFiles goes under it too.

#include <string>
#include <string_view>

namespace qv::files {

class SaveUnderHold {
public:
    // `fd`: the caller's hold of `winPath`; one below 0 stands for nothing.
    SaveUnderHold(std::string_view winPath, int fd);
    ~SaveUnderHold();
    SaveUnderHold(const SaveUnderHold&) = delete;
    SaveUnderHold& operator=(const SaveUnderHold&) = delete;

    // The hold of `winPath` (matched case-blind, '/' as '\\') of a save standing on this thread; -1 when none.
    [[nodiscard]] static int HoldOf(std::string_view winPath);

private:
    std::string path_;  // as matched: upper-cased, backslashes
    int fd_;
    const SaveUnderHold* outer_;
};

}  // namespace qv::files
