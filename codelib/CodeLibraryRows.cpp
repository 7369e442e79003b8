/*
 * Moves rows between an open library and a clip file, and closes the gap left by removed rows.
 * Copying turns records into text rows through CodeClipRow and pasting turns them back through
 * CodeRecordFromClipRow, so both need matching positions and widths. Nothing is kept between
 * calls; the caller passes the open file each time.
 */
#include "codelib/CodeLibraryRows.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "codelib/CodeLibraryLayout.h"
#include "core/clipfiles/ParaClipFile.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

namespace {

// The clip file's header: kind and column, both 1 for the code editor.
constexpr std::int32_t kClipKind = 1;
constexpr std::int32_t kClipColumn = 1;
constexpr int kMoveBytes = 256 * 1024;

}  // namespace

bool RemoveRecords(r_open& file, std::int32_t first, std::int32_t last) {
    const std::int32_t count = file.RecordCount();
    first = std::max(first, 1);
    last = std::min(last, count);
    if (first > last) return true;
    const int length = file.RecordLength();
    // At least one record goes in each block, even when a record is longer than the buffer size; a
    // length of 100 gives 262144 / 100 = 2621 records.
    const std::int32_t block = std::max(1, kMoveBytes / std::max(length, 1));
    std::vector<std::uint8_t> buffer(static_cast<std::size_t>(block) * static_cast<std::size_t>(length));
    const std::int32_t gap = last - first + 1;
    // Blocks must go upwards, since each lands below where it was read and overwrites only records
    // already moved or removed. With 10 records and 3..5 removed, 6..10 move to 3..7 and the file
    // is cut to 7.
    for (std::int32_t from = last + 1; from <= count; from += block) {
        const std::int32_t k = std::min(block, count - from + 1);
        if (file.ReadRecords(from, buffer.data(), k) != k) return false;
        if (file.WriteRecords(from - gap, buffer.data(), k) != k) return false;
    }
    return file.Truncate(count - gap) == 1;
}

ClipCopy CopyRecordsToClip(r_open& file, std::int32_t first, std::int32_t last, std::span<const int> positions,
                           std::span<const int> widths, std::string_view winPath) {
    ClipCopy result;
    std::vector<std::string> rows;
    std::vector<std::uint8_t> record(file.RecordLength());
    first = std::max(first, 1);
    last = std::min(last, file.RecordCount());
    for (std::int32_t n = first; n <= last; ++n) {
        // A failed read returns with RefusedRecord still 0, which tells it apart from a refused
        // row.
        if (file.ReadRecord(n, record.data()) != file.RecordLength()) return result;
        ClipRowRefusal refusal = ClipRowRefusal::None;
        std::optional<std::string> row = CodeClipRow(record.data(), positions, widths, refusal);
        if (!row) {
            result.RefusedRecord = n;
            result.RefusedForSeparator = refusal == ClipRowRefusal::Separator;
            return result;
        }
        rows.push_back(std::move(*row));
    }
    // Written only after every row has converted, so an early return leaves the previous clip
    // alone.
    result.Written = files::WriteFileReplacing(winPath, EncodeParaClip(kClipKind, kClipColumn, rows));
    return result;
}

std::int32_t PasteClipRecords(r_open& file, std::int32_t at, std::int32_t count, std::span<const int> positions,
                              std::span<const int> widths, std::string_view winPath) {
    ParaClipReader reader;
    const bool opened = reader.Open(std::string(winPath));
    std::vector<std::string> rows;
    std::string text;
    while (opened && reader.Next(text)) rows.push_back(text);
    // A clip file there (or perhaps there) that did not open or read is no empty clip.
    if (reader.Unread() || (!opened && !files::LookUpPath(winPath).Missing())) {
        ShowFileReadFault(winPath);
        return 0;
    }
    if (opened && reader.Damaged()) {
        ShowFileStructureFault(winPath);
        return 0;
    }
    const auto k = static_cast<std::int32_t>(rows.size());
    if (k == 0) return 0;
    // At count + 1 no room is made, and the writes below extend the file. A result of -1 can
    // follow partial changes, while 0 means the file was not touched.
    if (at <= count && file.InsertRecords(at, k) != 1) return -1;
    std::vector<std::uint8_t> record(file.RecordLength());
    for (std::int32_t j = 0; j < k; ++j) {
        CodeRecordFromClipRow(rows[static_cast<std::size_t>(j)], positions, widths, record.data(),
                              file.RecordLength());
        if (file.WriteRecord(at + j, record.data()) != file.RecordLength()) return -1;
    }
    return k;
}

}  // namespace qv
