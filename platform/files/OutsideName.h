#pragma once
// The shared check for file names that come from outside the program (archive members, floppy
// control files, modem file headers, task records read from disk, typed names that become files).

#include <cstddef>
#include <string_view>

namespace qv::files {

// True for a bare 8.3 name of the characters the system itself writes: a base of 1 to 8 bytes
// and an optional extension of 1 to 3 bytes after one dot; ASCII letters, digits,
// $ % ' - _ @ ~ ` ! ( ) { } ^ # & and whole GB2312 double-byte characters. No drive, no
// separator, no "." or "..", no DOS device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9), no work
// file's name (WorkNames.h).
// `maxBase` widens the base for a name that carries a sender's mark in front of its 8.3 name (a
// file received over the modem: the two-letter transfer mark, a base of up to 10 bytes).
inline constexpr std::size_t kMaxNameBase = 8;
inline constexpr std::size_t kMaxMarkedNameBase = 10;
[[nodiscard]] bool IsSafeOutsideName(std::string_view gbName, std::size_t maxBase = kMaxNameBase);

}  // namespace qv::files
