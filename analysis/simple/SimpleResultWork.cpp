/*
 * Edits a result table of fixed-length records through a working copy in the same folder, so the
 * stored result stays as it was until Save copies the work back. The column list must be set
 * before a result is opened, because the field offsets and the expected record length are worked
 * out from it, and a file of another length is refused. The grid is served in windows: ShowWindow
 * reads a block of records into cells, and CommitWindow puts those cells back into the same
 * records. Row and value operations work straight on the working copy, so edits still in the grid
 * must be committed first or they are not seen. Records count from 1, and failed record reads are
 * noted in a shared flag, since a return of 0 or an unchanged count does not tell why.
 */
#include "analysis/simple/SimpleResultWork.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "analysis/simple/ResultNumberText.h"
#include "analysis/simple/SimpleTableFiles.h"
#include "core/clipfiles/ParaClipFile.h"
#include "core/messages/PageMessages.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileCopy.h"
#include "core/helpers/PathHelpers.h"
#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"
#include "platform/files/FileInfo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"
#include "platform/xlsx/XLSWrite.h"

namespace qv {

namespace {

// Doubles strictly below this magnitude count as blank in IsEmpty: 0.000004 and -0.000004 do,
// 0.00001 itself does not.
constexpr double kResultEmptyValue = 0.00001;

// The path is built at each call, so it follows the folder currently held by Context().
std::string WorkCopyPath() { return Context().JstjFolder + std::string(kSimpleEditorCopy); }

}  // namespace

// The working copy stays on disk here; Discard, or the next Open, removes it.
SimpleResultWork::~SimpleResultWork() { file_.Close(); }

// Builds two lists: items_ keeps the headings for the workbook, columns_ just the items that own
// bytes in a record. Fields lie end to end without padding. For C of width 10, then V, then F, the
// offsets are 0, 11 and 15 and the sizes 11, 4 and 8, which makes implied_ 23.
void SimpleResultWork::SetItems(std::vector<HeaderColumnItem> header) {
    items_.clear();
    columns_.clear();
    int offset = 0;
    for (HeaderColumnItem& item : header) {
        // Dropped from both lists, so it takes no bytes and has no heading in the workbook.
        if (item.Attrib == 'X') continue;
        // Folding these letters into V and C leaves the later switches three layouts to handle:
        // text, 32-bit integer and double.
        if (item.Attrib == 'L' || item.Attrib == 'H') item.Attrib = 'V';
        if (item.Attrib == 'W') item.Attrib = 'C';
        items_.push_back(item);
        int size = 0;
        switch (item.Attrib) {
        // One byte more than the width, for the closing zero; a negative width counts as 0 and
        // still takes that byte.
        case 'C': size = std::max<int>(item.Width, 0) + 1; break;
        case 'F':
        case 'N': size = 8; break;
        case 'V': size = 4; break;
        // This continues the for loop, not the switch: the item stays in items_ but gets no column
        // and does not move the offset.
        default: continue;  // Z heads the columns below it; other letters hold no field
        }
        columns_.push_back({item, offset, size});
        offset += size;
    }
    // Record buffers and the length checks in Check and Open rest on this sum; it is 0 when no
    // item holds a field.
    implied_ = offset;
}

// Testing V is enough, because SetItems has already turned L and H into it.
bool SimpleResultWork::HasRowNumbers() const {
    return std::any_of(columns_.begin(), columns_.end(), [](const Column& c) { return c.Item.Attrib == 'V'; });
}

// Tests a stored result read-only through a local reader, leaving file_ and the working copy
// alone, so it can run while another result is being edited.
SimpleResultWork::Opened SimpleResultWork::Check(std::string_view name) const {
    r_open result;
    const int opened = result.Open(name, Context().JstjFolder, kAccessRead);
    // The order matters: -ENOENT is itself negative and must be picked out before the general read
    // failure. A result that is not negative, with the file still not open, means the file was
    // reached but not accepted.
    if (!result.IsOpen()) return opened == -ENOENT ? Opened::Missing : opened < 0 ? Opened::Unread : Opened::Damaged;
    return result.RecordLength() == implied_ && implied_ > 0 ? Opened::Yes : Opened::Mismatch;
}

// Makes a fresh working copy and opens that for update, never the stored result. Each failure
// after the copy has been started removes it again, so no half-made copy is left for a later step.
SimpleResultWork::Opened SimpleResultWork::Open(std::string_view name) {
    // Must come before the removal below, since file_ may still hold the old working copy open.
    Close();
    const std::string& jstj = Context().JstjFolder;
    (void)files::RemoveFile(WorkCopyPath());  // the copy below replaces one left behind
    if (name.empty() || !FileExistsIn(name, jstj)) return Opened::Missing;
    if (const CopyOutcome copied = CopyFileWhole(JoinPath(name, jstj), WorkCopyPath()); copied != CopyOutcome::Copied) {
        (void)files::RemoveFile(WorkCopyPath());  // the editor's own copy
        // A full disk is not the result's fault: it is not blamed for a copy not written.
        return copied == CopyOutcome::NotWritten ? Opened::CopyNotWritten : Opened::Unread;
    }
    const int opened = file_.Open(kSimpleEditorCopy, jstj, kAccessUpdate);
    if (!file_.IsOpen()) {
        (void)files::RemoveFile(WorkCopyPath());  // the editor's own copy
        // The stored result was copied by now, so a negative code concerns the copy and has its
        // own answer, apart from Unread.
        return opened < 0 ? Opened::CopyUnread : Opened::Damaged;
    }
    // Offsets from SetItems would point at the wrong bytes in records of another length, so the
    // copy is dropped before any field is read.
    if (file_.RecordLength() != implied_ || implied_ <= 0) {
        Discard();
        return Opened::Mismatch;
    }
    // -1 means no window has been shown, which makes CommitWindow leave the file alone until
    // ShowWindow has run on this result.
    windowTop_ = -1;
    windowUnread_ = false;
    return Opened::Yes;
}

void SimpleResultWork::Close() { file_.Close(); }

std::string SimpleResultWork::CopyPath() const { return WorkCopyPath(); }

// Closes before removing, as the file is held open for update.
void SimpleResultWork::Discard() {
    file_.Close();
    (void)files::RemoveFile(WorkCopyPath());  // the editor's own copy: made afresh at the next open
}

// Opens the existing working copy again without copying the result anew, so edits already written
// to it remain.
bool SimpleResultWork::Reopen() {
    file_.Close();
    (void)file_.Open(kSimpleEditorCopy, Context().JstjFolder, kAccessUpdate);
    return file_.IsOpen();
}

// Turns one field into the text for a grid or clip cell. The column counts from 0 here; an unknown
// column or a record too short for the field gives an empty string.
std::string SimpleResultWork::Text(std::span<const std::uint8_t> record, int column) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return {};
    const Column& c = columns_[static_cast<std::size_t>(column)];
    if (static_cast<std::size_t>(c.Offset + c.Size) > record.size()) return {};
    const std::uint8_t* at = record.data() + c.Offset;
    switch (c.Item.Attrib) {
    case 'C': {
        const auto* chars = reinterpret_cast<const char*>(at);
        // The length is bounded by the field, so text without a closing zero cannot run on into
        // the next column.
        return std::string(chars, strnlen(chars, static_cast<std::size_t>(c.Size - 1)));
    }
    case 'V': {
        // Sixteen characters are enough: the longest 32-bit value, -2147483648, takes 11.
        std::array<char, 16> digits;
        const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), le::GetInt32(at)).ptr;
        return std::string(digits.data(), end);
    }
    default: {
        const double value = le::GetDouble(at);
        // Infinity and NaN are shown as an empty cell.
        if (!std::isfinite(value)) return {};
        ResultNumberChars chars;
        return std::string(ResultFixedText(value, std::clamp(c.Item.Decimals(), 0, 15), chars));
    }
    }
}

// The reverse of Text, with the same column count from 0 and the same bounds; a field that does
// not fit leaves the record unchanged.
void SimpleResultWork::Put(std::span<std::uint8_t> record, int column, std::string_view text) const {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return;
    const Column& c = columns_[static_cast<std::size_t>(column)];
    if (static_cast<std::size_t>(c.Offset + c.Size) > record.size()) return;
    std::uint8_t* at = record.data() + c.Offset;
    switch (c.Item.Attrib) {
    case 'C': {
        const std::string cut = text::CutAt(text, static_cast<std::size_t>(c.Size - 1));
        // The whole field is cleared first. Otherwise AB written over WXYZ would read back as
        // ABYZ. As the cut leaves room for one byte, the last one stays zero.
        std::memset(at, 0, static_cast<std::size_t>(c.Size));
        std::memcpy(at, cut.data(), cut.size());
        break;
    }
    case 'V': le::PutInt32(at, ResultIntegerOf(text)); break;
    default: le::PutDouble(at, ResultNumberOf(text)); break;
    }
}

// An empty vector means the record did not read, and unread_ is set. A number outside the file
// gives a record of zeros instead. The buffer has at least one byte, even with no columns, so that
// the two answers cannot be confused.
std::vector<std::uint8_t> SimpleResultWork::Record(int n) {
    std::vector<std::uint8_t> record(static_cast<std::size_t>(std::max(implied_, 1)), 0);
    if (file_.IsOpen() && n >= 1 && n <= Count() && file_.ReadRecord(n, record.data()) <= 0) {
        unread_ = true;
        return {};
    }
    return record;
}

// The size is checked because WriteRecord gets a bare pointer and takes a full record from it.
// Passing Count() + 1 adds a record at the end, which CopyRowAbove and Paste rely on.
bool SimpleResultWork::Write(int n, std::span<const std::uint8_t> record) {
    return file_.IsOpen() && static_cast<int>(record.size()) >= implied_ && file_.WriteRecord(n, record.data()) > 0;
}

// Text of spaces alone counts as empty, as do a zero integer and a double near zero. A record too
// short for a field is reported as not empty, so that CommitWindow does not cut it off.
bool SimpleResultWork::IsEmpty(std::span<const std::uint8_t> record) const {
    for (const Column& c : columns_) {
        if (static_cast<std::size_t>(c.Offset + c.Size) > record.size()) return false;
        const std::uint8_t* at = record.data() + c.Offset;
        switch (c.Item.Attrib) {
        case 'C': {
            const auto* chars = reinterpret_cast<const char*>(at);
            const std::string_view text(chars, strnlen(chars, static_cast<std::size_t>(c.Size - 1)));
            if (text.find_first_not_of(' ') != std::string_view::npos) return false;
            break;
        }
        case 'V':
            if (le::GetInt32(at) != 0) return false;
            break;
        default:
            // A value that is not finite is not empty: it is kept, not cut away.
            if (!(std::fabs(le::GetDouble(at)) < kResultEmptyValue)) return false;
            break;
        }
    }
    return true;
}

// Fills block with count records starting at first, leaving zeros where the range lies outside the
// file. With 10 records, first 9 and count 5, records 9 and 10 are read and three zero records
// follow. Reaching past the end is therefore no failure; false means that a record inside the file
// did not read.
bool SimpleResultWork::ReadBlock(int first, int count, std::vector<std::uint8_t>& block) {
    const std::size_t length = static_cast<std::size_t>(std::max(implied_, 1));
    block.assign(length * static_cast<std::size_t>(std::max(count, 0)), 0);
    const int last = std::min(first + count - 1, Count());
    const int from = std::max(first, 1);
    if (!file_.IsOpen() || from > last) return true;
    // When first is below 1, the leading records stay zero and record 1 lands at its own place in
    // the block.
    std::uint8_t* at = block.data() + length * static_cast<std::size_t>(from - first);
    // A file that is not flagged is read in one call; a flagged one goes record by record through
    // ReadRecord.
    if (!file_.IsFlagged()) return file_.ReadRecords(from, at, last - from + 1) == last - from + 1;
    bool whole = true;
    // The read stands before whole in the test, so a failed record does not stop the later ones
    // from being read.
    for (int n = from; n <= last; ++n, at += length) whole = file_.ReadRecord(n, at) > 0 && whole;
    return whole;
}

// Block must hold count records of implied_ bytes. A count of 0 returns false, so callers with
// nothing to write test for that themselves.
bool SimpleResultWork::WriteBlock(int first, int count, const std::uint8_t* block) {
    if (!file_.IsOpen() || first < 1 || count < 1) return false;
    if (!file_.IsFlagged()) return file_.WriteRecords(first, block, count) == count;
    const std::size_t length = static_cast<std::size_t>(implied_);
    for (int k = 0; k < count; ++k) {
        // Records written before the failing one stay written; nothing is rolled back.
        if (file_.WriteRecord(first + k, block + length * static_cast<std::size_t>(k)) <= 0) return false;
    }
    return true;
}

// Fills the visible part of the grid. Grid row FixedRows() is record 1, column 0 carries the
// record number, and grid column c is field c - 1. With one fixed row, grid row 5 shows record 5;
// with two, it shows record 4.
bool SimpleResultWork::ShowWindow(ResultWindowCells& cells) {
    const int fixed = cells.FixedRows();
    const int top = std::max(cells.TopRow(), fixed);
    const int left = std::max(cells.LeftCol(), 1);
    const int count = Count();
    const int rows = std::clamp(cells.RowCount() - top, 0, kWindowRows);
    // The window's records in one read.
    const std::size_t length = static_cast<std::size_t>(std::max(implied_, 1));
    windowUnread_ = !ReadBlock(top - fixed + 1, rows, windowRecords_);
    for (int row = top; row < top + rows; ++row) {
        const int n = row - fixed + 1;
        cells.SetCell(0, row, std::to_string(n));
        const std::span<const std::uint8_t> record(windowRecords_.data() + length * static_cast<std::size_t>(row - top), length);
        // Rows past the last record get blank cells, since Text on their zero bytes would show
        // numbers as 0.
        for (int col = left; col < cells.ColCount() && col < left + kWindowColumns; ++col) {
            cells.SetCell(col, row, n <= count ? Text(record, col - 1) : std::string());
        }
    }
    // CommitWindow needs the position that was filled, as the grid may have scrolled by the time
    // it runs.
    windowTop_ = top;
    windowLeft_ = left;
    return !windowUnread_;
}

// Writes the last shown window back and returns the record count, which may have grown or shrunk.
// The count comes back on failure too, so unread_ is what tells of a failed read.
int SimpleResultWork::CommitWindow(ResultWindowCells& cells) {
    unread_ = false;
    if (!file_.IsOpen() || windowTop_ < 0) return Count();
    // A window shown from records that did not read holds empty cells for them: put back, they
    // would empty the records.
    if (windowUnread_) {
        unread_ = true;
        return Count();
    }
    const int fixed = cells.FixedRows();
    // Rows above the first record hold none.
    const int top = std::max(windowTop_, fixed);
    // The part of the window above the fixed rows is taken off the height, so the rows stay within
    // those that were shown.
    const int rows = std::clamp(cells.RowCount() - top, 0, windowTop_ + kWindowRows - top);
    const int first = top - fixed + 1;
    // Rows past the end are written in turn, so the file never has a gap.
    if (rows == 0 || first > Count() + 1) return Count();
    const std::size_t length = static_cast<std::size_t>(implied_);
    // Records that did not read come back as zeros: written back with the window's cells, their
    // other fields were lost.
    if (!ReadBlock(first, rows, windowRecords_)) {
        unread_ = true;
        return Count();
    }
    for (int row = top; row < top + rows; ++row) {
        const std::span<std::uint8_t> record(windowRecords_.data() + length * static_cast<std::size_t>(row - top), length);
        for (int col = windowLeft_; col < cells.ColCount() && col < windowLeft_ + kWindowColumns; ++col) {
            // Columns outside the window keep the bytes just read, because Put changes one field
            // at a time.
            Put(record, col - 1, cells.Cell(col, row));
        }
    }
    // The window's records in one write.
    if (!WriteBlock(first, rows, windowRecords_.data())) return Count();
    const int last = first + rows - 1;
    const std::span<const std::uint8_t> lastRecord(windowRecords_.data() + length * static_cast<std::size_t>(rows - 1), length);
    // Drops the grid's blank last row. With one fixed row, 10 records and 12 grid rows, a window
    // from row 1 reaching the bottom writes records 1 to 11; if the eleventh is empty, the file is
    // cut back to 10.
    if (top + rows == cells.RowCount() && last == Count() && IsEmpty(lastRecord)) file_.Truncate(last - 1);
    return Count();
}

// Inserts before an existing record; it does not append, so n equal to Count() + 1 returns 0.
int SimpleResultWork::InsertRow(int n) {
    if (!file_.IsOpen() || n < 1 || n > Count()) return 0;
    if (file_.InsertRecord(n) != 1) return 0;
    const std::vector<std::uint8_t> zero(static_cast<std::size_t>(implied_), 0);
    Write(n, zero);
    return 1;
}

// Duplicates the record before n. A position beyond the end is pulled back: with 5 records and n
// 9, record 5 is copied to a new record 6. Record 1 has nothing above it and is refused.
int SimpleResultWork::CopyRowAbove(int n) {
    unread_ = false;
    if (!file_.IsOpen() || n <= 1 || Count() == 0) return 0;
    const int at = std::min(n, Count() + 1);
    const std::vector<std::uint8_t> above = Record(at - 1);
    if (above.empty()) return 0;
    if (at <= Count() && file_.InsertRecord(at) != 1) return 0;
    return Write(at, above) ? 1 : 0;
}

// Gathers the rows first and writes the clip last, so a record that does not read leaves the
// former clip in place. The range is cut to the records that exist.
bool SimpleResultWork::CopyToClip(int first, int last, int clipKind, int clipColumn, const std::string& clipPath) {
    unread_ = false;
    std::vector<std::string> rows;
    first = std::max(first, 1);
    last = std::min(last, Count());
    for (int n = first; n <= last; ++n) {
        const std::vector<std::uint8_t> record = Record(n);
        if (record.empty()) return false;
        std::string row;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            if (c > 0) row += kParaClipSeparator;
            // The clip carries the text as shown, so doubles are rounded to the column's decimals
            // and a later Paste gets the rounded value.
            row += Text(record, static_cast<int>(c));
        }
        rows.push_back(std::move(row));
    }
    return files::WriteFileReplacing(clipPath, EncodeParaClipRows(clipKind, clipColumn, rows));
}

// Inserts the clip's rows before record n, or after the last record if n lies beyond it, and
// returns how many. The rows are all parsed before the file is touched.
int SimpleResultWork::Paste(int n, const std::string& clipPath) {
    if (!file_.IsOpen()) return 0;
    ParaClipReader reader;
    const bool opened = reader.Open(clipPath, true);
    if (reader.Unread()) {
        ShowFileReadFault(clipPath);
        return 0;
    }
    if (!opened) return 0;
    // The header's count is a limit, not a promise: rows are read until the file ends.
    const int told = std::max(reader.Rows(), 0);
    std::vector<std::vector<std::uint8_t>> records;
    std::string text;
    while (static_cast<int>(records.size()) < told && reader.NextRow(text)) {
        std::vector<std::uint8_t> record(static_cast<std::size_t>(implied_), 0);
        const std::vector<std::string> fields = SplitParaClipFields(text);
        // Fields match columns by position: surplus fields are ignored, and columns without one
        // keep their zeros.
        for (std::size_t c = 0; c < fields.size() && c < columns_.size(); ++c) Put(record, static_cast<int>(c), fields[c]);
        records.push_back(std::move(record));
    }
    // A clip that did not read pastes nothing.
    if (reader.Unread()) {
        ShowFileReadFault(clipPath);
        return 0;
    }
    if (records.empty()) return 0;
    const int count = static_cast<int>(records.size());
    int at = std::max(n, 1);
    if (at <= Count()) {
        if (file_.InsertRecords(at, count) != 1) return 0;
    } else {
        at = Count() + 1;
    }
    // Ascending order matters when appending, because each write extends the file by one record.
    for (int k = 0; k < count; ++k) Write(at + k, records[static_cast<std::size_t>(k)]);
    return count;
}

// Moves the records behind the block down over it, then shortens the file. Deleting 3 to 5 of 10
// reads records 6 to 10, writes them at 3 to 7 and cuts the file to 7. The return is the change in
// row count, here -3.
int SimpleResultWork::DeleteRows(int first, int last) {
    unread_ = false;
    if (!file_.IsOpen()) return 0;
    first = std::max(first, 1);
    last = std::min(last, Count());
    if (first > last) return 0;
    const int removed = last - first + 1;
    const int count = Count();
    // The records after the block are read whole before any is moved: one that did not read
    // would be written as zeros over a record that did.
    std::vector<std::uint8_t> after;
    if (!ReadBlock(last + 1, count - last, after)) {
        unread_ = true;
        return 0;
    }
    // Deleting up to the last record leaves nothing to move, and WriteBlock would answer false for
    // a count of 0. A failed move returns before the cut, so the file keeps its length.
    if (count > last && !WriteBlock(first, count - last, after.data())) return 0;
    file_.Truncate(count - removed);
    return -removed;
}

// Counts on from the number in record n, which itself is not changed: if it holds 7, the next
// three records get 8, 9 and 10. The start comes from the first V column, and all V columns of a
// record receive the same number.
bool SimpleResultWork::Renumber(int n) {
    unread_ = false;
    if (!file_.IsOpen() || n < 1 || n > Count()) return false;
    const auto first = std::find_if(columns_.begin(), columns_.end(), [](const Column& c) { return c.Item.Attrib == 'V'; });
    if (first == columns_.end()) return false;
    // Record n and those after it, read whole before any is written.
    const int count = Count() - n + 1;
    std::vector<std::uint8_t> records;
    if (!ReadBlock(n, count, records)) {
        unread_ = true;
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(implied_);
    std::int32_t next = le::GetInt32(records.data() + first->Offset);
    for (int k = 1; k < count; ++k) {
        ++next;
        for (const Column& c : columns_) {
            if (c.Item.Attrib == 'V') le::PutInt32(records.data() + length * static_cast<std::size_t>(k) + c.Offset, next);
        }
    }
    return count < 2 || WriteBlock(n + 1, count - 1, records.data() + length);
}

// Gives one row per record with a slot for each column, so indexes agree with columns_. Columns
// that are not F or N hold 0, as do values that are not finite. A record that did not read gives
// nullopt rather than a shorter table.
std::optional<std::vector<std::vector<double>>> SimpleResultWork::Values() {
    unread_ = false;
    std::vector<std::vector<double>> values;
    values.reserve(static_cast<std::size_t>(Count()));
    for (int n = 1; n <= Count(); ++n) {
        const std::vector<std::uint8_t> record = Record(n);
        if (record.empty()) return std::nullopt;
        std::vector<double> row(columns_.size(), 0.0);
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            const Column& column = columns_[c];
            if (column.Item.Attrib != 'F' && column.Item.Attrib != 'N') continue;
            const double value = le::GetDouble(record.data() + column.Offset);
            row[c] = std::isfinite(value) ? value : 0.0;
        }
        values.push_back(std::move(row));
    }
    return values;
}

// One entry per column, in step with the rows from Values; columns without a value get 0.
std::vector<std::int8_t> SimpleResultWork::ValueDecimals() const {
    std::vector<std::int8_t> decimals;
    for (const Column& c : columns_) {
        const bool valued = c.Item.Attrib == 'F' || c.Item.Attrib == 'N';
        decimals.push_back(static_cast<std::int8_t>(valued ? std::clamp(c.Item.Decimals(), 0, 15) : 0));
    }
    return decimals;
}

// Stores a table laid out like the one from Values. It adds no records: rows beyond the file are
// ignored, and columns beyond a short row keep their values.
bool SimpleResultWork::PutValues(const std::vector<std::vector<double>>& values) {
    unread_ = false;
    const int count = std::min(Count(), static_cast<int>(values.size()));
    // The other fields come from the records as they are: all read before any is written.
    std::vector<std::uint8_t> records;
    if (!ReadBlock(1, count, records)) {
        unread_ = true;
        return false;
    }
    const std::size_t length = static_cast<std::size_t>(std::max(implied_, 1));
    for (int n = 1; n <= count; ++n) {
        std::uint8_t* record = records.data() + length * static_cast<std::size_t>(n - 1);
        const std::vector<double>& row = values[static_cast<std::size_t>(n - 1)];
        for (std::size_t c = 0; c < columns_.size() && c < row.size(); ++c) {
            const Column& column = columns_[c];
            if (column.Item.Attrib == 'F' || column.Item.Attrib == 'N') le::PutDouble(record + column.Offset, row[c]);
        }
    }
    return count < 1 || WriteBlock(1, count, records.data());
}

// Here the column counts from 1, as in the grid, unlike in Text and Put. The key's byte range also
// starts at 1 and includes its last byte: a V field at offset 11 gives First 12 and Last 15.
std::optional<SortKey> SimpleResultWork::KeyOf(int column) const {
    if (column < 1 || column > static_cast<int>(columns_.size())) return std::nullopt;
    const Column& c = columns_[static_cast<std::size_t>(column - 1)];
    SortKey key;
    key.First = static_cast<std::uint32_t>(c.Offset + 1);
    key.Last = static_cast<std::uint32_t>(c.Offset + c.Size);
    key.Type = c.Item.Attrib == 'C' ? kFieldText : c.Item.Attrib == 'V' ? kFieldScaled32 : kFieldDouble;
    return key;
}

// Replaces the stored result with the working copy, which is then opened again so that editing can
// go on. An empty table is not stored as a file without records: the result's file is removed
// instead.
bool SimpleResultWork::Save(std::string_view name) {
    if (!file_.IsOpen()) return false;
    unread_ = false;
    // Taken before the file is closed, as the choice below depends on it.
    const int count = Count();
    file_.Close();
    const std::string target = JoinPath(name, Context().JstjFolder);
    bool saved = true;
    if (count > 0) {
        // Written beside the result and put in its place only when whole.
        const CopyOutcome copied = CopyFileWhole(WorkCopyPath(), target);
        unread_ = copied == CopyOutcome::SourceUnread;
        saved = copied == CopyOutcome::Copied;
    } else if (text::UpperCase(name) != kSimplePrintCopy) {
        // A result that does not exist needs no removal and counts as saved. The print copy's name
        // skips this branch, so its file is left in place.
        saved = !FileExistsIn(name, Context().JstjFolder) || files::RemoveFile(target);
    }
    Reopen();
    return saved;
}

// The text is a view into record, so the cell must be used while that buffer still holds the same
// record; WorkbookRow copies it for callers that keep cells. An integer 0 is a value here and not
// an empty cell.
SimpleResultWork::CellView SimpleResultWork::WorkbookCell(std::span<const std::uint8_t> record, std::size_t column) const {
    CellView cell;
    const Column& c = columns_[column];
    if (static_cast<std::size_t>(c.Offset + c.Size) > record.size()) return cell;
    const std::uint8_t* at = record.data() + c.Offset;
    switch (c.Item.Attrib) {
    case 'C': {
        const auto* chars = reinterpret_cast<const char*>(at);
        cell.Text = std::string_view(chars, strnlen(chars, static_cast<std::size_t>(c.Size - 1)));
        cell.Empty = cell.Text.empty();
        break;
    }
    case 'V':
        cell.IsNumber = true;
        cell.Number = le::GetInt32(at);
        cell.Empty = false;
        break;
    default: {
        // The number as the grid shows it: rounded to the item's decimals.
        const double value = le::GetDouble(at);
        if (!std::isfinite(value)) break;
        cell.IsNumber = true;
        cell.Number = ResultShownNumber(value, std::clamp(c.Item.Decimals(), 0, 15));
        cell.Empty = false;
        break;
    }
    }
    return cell;
}

std::vector<SimpleResultWork::Cell> SimpleResultWork::WorkbookRow(std::span<const std::uint8_t> record) const {
    std::vector<Cell> row;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const CellView view = WorkbookCell(record, c);
        Cell cell;
        cell.IsNumber = view.IsNumber;
        cell.Number = view.Number;
        cell.Text = std::string(view.Text);
        cell.Empty = view.Empty;
        row.push_back(std::move(cell));
    }
    return row;
}

// Writes the headings at the rows given by their layers, then the records below the deepest one.
// Cells are addressed by column first, then row.
SimpleResultWork::Workbook SimpleResultWork::WriteWorkbook(XLSWrite& book, std::string_view title) {
    unread_ = false;
    Workbook outcome;
    book.WriteString(1, 0, title);
    int column = 0;
    int deepest = 0;
    for (const HeaderColumnItem& item : items_) {
        const int level = std::clamp<int>(item.Layer, 0, kLastSheetRow);
        deepest = std::max(deepest, level);
        if (!item.Caption.empty()) book.WriteString(column, level, item.Caption);
        // A Z heading shares its column with the item that follows, so it does not move on.
        if (item.Attrib != 'Z') ++column;
    }
    const int count = Count();
    const std::size_t length = static_cast<std::size_t>(std::max(implied_, 1));
    constexpr int kBlockRecords = 256;
    std::vector<std::uint8_t> block;
    int row = deepest + 1;
    // Blocks keep memory bounded for long results: 600 records are read as 256, 256 and 88, into
    // the same buffer.
    for (int first = 1; first <= count && !outcome.Cut; first += kBlockRecords) {
        const int records = std::min(kBlockRecords, count - first + 1);
        if (!ReadBlock(first, records, block)) {
            // Rows of zeros are no result: the workbook is dropped, its file as it was.
            outcome.Unread = true;
            unread_ = true;
            return outcome;
        }
        for (int k = 0; k < records; ++k, ++row) {
            if (row > kLastSheetRow) {
                // The break leaves the inner loop and the flag ends the outer one. Records then
                // holds how many rows fitted.
                outcome.Cut = true;
                break;
            }
            const std::span<const std::uint8_t> record(block.data() + length * static_cast<std::size_t>(k), length);
            for (std::size_t c = 0; c < columns_.size(); ++c) {
                const CellView cell = WorkbookCell(record, c);
                if (cell.Empty) continue;
                if (cell.IsNumber) {
                    book.WriteNumber(static_cast<int>(c), row, cell.Number);
                } else {
                    book.WriteString(static_cast<int>(c), row, cell.Text);
                }
            }
            ++outcome.Records;
        }
    }
    // A cut workbook is still closed and written, so Written and Cut can both be true.
    outcome.Written = book.CloseFile();
    return outcome;
}

}  // namespace qv
