#pragma once
// The period's empty databases built from a code library: each unit taken gets one record of
// the task's database layout with its code fields copied from the library and every value field
// zero. 匹配建库 takes the units whose main code begins with a typed text, 挑选建库 the marked
// ones, 按位建库 all units, one database per group of equal leading main-code characters (not
// necessarily neighbours). Every output is written whole under a work name and replaces its
// target only at the end.

#include <cstdint>
#include <span>
#include <string_view>

namespace qv {

class Progress;
class r_open;

inline constexpr int kBuildMatching = 1;  // 匹配建库
inline constexpr int kBuildChosen = 2;    // 挑选建库
inline constexpr int kBuildByDigits = 3;  // 按位建库

// Builds from the open library `library`. `typed` is the name (modes 1 and 2) or the digit
// count (mode 3) as typed, blanks removed; `marks` by record number - 1 (mode 2). Main codes and
// prefixes compare without regard to letter case and names are upper-cased; every name passes
// the outside-name check. 1 when the build ran (outputs that received no unit are not kept), 0
// after a message or a No, or when stopped (nothing kept).
int BuildEmptyDatabases(r_open& library, int mode, std::string_view typed, std::span<const std::uint8_t> marks,
                        Progress& progress);

}  // namespace qv
