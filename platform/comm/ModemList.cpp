#include "platform/comm/ModemList.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/files/DriveTable.h"

namespace qv::comm {

namespace fs = std::filesystem;

std::vector<std::string> ListModems() {
    std::vector<std::string> modems;
    const fs::path listed = files::DriveTable::Instance().MachineRoot() / "modems.ini";
    std::ifstream ini(listed);
    std::string line;
    while (std::getline(ini, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#' || line[start] == ';') continue;
        modems.push_back(line.substr(start));
    }
    std::error_code ec;
    if (fs::exists(listed, ec)) return modems;  // the list holds, also when it is empty
    // Serial devices with hardware behind them.
    for (const auto& entry : fs::directory_iterator("/sys/class/tty", ec)) {
        const std::string name = entry.path().filename().string();
        if (!fs::exists(entry.path() / "device", ec)) continue;
        if (name.rfind("ttyS", 0) != 0 && name.rfind("ttyUSB", 0) != 0 && name.rfind("ttyACM", 0) != 0) continue;
        modems.push_back("/dev/" + name);
    }
    std::sort(modems.begin(), modems.end());
    return modems;
}

}  // namespace qv::comm
