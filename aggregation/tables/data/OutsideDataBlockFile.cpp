/*
 * Reads and writes a block of doubles at a path the user names, fitting it to a table of the
 * caller's size. Read first opens the file for its header, to tell a missing block from a refused
 * one and to find its layout, and then has ReadUnitValueFile fetch the values. Write builds the
 * new block in a work file and puts it in place only once that file is complete and closed.
 */
#include "aggregation/tables/data/OutsideDataBlockFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

#include "aggregation/core/store/RecordBlock.h"
#include "core/layout/ValueFile.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/ReplaceFile.h"
#include "tables/upload/UnitValueFile.h"

namespace qv {

namespace {

// The 64-bit type keeps the products with column and cell counts from overflowing an int.
constexpr std::int64_t kBlockCellBytes = 8;

// The folder part of a Windows path (through its last backslash or drive colon) and the name.
std::pair<std::string_view, std::string_view> SplitBlockPath(std::string_view path) {
    // A:X splits into A: and X, and a path with neither mark is all name with an empty folder.
    const std::size_t cut = path.find_last_of("\\:");
    if (cut == std::string_view::npos) return {std::string_view(), path};
    return {path.substr(0, cut + 1), path.substr(cut + 1)};
}

}  // namespace

OutsideDataBlockFile::State OutsideDataBlockFile::Read(std::string_view path, int rows, int columns,
                                                       std::vector<double>& cells, bool& recordPerRow) {
    // Negative dimensions count as 0 and give an empty table.
    const std::size_t size = static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(columns, 0));
    const auto [folder, name] = SplitBlockPath(path);
    std::int64_t blockColumns = 0;
    bool perRow = false;
    {
        r_open file;
        const int opened = file.Open(name, folder, kAccessRead);
        // Only a block that is not there reads as zeros; an open that failed is no block.
        if (opened == -ENOENT) {
            cells.assign(size, 0.0);
            recordPerRow = false;
            return State::Missing;
        }
        if (opened <= 0 || file.IsFlagged()) return State::Refused;
        blockColumns = file.GetUserInt(kValueColumnsUserInt);
        // Values under a header of no columns: the header does not fit its records.
        if (blockColumns < 1 && file.RecordCount() > 0) return State::Refused;
        // Five columns with a record length of 40 mean one record per row. A block with a single
        // row meets this test too.
        perRow = blockColumns >= 1 && blockColumns * kBlockCellBytes == file.RecordLength();
    }
    // Values are gathered aside so that a refusal below leaves the caller's cells as they were.
    std::vector<double> laid(size, 0.0);
    if (blockColumns >= 1) {
        UnitValues values;
        if (ReadUnitValueFile(name, folder, values) != ValueFileState::Read) return State::Refused;
        // The table's size bounds the loops, so rows and columns the block has beyond it are
        // dropped.
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) laid[static_cast<std::size_t>(r) * columns + c] = values.At(r, c);
        }
    }
    cells = std::move(laid);
    recordPerRow = perRow;
    return State::Read;
}

bool OutsideDataBlockFile::Write(std::string_view path, int rows, int columns, std::span<const double> cells,
                                 bool recordPerRow, int heldFd) {
    const std::int64_t values = std::int64_t{std::max(rows, 0)} * std::max(columns, 0);
    if (rows < 1 || columns < 1 || cells.size() < static_cast<std::size_t>(values)) return false;
    const std::int64_t length = recordPerRow ? columns * kBlockCellBytes : values * kBlockCellBytes;
    // A record longer than 65535 bytes is refused: as one record, 8191 cells make 65528 bytes and
    // fit, while 8192 do not.
    if (length > 0xFFFF) return false;
    const int records = recordPerRow ? rows : 1;
    files::ReplaceFile replace{std::string(path)};
    if (heldFd >= 0) replace.HoldsTarget(heldFd);
    {
        r_open out(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(length), "");
        if (!out.IsOpen() || out.SetUserInt(kValueRowsUserInt, rows) == 0 ||
            out.SetUserInt(kValueColumnsUserInt, columns) == 0) {
            return false;
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(values * kBlockCellBytes));
        for (std::size_t i = 0; i < static_cast<std::size_t>(values); ++i) {
            le::PutDouble(bytes.data() + kBlockCellBytes * i, cells[i]);
        }
        // The bytes are the same for both layouts; only the record length and count divide them
        // differently. The result of Close is checked so that a failure there also keeps the old
        // block.
        if (out.WriteRecords(1, bytes.data(), records) != records || out.Close() != 0) return false;
    }
    return replace.Commit();
}

}  // namespace qv
