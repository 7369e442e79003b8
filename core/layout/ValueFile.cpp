#include "core/layout/ValueFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::int64_t kCellBytes = 8;
constexpr std::int64_t kMaxRecordBytes = std::numeric_limits<std::uint16_t>::max();
// User integers carried into the rewritten file (2 and 3 are the shape).
constexpr int kCarriedUserInts[] = {1, 4, 5};

struct Shape {
    int rows = 0;
    int columns = 0;
    std::int32_t records = 0;
};

// Copies the cells that lie in both shapes from an old record into a new one (zeroed). Old
// cells beyond the old record's bytes are taken as zero.
void CopyCells(int kind, const Shape& from, const std::vector<std::uint8_t>& old, const Shape& to,
               std::vector<std::uint8_t>& out) {
    const int rows = kind == kValueFileAggregation ? std::min(from.rows, to.rows) : 1;
    const int columns = std::min(from.columns, to.columns);
    for (int r = 0; r < rows; ++r) {
        const std::size_t source = static_cast<std::size_t>(r) * static_cast<std::size_t>(from.columns) * kCellBytes;
        const std::size_t target = static_cast<std::size_t>(r) * static_cast<std::size_t>(to.columns) * kCellBytes;
        const std::size_t bytes = static_cast<std::size_t>(columns) * kCellBytes;
        if (source < old.size()) {
            std::memcpy(out.data() + target, old.data() + source, std::min(bytes, old.size() - source));
        }
    }
}

// False when a write failed, or (`unread` set) when a record of the old file did not read.
bool WriteFitted(int kind, r_open& old, const Shape& from, const Shape& to, int recordLength, const std::string& target,
                 bool& unread) {
    files::ReplaceFile replace(target);
    r_open out(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, recordLength, "");
    if (!out.IsOpen()) {
        return false;
    }
    if (old.IsOpen()) {
        std::string title;
        if (old.GetTitle(title)) out.SetTitle(title);
        for (int n : kCarriedUserInts) {
            out.SetUserInt(n, old.GetUserInt(n));
        }
    }
    std::vector<std::uint8_t> oldRecord(old.IsOpen() ? old.RecordLength() : 0);
    std::vector<std::uint8_t> record(static_cast<std::size_t>(recordLength));
    for (std::int32_t n = 1; n <= to.records; ++n) {
        std::fill(record.begin(), record.end(), 0);
        if (n <= from.records) {
            if (old.ReadRecord(n, oldRecord.data()) != static_cast<int>(oldRecord.size())) {
                unread = true;
                return false;
            }
            CopyCells(kind, from, oldRecord, to, record);
        }
        if (out.WriteRecord(n, record.data()) != recordLength) {
            return false;
        }
    }
    if (out.SetUserInt(kValueRowsUserInt, to.rows) == 0 || out.SetUserInt(kValueColumnsUserInt, to.columns) == 0 ||
        out.Close() != 0) {
        return false;
    }
    old.Close();
    return replace.Commit();
}

}  // namespace

int FitValueFile(int kind, int rows, int columns, int recordCount, std::string_view name, std::string_view folder) {
    if (columns <= 0) {
        ShowCodedMessage(kMsgNoHorizontalHeader, kMessageError);
        return 0;
    }
    if (rows <= 0) {
        ShowCodedMessage(kMsgNoVerticalHeader, kMessageError);
        return 0;
    }
    const std::int64_t cells = kind == kValueFileAggregation ? std::int64_t{rows} * columns : columns;
    if (cells * kCellBytes > kMaxRecordBytes) {
        ShowCodedMessage(kMsgNoMemory, kMessageError);
        return 0;
    }
    const int recordLength = static_cast<int>(cells * kCellBytes);
    const Shape wanted{rows, columns, kind == kValueFileAggregation ? std::max(recordCount, 0) : rows};
    const std::string target = files::JoinWindowsPath(folder, name);

    r_open old;
    const int openedForUpdate = old.Open(name, folder, kAccessUpdate);
    if (!old.IsOpen() && files::FileExists(target)) {
        // There but not to be written: nothing is replaced. A file whose header the store refuses,
        // or one cut short of the records its header counts, is damaged, not a write that failed.
        r_open probe;
        const int opened = probe.Open(name, folder, kAccessRead);
        const bool refused = openedForUpdate == -EACCES || openedForUpdate == -EPERM || openedForUpdate == -EROFS;
        if (opened == 0 || (opened > 0 && !probe.HoldsItsRecords())) {
            ShowFileStructureFault(target);
        } else if (opened < 0 || (openedForUpdate < 0 && !refused)) {
            // Not to be read at all (refused to this user, a failing disk): nothing was to be
            // written yet, and the file may be sound.
            ShowFileReadFault(target);
        } else {
            ShowCodedMessage(kMsgNone, kMessageError, "%s", (target + Gb("写文件错!")).c_str());
        }
        return 0;
    }
    Shape stored;
    if (old.IsOpen() && old.RecordCount() > 0 && old.GetUserInt(kValueRowsUserInt) > 0 &&
        old.GetUserInt(kValueColumnsUserInt) > 0) {
        stored = {old.GetUserInt(kValueRowsUserInt), old.GetUserInt(kValueColumnsUserInt), old.RecordCount()};
    }
    if (stored.rows == wanted.rows && stored.columns == wanted.columns && stored.records == wanted.records &&
        old.RecordLength() == recordLength) {
        return 1;
    }
    bool unread = false;
    if (!WriteFitted(kind, old, stored, wanted, recordLength, target, unread)) {
        if (unread) {
            ShowFileReadFault(target);
            return 0;
        }
        ShowCodedMessage(kMsgNone, kMessageError, "%s", (target + Gb("写文件错!")).c_str());
        return 0;
    }
    return 1;
}

}  // namespace qv
