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
#include "platform/files/FileCommit.h"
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

// True when a byte of [at, at + n) of `bytes` (clipped to it) is not zero: a figure stood there.
bool HoldsFigures(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t n) {
    if (at >= bytes.size()) return false;
    const auto first = bytes.begin() + static_cast<std::ptrdiff_t>(at);
    const auto last = bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), at + n));
    return std::any_of(first, last, [](std::uint8_t b) { return b != 0; });
}

// Whether an old record holds a figure in a cell that the new shape has no room for.
bool DropsCells(int kind, const Shape& from, const std::vector<std::uint8_t>& old, const Shape& to) {
    const int rows = kind == kValueFileAggregation ? from.rows : 1;
    const std::size_t rowBytes = static_cast<std::size_t>(from.columns) * kCellBytes;
    const std::size_t kept = static_cast<std::size_t>(std::min(from.columns, to.columns)) * kCellBytes;
    for (int r = 0; r < rows; ++r) {
        const std::size_t start = static_cast<std::size_t>(r) * rowBytes;
        const bool rowGoes = kind == kValueFileAggregation && r >= to.rows;
        if (HoldsFigures(old, rowGoes ? start : start + kept, rowGoes ? rowBytes : rowBytes - kept)) return true;
    }
    return false;
}

bool AskToDropFigures(const std::string& target) {
    return ShowCodedMessage(kMsgNone, kMessageYesNo, "%s",
                            ("(" + target + ")" + Gb("中有表格以外的数据,调整后将丢失,继续吗?")).c_str()) == kAnswerYes;
}

enum class Fitted { Written, WriteFailed, Unread, Declined };

// Writes the fitted file beside the target and replaces it. A record of the old file that did
// not read is Unread; figures the new shape drops are asked about before the target is replaced.
Fitted WriteFitted(int kind, r_open& old, const Shape& from, const Shape& to, int recordLength, const std::string& target,
                   const std::string& shown) {
    files::ReplaceFile replace(target);
    r_open out(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, recordLength, "");
    if (!out.IsOpen()) {
        return Fitted::WriteFailed;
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
    bool drops = false;
    for (std::int32_t n = 1; n <= std::max(to.records, from.records); ++n) {
        std::fill(record.begin(), record.end(), 0);
        if (n <= from.records) {
            if (old.ReadRecord(n, oldRecord.data()) != static_cast<int>(oldRecord.size())) {
                return Fitted::Unread;
            }
            if (n > to.records) {
                // Records past the new count are only looked at for figures.
                drops = drops || HoldsFigures(oldRecord, 0, oldRecord.size());
                continue;
            }
            drops = drops || DropsCells(kind, from, oldRecord, to);
            CopyCells(kind, from, oldRecord, to, record);
        }
        if (out.WriteRecord(n, record.data()) != recordLength) {
            return Fitted::WriteFailed;
        }
    }
    if (out.SetUserInt(kValueRowsUserInt, to.rows) == 0 || out.SetUserInt(kValueColumnsUserInt, to.columns) == 0 ||
        out.Close() != 0) {
        return Fitted::WriteFailed;
    }
    if (drops && !AskToDropFigures(shown)) {
        return Fitted::Declined;
    }
    old.Close();
    return replace.Commit() ? Fitted::Written : Fitted::WriteFailed;
}

}  // namespace

ValueFileShape JudgeValueFileHeader(int kind, const r_open& file) {
    ValueFileShape shape;
    if (!file.IsOpen() || file.IsFlagged()) return shape;
    const std::int64_t rows = file.GetUserInt(kValueRowsUserInt);
    const std::int64_t columns = file.GetUserInt(kValueColumnsUserInt);
    if (rows == 0 && columns == 0 && file.RecordCount() == 0) {
        shape.Is = ValueFileShape::State::Empty;
        return shape;
    }
    // Bounded first: user integers as large as a damaged header makes them would overflow the
    // product.
    const std::int64_t cellsInARecord = file.RecordLength() / kCellBytes;
    if (rows < 1 || columns < 1 || columns > cellsInARecord || rows > std::numeric_limits<int>::max() ||
        (kind == kValueFileAggregation && rows > cellsInARecord)) {
        return shape;
    }
    const std::int64_t cells = kind == kValueFileAggregation ? rows * columns : columns;
    if (cells * kCellBytes != file.RecordLength()) return shape;
    shape.Is = ValueFileShape::State::Shaped;
    shape.Rows = static_cast<int>(rows);
    shape.Columns = static_cast<int>(columns);
    return shape;
}

int FitValueFile(int kind, int rows, int columns, int recordCount, std::string_view name, std::string_view folder,
                 std::string_view shownAs) {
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
    const std::string shown = shownAs.empty() ? target : std::string(shownAs);

    r_open old;
    const int openedForUpdate = old.Open(name, folder, kAccessUpdate);
    // Asked now: the probe's open below, going through, would clear the refusal.
    const bool held = openedForUpdate == -EACCES && files::RefusedAsHeld(target);
    if (!old.IsOpen() && files::FileExists(target)) {
        // There but not to be written: nothing is replaced. A file whose header the store refuses,
        // or one cut short of the records its header counts, is damaged, not a write that failed.
        r_open probe;
        const int opened = probe.Open(name, folder, kAccessRead);
        const bool refused = openedForUpdate == -EACCES || openedForUpdate == -EPERM || openedForUpdate == -EROFS;
        if (opened == 0 || (opened > 0 && !probe.HoldsItsRecords())) {
            ShowFileStructureFault(shown);
        } else if (opened < 0 || (openedForUpdate < 0 && !refused)) {
            // Not to be read at all (refused to this user, a failing disk): nothing was to be
            // written yet, and the file may be sound.
            ShowFileReadFault(shown);
        } else if (held) {
            // Another program's save or delete holds it in its commit: sound, and to be fitted
            // once that is over.
            ShowFileInUseAtOpen(shown);
        } else {
            ShowCodedMessage(kMsgNone, kMessageError, "%s", (shown + Gb("写文件错!")).c_str());
        }
        return 0;
    }
    Shape stored;
    if (old.IsOpen()) {
        const ValueFileShape judged = JudgeValueFileHeader(kind, old);
        if (judged.Is == ValueFileShape::State::Damaged) {
            // Its records cannot be placed: rewriting it would put zeros over the figures.
            ShowFileStructureFault(shown);
            return 0;
        }
        if (judged.Is == ValueFileShape::State::Shaped) {
            stored = {judged.Rows, judged.Columns, old.RecordCount()};
        }
    }
    if (stored.rows == wanted.rows && stored.columns == wanted.columns && stored.records == wanted.records &&
        old.RecordLength() == recordLength) {
        return 1;
    }
    switch (WriteFitted(kind, old, stored, wanted, recordLength, target, shown)) {
        case Fitted::Written: return 1;
        case Fitted::Declined: return 0;
        case Fitted::Unread: ShowFileReadFault(shown); return 0;
        case Fitted::WriteFailed: break;
    }
    if (files::RefusedAsHeld(target)) {
        ShowFileInUseAtOpen(shown);
        return 0;
    }
    ShowCodedMessage(kMsgNone, kMessageError, "%s", (shown + Gb("写文件错!")).c_str());
    return 0;
}

}  // namespace qv
