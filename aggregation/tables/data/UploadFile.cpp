/*
 * Writes, copies and reads back the files that carry one unit's table data between installations.
 * Fixed tables are turned into records of doubles, one per table row, with the shape kept in two
 * user integers; floating tables travel as unchanged file bytes. Both writers take a name and
 * folder separately and report plain success or failure. The readers sort failures into absent,
 * refused and unread, and touch the caller's output only after every check has passed.
 */
#include "aggregation/tables/data/UploadFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>

#include "aggregation/core/store/RecordBlock.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "core/helpers/FileCopy.h"
#include "core/layout/ValueFile.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WholeFile.h"
#include "tables/upload/UnitValueFile.h"

namespace qv {

namespace {

constexpr int kUploadCellBytes = 8;

}  // namespace

// With code "A01" and letter 'B', period 3 gives "A01.03B" and period 0 gives "A01.B". The copy
// into a string supplies the terminating null that %s needs and a string_view does not promise.
std::string UploadFile::Name(std::string_view code, std::string_view taskId, int period, char letter) {
    const std::string base(code.empty() ? taskId : code);
    return period == 0 ? FormatText("%s.%c", base.c_str(), letter) : FormatText("%s.%02d%c", base.c_str(), period, letter);
}

bool UploadFile::WriteFixed(std::string_view name, std::string_view folder, int rows, int columns,
                            std::span<const double> cells) {
    // The record length must fit 16 bits: 8191 columns give 65528 bytes and pass, 8192 give 65536
    // and are refused. The 64-bit product keeps a huge column count from overflowing before the
    // comparison.
    if (rows < 1 || columns < 1 || std::int64_t{columns} * kUploadCellBytes > 0xFFFF ||
        cells.size() < static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {
        return false;
    }
    const int length = columns * kUploadCellBytes;
    files::ReplaceFile replace(files::JoinWindowsPath(folder, name));
    {
        r_open out(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, length, "");
        if (!out.IsOpen() || out.SetUserInt(kValueRowsUserInt, rows) == 0 ||
            out.SetUserInt(kValueColumnsUserInt, columns) == 0) {
            return false;
        }
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rows) * static_cast<std::size_t>(length));
        for (std::size_t i = 0; i < static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns); ++i) {
            le::PutDouble(bytes.data() + kUploadCellBytes * i, cells[i]);
        }
        if (out.WriteRecords(1, bytes.data(), rows) != rows || out.Close() != 0) return false;
    }
    return replace.Commit();
}

bool UploadFile::CopyFloating(std::string_view sourceName, std::string_view sourceFolder, std::string_view name,
                              std::string_view folder) {
    return CopyFileData(files::JoinWindowsPath(sourceFolder, sourceName), files::JoinWindowsPath(folder, name), false) == 1;
}

UploadFile::State UploadFile::ReadFixed(std::string_view name, std::string_view folder, int rows, int columns,
                                        std::vector<double>& cells) {
    r_open file;
    const int opened = file.Open(name, folder, kAccessRead);
    // Open answers in three ways: negative is an error number, zero a header that was refused,
    // positive an open file.
    if (opened < 0) return opened == -ENOENT ? State::Missing : State::Unread;
    // The caller's shape is tested here because a negative row or column count would become an
    // enormous size in the casts below.
    if (opened == 0 || file.IsFlagged() || rows < 1 || columns < 1) return State::Refused;
    const std::int64_t fileRows = file.GetUserInt(kValueRowsUserInt);
    const std::int64_t fileColumns = file.GetUserInt(kValueColumnsUserInt);
    // The value limit is tested in 64 bits before any buffer is sized from the file's own numbers.
    if (fileRows < 1 || fileColumns < 1 || fileRows * fileColumns > kMaxUploadValues ||
        fileColumns * kUploadCellBytes != file.RecordLength() || file.RecordCount() < fileRows ||
        file.RecordsOnDisk() < fileRows) {
        return State::Refused;
    }
    // The records are whole on disk: one that does not read now is a failing disk, not a
    // refused upload.
    const std::size_t count = static_cast<std::size_t>(fileRows * fileColumns);
    std::vector<std::uint8_t> bytes(count * kUploadCellBytes);
    if (file.ReadRecords(1, bytes.data(), static_cast<std::int32_t>(fileRows)) != fileRows) return State::Unread;
    // A 3 x 2 file read into a 2 x 4 table puts its value 2 (row 1, column 0, from zero) at index
    // 4; its third row is dropped and the last two columns stay 0.
    std::vector<double> laid(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0);
    for (std::int64_t r = 0; r < fileRows; ++r) {
        for (std::int64_t c = 0; c < fileColumns; ++c) {
            const double value = le::GetDouble(bytes.data() + kUploadCellBytes * static_cast<std::size_t>(r * fileColumns + c));
            // Tested before the shape comparison, so a NaN or infinity refuses the file even in a
            // cell the table has no place for.
            if (!std::isfinite(value)) return State::Refused;
            if (r < rows && c < columns) laid[static_cast<std::size_t>(r) * columns + static_cast<std::size_t>(c)] = value;
        }
    }
    cells = std::move(laid);
    return State::Read;
}

UploadFile::State UploadFile::CheckFloating(std::string_view name, std::string_view folder, char type, int values) {
    r_open file;
    const int opened = file.Open(name, folder, kAccessRead);
    if (opened < 0) return opened == -ENOENT ? State::Missing : State::Unread;
    // A non-positive count is turned away before the layout is asked about it.
    if (opened == 0 || file.IsFlagged() || values < 1 ||
        !FloatingTableFile::Layout::HoldsValues(file.RecordLength(), values) ||
        file.GetUserInt(FloatingTableFile::ValuesUserInt(type)) != values) {
        return State::Refused;
    }
    if (!file.HoldsItsRecords()) return State::Refused;
    return State::Read;
}

UploadFile::State UploadFile::ReadFloating(std::string_view name, std::string_view folder, char type, int values,
                                           std::string& bytes) {
    // Missing, Refused and Unread pass through unchanged, so the whole file is loaded only once
    // its header and records have been accepted.
    if (const State checked = CheckFloating(name, folder, type, values); checked != State::Read) return checked;
    std::string whole;
    if (!files::ReadWholeFile(files::JoinWindowsPath(folder, name), whole)) return State::Unread;
    bytes = std::move(whole);
    return State::Read;
}

}  // namespace qv
