#pragma once
// The modems of this machine, by device path: the lines of modems.ini in the machine root
// (a path per line; empty lines and lines starting with '#' or ';' are passed over) when that
// file exists, else the serial devices the system reports.

#include <string>
#include <vector>

namespace qv::comm {

std::vector<std::string> ListModems();

}  // namespace qv::comm
