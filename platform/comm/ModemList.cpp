/*
 * Takes the modem list from modems.ini if it exists and looks through /sys/class/tty only when the
 * file is missing. An existing file without entries gives an empty list, which differs from
 * nullopt.
 */
#include "platform/comm/ModemList.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/files/DriveTable.h"
#include "platform/files/WholeFile.h"

namespace qv::comm {

namespace fs = std::filesystem;

fs::path ModemListPath() { return files::DriveTable::Instance().MachineRoot() / "modems.ini"; }

std::optional<std::vector<std::string>> ListModems() {
    std::vector<std::string> modems;
    std::string bytes;
    const int read = files::ReadWholeHostFile(ModemListPath(), bytes);
    if (read == 0) {
        // The list holds, also when it is empty.
        for (std::size_t at = 0; at < bytes.size();) {
            // Without a final newline find gives npos, and the minimum turns that into the end of
            // the text.
            const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
            std::string line = bytes.substr(at, end - at);
            at = end + 1;
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
            const std::size_t start = line.find_first_not_of(" \t");
            if (start == std::string::npos || line[start] == '#' || line[start] == ';') continue;
            modems.push_back(line.substr(start));
        }
        return modems;
    }
    // Any other error must not lead to the scan, which could offer modems the file leaves out.
    if (read != -ENOENT) return std::nullopt;
    // Serial devices with hardware behind them.
    std::error_code ec;
    // If the folder cannot be opened, ec is set, the loop has no entries and the list is empty.
    for (const auto& entry : fs::directory_iterator("/sys/class/tty", ec)) {
        const std::string name = entry.path().filename().string();
        if (!fs::exists(entry.path() / "device", ec)) continue;
        if (name.rfind("ttyS", 0) != 0 && name.rfind("ttyUSB", 0) != 0 && name.rfind("ttyACM", 0) != 0) continue;
        modems.push_back("/dev/" + name);
    }
    // Directory order is unspecified; sorting keeps the list stable.
    std::sort(modems.begin(), modems.end());
    return modems;
}

}  // namespace qv::comm
