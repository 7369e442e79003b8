#pragma once
// The value file of a fixed table as a cube, running unit x value row x data column, cut into
// the three slices the 3-D editor shows: one unit's table (rows x columns), one data column
// across the units (rows x units) and one value row across the units (units x columns). A slice
// is read and written back a block of units at a time, every cell at the place it came from.

#include <span>
#include <string_view>
#include <vector>

#include "aggregation/tables/data/AggValueFile.h"

namespace qv::sumbrant {

enum class CubeView { Unit = 0, Column = 1, Row = 2 };

// The table's shape and its running units.
struct CubeShape {
    int rows = 0;     // value rows
    int columns = 0;  // data columns
    int units = 0;
};

struct SliceSize {
    int rows = 0;
    int columns = 0;
};

// The grid size of a slice: rows x columns, rows x units, or units x columns.
SliceSize CubeSliceSize(CubeView view, const CubeShape& shape);

// The slice at `index` (from 0: the unit, the data column or the value row), its values row
// after row. Cells the file does not hold (a shorter or narrower file, a unit past its end) and
// an index outside the cube read as 0. `whole`, when given, is false when a record the file
// holds could not be read (its cells read as 0 too).
std::vector<double> ReadCubeSlice(AggValueFile& file, CubeView view, int index, const CubeShape& shape, bool* whole = nullptr);

// How writing a slice back ended.
enum class SliceWrite {
    Written,
    Refused,     // the file is missing or not of the table's shape (it was not fitted), is not
                 // writable, `values` is short or the index is outside the cube
    Unread,      // the file did not open (damaged, or its header did not read) or a block of
                 // its records did not read whole
    NotWritten,  // a write failed
    Held,        // another program holds the file: nothing written (files::RefusedAsHeld names it)
};

// Writes the slice back into the same cells of the value file `name` in `folder`, every other
// cell of each record kept. Every record is rewritten, through a work file that replaces the
// file only when whole: unless Written, the file is as it was. The file is held from its read
// to the commit, so that another program's save meanwhile is refused rather than lost; `heldFd`,
// when given, is the caller's hold of it (an editor's ShownFile), carried over to the file written.
SliceWrite WriteCubeSlice(std::string_view name, std::string_view folder, CubeView view, int index, const CubeShape& shape,
                          std::span<const double> values, int heldFd = -1);

// The slice at `index` of the value file `name` in `folder` as it stands, as an editor showing it
// notes it (ShownPart): the file's shape, then the slice's values (ShownUnitBytes). Gone when the
// file is not there, Damaged when it is (AggValueFile::Open's judgement), Unread when it or a
// block of its records did not read.
ShownPart::Now CubeSliceNow(std::string_view name, std::string_view folder, CubeView view, int index, const CubeShape& shape);

}  // namespace qv::sumbrant
