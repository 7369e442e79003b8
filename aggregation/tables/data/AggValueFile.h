#pragma once
// AggValueFile: the values of a fixed aggregation table in DATA, HZBDATA.<MM><T> (HZBDATA.<T> in
// a task without periods) or a statistics result <aa>-<bb>.HZ<T>. A plain record file with one
// record per running unit (record n is unit n of YXDW.QVH): rows x columns doubles row by row,
// cell (r, c) (from 1) at byte ((r - 1) x columns + c - 1) x 8. User integers 2 and 3 hold the
// rows and columns; the record length is rows x columns x 8, so a table holds at most 8191 cells.
//
// Every writer fits the file first (Fit); readers that do not write open it as it is and get
// zeros where the file holds nothing. A file whose header does not describe its records (a shape
// that is not its record length, flagged records, no record-file signature) is not read at all.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/helpers/ShownPart.h"
#include "core/store/r_open.h"

namespace qv {

class WorkCopies;

class AggValueFile {
public:
    enum class [[nodiscard]] State { Open, Missing, Damaged };

    // Brings the file to the table's shape with `units` records (FitValueFile, kind 40): missing
    // or shapeless files become zero records, another shape keeps the cells both shapes share.
    // 1, or 0 after a message ("没有横表头", "没有纵表头", a write error); the file is unchanged then.
    static int Fit(int rows, int columns, int units, std::string_view name, std::string_view folder);
    // Fit for a run that changes its files together: the Windows path of the file itself when it
    // has the shape already, else of its copy fitted in a work file of `work` (the file as it was
    // until `work` commits; one not there is claimed from this look to that commit, WorkCopies::
    // Keep). Empty after Fit's message, or "<file>读文件错!" when it did not copy
    // ("<file>正被其它程序使用,没有写入!" when another program holds it).
    static std::string FitForRun(int rows, int columns, int units, std::string_view name, std::string_view folder,
                                 WorkCopies& work);

    // Opens an existing file, for reading and writing when `writable`. Missing only when there is
    // no such file. Damaged (and closed) when it could not be opened or its header read, when rows
    // or columns are not positive or do not give the record length, the records are
    // flagged, the signature is not a record file's, or the file is cut short of the records its
    // header counts.
    State Open(std::string_view name, std::string_view folder, bool writable);
    // After an Open that gave Damaged: true when the file did not open or its header did not
    // read (refused to this user, a failing disk), so that it may be sound.
    bool NotRead() const { return notRead_; }
    // Creates (or empties) a file of the shape with no records, for reading and writing.
    [[nodiscard]] bool Create(std::string_view name, std::string_view folder, int rows, int columns);
    // Writes the header back and closes; false when that failed.
    bool Close();

    bool IsOpen() const { return file_.IsOpen(); }
    // The Windows path opened ("" when closed).
    const std::string& Path() const { return file_.Path(); }
    int Rows() const { return rows_; }
    int Columns() const { return columns_; }
    int Cells() const { return rows_ * columns_; }
    // Records in the file: the running units it holds.
    std::int32_t Units() const { return file_.RecordCount(); }

    // Unit n's cells into `cells` (Cells() doubles). A unit the file does not hold reads as
    // zeros. False when closed, n < 1, `cells` is too small or the unit's record could not be
    // read (a failing disk, a file cut short); its cells are zeros then.
    [[nodiscard]] bool ReadUnit(std::int32_t n, std::span<double> cells);
    // Units first .. first + k - 1 in one read into `cells` (k x Cells() doubles, unit after
    // unit); units the file does not hold read as zeros. The number of units the file gave:
    // fewer than HeldUnits(first, k) when the read failed part way, the rest zeros.
    [[nodiscard]] std::int32_t ReadUnits(std::int32_t first, std::int32_t k, std::span<double> cells);
    // How many of units first .. first + k - 1 the file holds: what a whole read gives.
    std::int32_t HeldUnits(std::int32_t first, std::int32_t k) const;
    // Unit n's cells laid into a table of `rows` x `columns`: each cell the file holds at the
    // same row and column, 0 elsewhere. False as ReadUnit.
    [[nodiscard]] bool ReadUnitAs(std::int32_t n, int rows, int columns, std::span<double> cells);
    // Writes unit n's record (Cells() doubles), or k records from `first`. False when the file
    // is not writable, a span is too small or a write failed.
    bool WriteUnit(std::int32_t n, std::span<const double> cells);
    bool WriteUnits(std::int32_t first, std::int32_t k, std::span<const double> cells);

private:
    r_open file_;
    int rows_ = 0;
    int columns_ = 0;
    bool notRead_ = false;
};

// How writing one unit's record back ended.
enum class UnitRecordWrite {
    Written,
    Missing,     // there is no such file
    Unread,      // the file is there but did not read
    Damaged,     // the file is damaged (AggValueFile::Open's judgement)
    NotWritten,  // `cells` is not a record of the file's shape, or a write failed
    Held,        // another program holds the file (a run or an editor's save of its own): nothing
                 // written (files::RefusedAsHeld names it)
};

// Writes unit n's record (`cells`, the file's Cells() doubles) into the value file `name` in
// `folder` through a work copy of the whole file that replaces it when whole: unless Written,
// and after a process ended part way, the file is as it was. The file is held from the copy's
// read to the commit, so that another program's save of another unit meanwhile is refused
// rather than lost under this one (and this one refused while another holds it). `heldFd`, when
// given, is the caller's hold of the file (an editor's ShownFile): read through, and carried over
// to the file written.
UnitRecordWrite WriteUnitRecordWhole(std::string_view name, std::string_view folder, std::int32_t n,
                                     std::span<const double> cells, int heldFd = -1);

// What an editor that shows one unit's record notes of it (ShownPart): the shape of the file it
// came from, then its cells laid into the table's rows x columns.
std::string ShownUnitBytes(int fileRows, int fileColumns, std::span<const double> cells);
// Opens the value file `name` in `folder` for reading what a form shows of it: nothing when it
// opened, else what a ShownPart's look found (Gone when it is not there, Damaged, Unread).
std::optional<ShownPart::Now> OpenShownValueFile(AggValueFile& file, std::string_view name, std::string_view folder);
// Unit n's record of the value file `name` in `folder` as it stands, laid into rows x columns, as
// ShownUnitBytes gives it: Gone when the file or the unit's record is not there, Damaged when the
// file is (AggValueFile::Open's judgement), Unread when it did not read.
ShownPart::Now ShownUnitNow(std::string_view name, std::string_view folder, std::int32_t n, int rows, int columns);

}  // namespace qv
