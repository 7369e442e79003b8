#pragma once
// The names of the layer's work files: a file written beside its target before it is put in
// place ("~QVAB12C.$$$" and a suffix that tells its target, such as ".043"), the old file's
// second name while a commit runs (the same, ending in "K"), a work folder of the same name
// (members of a load on their way), and the floppy load's joined work file ("~JOIN.$$$" and its
// extension). Such a file is never data: listings leave it out, and one a process left behind
// when it ended is removed (CommitRecovery.h).

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::files {

// "~QV" and five letters or digits, then ".$$$": a fresh work file name, not yet taken in
// `folder` when one is given (a clash among 36^5 names is drawn again).
[[nodiscard]] std::string RandomWorkName(const std::filesystem::path& folder = {});

// A work name of this process's own, the same at each call and never another live process's
// (drawn from the process id): for a place of its own that no other program writes into, swept
// as any work left behind once the process ended.
[[nodiscard]] std::string ProcessWorkName();

// A work file's name (the host name or its GB2312 form: the work names are ASCII), in any case.
[[nodiscard]] bool IsWorkFileName(std::string_view name);

// A print's copy of the shown table, written before the print and removed after it: a work name,
// so that one a failing disk leaves behind is never data and goes at the next touch of its
// folder; always the same, so that a message names it as the same file every time.
inline constexpr std::string_view kPrintCopyName = "~QVPRINT.$$$";

}  // namespace qv::files
