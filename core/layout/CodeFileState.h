#pragma once
// How a definition file of the code library was found when read.

namespace qv {

enum class [[nodiscard]] CodeFileState {
    Missing,  // no such file: an empty list
    Read,     // every record passed its checks
    Refused,  // wrong record length, too many records, or a record that fails its checks
};

}  // namespace qv
