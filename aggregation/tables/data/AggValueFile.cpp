/*
 * Reads, reshapes and writes value files that keep one record of doubles per unit. Opening or
 * creating a file sets the shape that sizes every later transfer, so it has to come first, and
 * closing clears it. Reads fill what the file does not hold with zeros and compare the units
 * obtained with the units held, which tells an absent unit from a failed read. Changes that must
 * land whole go to a work copy and reach the real file at its commit. The functions for editors
 * turn the same open and read results into the states a form compares.
 */
#include "aggregation/tables/data/AggValueFile.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <vector>

#include "core/helpers/WorkCopies.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/ValueFile.h"
#include "core/messages/PageMessages.h"
#include "platform/files/HostPath.h"
#include "platform/text/RecordBytes.h"

namespace qv {

namespace {

constexpr std::int64_t kValueCellBytes = 8;

// Records hold little-endian doubles; on a little-endian host they are read into place.
void ValueCellsFromDisk(double* cells, std::size_t count) {
    if constexpr (std::endian::native != std::endian::little) {
        auto* bytes = reinterpret_cast<std::uint8_t*>(cells);
        for (std::size_t i = 0; i < count; ++i) {
            // The eight bytes are copied out first because cells[i] is stored over the very bytes
            // being decoded.
            std::uint8_t copy[8];
            std::memcpy(copy, bytes + 8 * i, 8);
            cells[i] = le::GetDouble(copy);
        }
    }
}

}  // namespace

int AggValueFile::Fit(int rows, int columns, int units, std::string_view name, std::string_view folder) {
    return FitValueFile(kValueFileAggregation, rows, columns, units, name, folder);
}

// Tries the file as it stands first, and only when that does not fit makes a work copy and
// reshapes it. The caller has to use the returned path for its reads and writes, since it may be
// the copy.
std::string AggValueFile::FitForRun(int rows, int columns, int units, std::string_view name, std::string_view folder,
                                    WorkCopies& work) {
    const std::string path = files::JoinWindowsPath(folder, name);
    // Once `work` gives another path for this file, the run's current figures are there, so the
    // shape on disk decides nothing.
    if (work.Current(path) == path) {
        AggValueFile shaped;
        // The unit count has to match too: a file of the right rows and columns with 38 records
        // still goes to the fit when 40 units are asked for.
        if (shaped.Open(name, folder, false) == State::Open && shaped.Rows() == rows && shaped.Columns() == columns &&
            shaped.Units() == units) {
            return path;
        }
    }
    std::string copy;
    // A file not there is claimed at this look: none another program makes meanwhile goes under
    // the one fitted here.
    WorkCopies::Made made = work.Current(path) == path ? work.Keep(path) : WorkCopies::Made::Ready;
    // The copy is tried only after a successful claim; otherwise the claim's own result goes to
    // the switch.
    if (made == WorkCopies::Made::Ready) made = work.CopyOf(path, copy);
    switch (made) {
        case WorkCopies::Made::Ready: break;
        // A missing file is no failure here: the fit below starts from a new work path.
        case WorkCopies::Made::Missing: copy = work.Fresh(path).WorkPath(); break;
        case WorkCopies::Made::Unread: ShowFileReadFault(path); return {};
        case WorkCopies::Made::NotWritten:
        case WorkCopies::Made::Held: ShowFileWriteFault(path); return {};
    }
    return FitValueFile(kValueFileAggregation, rows, columns, units, copy, "", path) == 1 ? copy : std::string();
}

AggValueFile::State AggValueFile::Open(std::string_view name, std::string_view folder, bool writable) {
    // Cleared before anything can fail, so a refused open leaves no shape from an earlier file.
    rows_ = columns_ = 0;
    const int opened = file_.Open(name, folder, writable ? kAccessUpdate : kAccessRead);
    // The result of the open splits three ways: -ENOENT is Missing, another negative value is
    // Damaged with notRead_ set, and 0 is Damaged with notRead_ clear.
    notRead_ = opened < 0 && opened != -ENOENT;
    if (opened <= 0) {
        file_.Close();
        // Only a file that is not there is Missing (no data yet); one that is there but could not
        // be opened or whose header did not read is no empty table.
        return opened == -ENOENT ? State::Missing : State::Damaged;
    }
    // The fit's own judgement: a header it would refuse to write over is not read either. A
    // file of no shape yet holds no table to read. One cut short of the records its header
    // counts is damaged for every reader, not only for the one whose unit lies past the cut.
    const ValueFileShape shape = JudgeValueFileHeader(kValueFileAggregation, file_);
    // The product is taken in 64 bits so that large header values cannot overflow before the limit
    // is checked. Cells() multiplies plain ints and relies on this limit.
    if (shape.Is != ValueFileShape::State::Shaped || std::int64_t{shape.Rows} * shape.Columns > kMaxAggValueCells ||
        !file_.HoldsItsRecords()) {
        file_.Close();
        return State::Damaged;
    }
    rows_ = shape.Rows;
    columns_ = shape.Columns;
    return State::Open;
}

bool AggValueFile::Create(std::string_view name, std::string_view folder, int rows, int columns) {
    rows_ = columns_ = 0;
    if (rows < 1 || columns < 1 || std::int64_t{rows} * columns > kMaxAggValueCells) return false;
    const int length = static_cast<int>(std::int64_t{rows} * columns * kValueCellBytes);
    // The shape goes into the user integers, where a later Open looks for it; the members are set
    // only once both are stored.
    if (file_.Create(name, kModeCreate, kRecordVersion, kTypePlain, length, folder) <= 0 ||
        file_.SetUserInt(kValueRowsUserInt, rows) == 0 || file_.SetUserInt(kValueColumnsUserInt, columns) == 0) {
        file_.Close();
        return false;
    }
    rows_ = rows;
    columns_ = columns;
    return true;
}

bool AggValueFile::Close() {
    rows_ = columns_ = 0;
    // The result matters after writing, because a header that did not go back makes the whole
    // write a failure.
    return file_.Close() == 0;
}

bool AggValueFile::ReadUnit(std::int32_t n, std::span<double> cells) {
    if (!IsOpen() || n < 1 || cells.size() < static_cast<std::size_t>(Cells())) return false;
    // With 40 records, unit 41 gives 0 read against 0 held, which is true with zeros; unit 40
    // failing to read gives 0 against 1, which is false.
    return ReadUnits(n, 1, cells) == HeldUnits(n, 1);
}

std::int32_t AggValueFile::HeldUnits(std::int32_t first, std::int32_t k) const {
    if (!IsOpen() || first < 1 || k < 1 || first > file_.RecordCount()) return 0;
    // With 40 records, first 39 and k 5 give min(5, 2) = 2.
    return std::min(k, file_.RecordCount() - first + 1);
}

std::int32_t AggValueFile::ReadUnits(std::int32_t first, std::int32_t k, std::span<double> cells) {
    const std::size_t cellCount = static_cast<std::size_t>(Cells());
    // IsOpen comes before the division because a closed file has no cells to divide by. Dividing
    // the span's size also avoids a product of k and the cell count that could overflow.
    if (!IsOpen() || first < 1 || k < 1 || cells.size() / cellCount < static_cast<std::size_t>(k)) return 0;
    std::int32_t got = 0;
    if (first <= file_.RecordCount()) {
        got = file_.ReadRecords(first, cells.data(), std::min(k, file_.RecordCount() - first + 1));
    }
    // Only the units obtained are converted; the rest of the k units become zeros, so the caller
    // never sees old buffer contents.
    ValueCellsFromDisk(cells.data(), static_cast<std::size_t>(got) * cellCount);
    std::fill(cells.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(got) * cellCount),
              cells.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(k) * cellCount), 0.0);
    return got;
}

bool AggValueFile::ReadUnitAs(std::int32_t n, int rows, int columns, std::span<double> cells) {
    if (!IsOpen() || n < 1 || rows < 0 || columns < 0 ||
        cells.size() < static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {
        return false;
    }
    // Zeroed before the read, so the cells outside the shared area and those of a failed read are
    // both 0.
    std::fill(cells.begin(), cells.begin() + static_cast<std::ptrdiff_t>(std::size_t(rows) * std::size_t(columns)), 0.0);
    std::vector<double> own(static_cast<std::size_t>(Cells()));
    if (ReadUnits(n, 1, own) != HeldUnits(n, 1)) return false;
    const int shared = std::min(columns, columns_);
    for (int r = 0; r < std::min(rows, rows_); ++r) {
        // The two tables step by their own widths. From 3 columns into 5, the second row is copied
        // from own[3] to cells[5], three values, and its last two stay 0.
        std::copy_n(own.begin() + static_cast<std::ptrdiff_t>(r) * columns_, shared,
                    cells.begin() + static_cast<std::ptrdiff_t>(r) * columns);
    }
    return true;
}

bool AggValueFile::WriteUnit(std::int32_t n, std::span<const double> cells) { return WriteUnits(n, 1, cells); }

bool AggValueFile::WriteUnits(std::int32_t first, std::int32_t k, std::span<const double> cells) {
    const std::size_t cellCount = static_cast<std::size_t>(Cells());
    if (!IsOpen() || file_.Mode() == kModeReadOnly || first < 1 || k < 1 ||
        cells.size() / cellCount < static_cast<std::size_t>(k)) {
        return false;
    }
    if constexpr (std::endian::native == std::endian::little) {
        return file_.WriteRecords(first, cells.data(), k) == k;
    } else {
        // The caller's cells are const, so the swapped bytes need a buffer of their own.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(k) * cellCount * 8);
        for (std::size_t i = 0; i < static_cast<std::size_t>(k) * cellCount; ++i) le::PutDouble(bytes.data() + 8 * i, cells[i]);
        return file_.WriteRecords(first, bytes.data(), k) == k;
    }
}

// The order is copy, open, write, close, commit. Each early return comes before the commit, which
// is what leaves the real file as it was.
UnitRecordWrite WriteUnitRecordWhole(std::string_view name, std::string_view folder, std::int32_t n,
                                     std::span<const double> cells, int heldFd) {
    // Written in place, the record went in before the header: a process ended between them left
    // the file part new.
    const std::string path = files::JoinWindowsPath(folder, name);
    WorkCopies work;
    std::string copy;
    switch (work.CopyOf(path, copy, heldFd)) {
        case WorkCopies::Made::Ready: break;
        case WorkCopies::Made::Missing: return UnitRecordWrite::Missing;
        case WorkCopies::Made::Unread: return UnitRecordWrite::Unread;
        case WorkCopies::Made::NotWritten: return UnitRecordWrite::NotWritten;
        case WorkCopies::Made::Held: return UnitRecordWrite::Held;
    }
    AggValueFile file;
    // The copy holds the file's bytes: one judged damaged is the file damaged.
    if (const AggValueFile::State state = file.Open(copy, "", true); state != AggValueFile::State::Open) {
        // A copy that is missing or did not open says nothing about the file's own state, so it
        // counts as Unread, not Damaged.
        return state == AggValueFile::State::Damaged && !file.NotRead() ? UnitRecordWrite::Damaged : UnitRecordWrite::Unread;
    }
    // The size has to be equal, because WriteUnit accepts a longer span and would write just its
    // beginning.
    const bool written = file.Cells() == static_cast<int>(cells.size()) && file.WriteUnit(n, cells);
    // Close is called first so that it runs even after a failed write, and so that the header is
    // in the copy before the commit.
    if (!file.Close() || !written) return UnitRecordWrite::NotWritten;
    return work.Commit() ? UnitRecordWrite::Written : UnitRecordWrite::NotWritten;
}

// The file's shape leads the bytes, so a reshaped file compares as changed even when the cells
// shown are equal. Numbers are in the host's byte order, which suits comparison in memory.
std::string ShownUnitBytes(int fileRows, int fileColumns, std::span<const double> cells) {
    std::string bytes(2 * sizeof(int) + cells.size_bytes(), '\0');
    std::memcpy(bytes.data(), &fileRows, sizeof(int));
    std::memcpy(bytes.data() + sizeof(int), &fileColumns, sizeof(int));
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!cells.empty()) std::memcpy(bytes.data() + 2 * sizeof(int), cells.data(), cells.size_bytes());
    return bytes;
}

// When nothing is returned, `file` is left open for the caller to read from.
std::optional<ShownPart::Now> OpenShownValueFile(AggValueFile& file, std::string_view name, std::string_view folder) {
    using Is = ShownPart::Now::Is;
    switch (file.Open(name, folder, false)) {
        case AggValueFile::State::Open: return std::nullopt;
        case AggValueFile::State::Missing: return ShownPart::Now{Is::Gone, {}};
        case AggValueFile::State::Damaged: break;
    }
    return ShownPart::Now{file.NotRead() ? Is::Unread : Is::Damaged, {}};
}

ShownPart::Now ShownUnitNow(std::string_view name, std::string_view folder, std::int32_t n, int rows, int columns) {
    using Is = ShownPart::Now::Is;
    AggValueFile file;
    if (auto fault = OpenShownValueFile(file, name, folder)) return *fault;
    // Checked here because ReadUnitAs gives a unit past the end as zeros and succeeds, which would
    // pass for a real record.
    if (n < 1 || n > file.Units()) return {Is::Gone, {}};
    // Negative sizes are clamped so they do not turn into huge unsigned ones; ReadUnitAs then
    // refuses them and the result is Unread.
    std::vector<double> cells(static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(columns, 0)));
    if (!file.ReadUnitAs(n, rows, columns, cells)) return {Is::Unread, {}};
    return {Is::Read, ShownUnitBytes(file.Rows(), file.Columns(), cells)};
}

}  // namespace qv

