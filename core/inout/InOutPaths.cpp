#include "core/inout/InOutPaths.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

namespace {

std::string Target() { return files::JoinWindowsPath(Context().InstallRoot, kInOutPathFile); }

}  // namespace

std::optional<std::vector<std::string>> ReadInOutPaths() { return ReadInOutPathsSayingWhy().Paths; }

InOutPathsRead ReadInOutPathsSayingWhy() {
    InOutPathsRead read;
    const auto fail = [&](bool damaged) {
        read.Damaged = damaged;
        read.Fault = damaged ? FileDamagedText(Target()) : FileReadFaultText(Target());
        return read;
    };
    std::vector<std::string> paths;
    // One look-up: only a file that is surely not there is no list; one that could not be
    // looked up may be there, and is said as not read.
    const files::PathLookup found = files::LookUpPath(Target());
    if (found.Missing()) {
        read.Paths = std::move(paths);
        return read;
    }
    if (found.Failed()) return fail(false);
    r_open file;
    if (const int opened = file.Open(kInOutPathFile, Context().InstallRoot, kAccessRead); opened <= 0) {
        return fail(opened == 0);
    }
    // A file cut short of the records its header counts is damaged, however many of them are
    // read; so is one with a record marked absent, as no writer leaves one.
    if (file.RecordLength() != kInOutPathLength || !file.HoldsItsRecords()) return fail(true);
    const int count = std::min<int>(file.RecordCount(), kMaxInOutPaths);
    std::array<char, kInOutPathLength> record{};
    for (int n = 1; n <= count; ++n) {
        if (file.ReadRecord(n, record.data()) != kInOutPathLength) return fail(file.MarkedAbsent(n));
        paths.emplace_back(record.data(), strnlen(record.data(), record.size() - 1));
    }
    read.Paths = std::move(paths);
    return read;
}

bool WriteInOutPaths(const std::vector<std::string>& paths) {
    const std::string target = Target();
    if (paths.empty()) {
        return files::RemoveFile(target);
    }
    if (paths.size() > static_cast<std::size_t>(kMaxInOutPaths)) return false;
    files::ReplaceFile replace(target);
    {
        r_open file(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, kInOutPathLength, "");
        if (!file.IsOpen()) return false;
        std::int32_t n = 0;
        for (const std::string& path : paths) {
            std::array<char, kInOutPathLength> record{};
            if (path.size() >= record.size()) return false;
            std::memcpy(record.data(), path.data(), path.size());
            if (file.WriteRecord(++n, record.data()) != kInOutPathLength) return false;
        }
        if (file.Close() != 0) return false;
    }
    return replace.Commit();
}

}  // namespace qv
