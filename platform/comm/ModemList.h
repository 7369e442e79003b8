#pragma once
// The modems of this machine, by device path: the lines of modems.ini in the machine root
// (a path per line; empty lines and lines starting with '#' or ';' are passed over) when that
// file exists, else the serial devices the system reports.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qv::comm {

// nullopt when modems.ini is there but did not read: which modems it lists is not known.
[[nodiscard]] std::optional<std::vector<std::string>> ListModems();

// modems.ini in the machine root, for saying that it did not read.
std::filesystem::path ModemListPath();

}  // namespace qv::comm
