#pragma once
// OutsideDataBlockFile: values of one fixed table that belong to no running unit, a record file
// the user names (in the install root's TEMP folder, or on a floppy or fixed disk). User
// integers 2 and 3 hold its rows and columns; its values are doubles row after row, either one
// record per row (record length columns x 8) or one record holding them all. Both layouts put
// the same bytes after the header, so a reader takes the values as one run of rows x columns.
//
// A block may come from another machine on a floppy: reading checks the header and every count
// before use and refuses a value that is not a finite number.

#include <span>
#include <string_view>
#include <vector>

namespace qv {

class OutsideDataBlockFile {
public:
    enum class [[nodiscard]] State { Read, Missing, Refused };

    // Reads the block at the Windows path `path` into a table of rows x columns (`cells`, row by
    // row): a cell of a row and column that both the block and the table have takes the
    // block's value, every other cell is 0. A block of no columns and no records reads as zeros; one of
    // no columns over records is refused. `recordPerRow`
    // tells the block's layout (false for a block of one record, a missing one or one of no
    // columns). `cells` and `recordPerRow` are set only when Read or Missing.
    static State Read(std::string_view path, int rows, int columns, std::vector<double>& cells, bool& recordPerRow);

    // Writes rows x columns `cells` as the block at `path`, one record per row or one record,
    // through a work file beside it: the old block stays as it was when a step fails (false).
    // `heldFd`, when given, is the caller's hold of the block (ShownFile), carried over to the new one.
    static bool Write(std::string_view path, int rows, int columns, std::span<const double> cells, bool recordPerRow,
                      int heldFd = -1);
};

}  // namespace qv
