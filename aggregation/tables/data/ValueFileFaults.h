#pragma once
// What a reader of a fixed table's value file says when the file did not give its figures: a
// file that is not there holds no data yet, one that is there and did not open is never read as
// empty. One judgement for every road, so one damaged file is said alike wherever it is met.

#include <string>
#include <string_view>

#include "aggregation/tables/data/AggValueFile.h"
#include "core/store/r_open.h"

namespace qv {

class WorkCopies;

// A file that did not give its figures and how it is said: damaged ("(<file>)文件已损坏": its
// header refused or not of its records, cut short of them), held by another program
// ("<file>正被其它程序使用,没有写入!": files::RefusedAsHeld names it) or not read ("<file>读文件错!":
// a failing disk, a refused open; it may be sound). No file when Path is empty.
struct DataFileFault {
    std::string Path;
    bool Damaged = false;
    bool Held = false;
    bool empty() const { return Path.empty(); }
    // The message for it; nothing when there is no file.
    void Show() const;
};

// The fault of `file` whose Open gave `state` (not Open) for `path`: damaged or not read, the
// file named; no file when it is simply not there.
DataFileFault ValueFileFaultOf(const AggValueFile& file, AggValueFile::State state, std::string_view path);

// After `file`'s Open gave `state` (not Open) for `name` in `folder`: ValueFileFaultOf said;
// true then. False, nothing said, when the file is not there.
bool ShowValueFileFault(const AggValueFile& file, AggValueFile::State state, std::string_view folder, std::string_view name);

// A run that rewrites the value file `path` (Windows) holds it open through `hold` as its
// in-place writes opened it (kAccessUpdate: other programs' opens are refused) from before its
// first read to its commit: a figure written meanwhile would be lost under the run's copy. The
// fault when the file is there but does not open so (Held when another program holds it, or a
// refused open, a header that is not a record file's); none when it is held, or when there is
// no file (`hold` left closed).
DataFileFault HoldValueFile(std::string_view path, r_open& hold);

// `path` (Windows) held by `work` for a run that reads it now and commits over it later
// (WorkCopies::Keep): no fault when held or not there; else Held when another program holds it,
// or a file that did not read.
DataFileFault KeepForRun(WorkCopies& work, const std::string& path);

// The descriptor of the file `hold` holds, or -1 when it holds none.
inline int HeldDescriptor(const r_open& hold) { return hold.IsOpen() ? hold.Descriptor() : -1; }

}  // namespace qv
