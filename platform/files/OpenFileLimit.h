#pragma once
// How many files a process may hold open at once. A commit that removes or moves a folder holds
// every file below it open until it ends, so each program starts with the most the system allows;
// where even that does not suffice, the refusal is said as what it is, never as a read that
// failed.

namespace qv::files {

// Raises this process's limit of open files (its soft limit) to its hard limit. Returns the limit
// now in force, or -1 when it could not be read.
long RaiseOpenFileLimit();

// Whether `error` (a -errno) says the process or the system may open no more files.
[[nodiscard]] bool OpenFileLimitReached(int error);

}  // namespace qv::files
