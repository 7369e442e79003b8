#pragma once
// UploadFile: one running unit's data of one table, carried to another installation,
// "<code>.<MM><T>" ("<code>.<T>" in a task without periods); a unit without a code goes under the
// task's identifier. For a fixed (X) table it is a record file with one record per row (columns
// doubles), as many records as rows, user integers 2 and 3 the rows and columns: the unit's
// record of the AggValueFile cut into rows. For a floating (F, C) table it is a byte copy of the
// unit's FloatingTableFile.
//
// Upload files come from elsewhere, so reading one checks everything a reader relies on.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class UploadFile {
public:
    // Missing only when no file of the name is there; Unread when one is there but did not open
    // or read (a failing disk), which is never taken for no upload.
    enum class [[nodiscard]] State { Read, Missing, Refused, Unread };

    // "%s.%02d%c" (code, period, letter), "%s.%c" for period 0; an empty code takes `taskId`.
    static std::string Name(std::string_view code, std::string_view taskId, int period, char letter);

    // Writes a fixed table's upload file (rows x columns cells, row by row) whole through a work
    // file; false (nothing left behind) when a step failed.
    static bool WriteFixed(std::string_view name, std::string_view folder, int rows, int columns,
                           std::span<const double> cells);
    // Copies a unit's floating-table file byte for byte to the upload file; false when the source
    // cannot be read or the copy failed (the target as it was).
    static bool CopyFloating(std::string_view sourceName, std::string_view sourceFolder, std::string_view name,
                             std::string_view folder);

    // Reads a fixed table's upload file into a table of rows x columns. The file's own shape is
    // its user integers 2 and 3 (rows', columns'): it is accepted only when it is a record file of
    // plain records with the signature, record length columns' x 8, at least rows' whole records
    // and finite values (the shared value-file reader's checks). Each cell both shapes share goes
    // to the same row and column, every other cell is 0. `cells` (rows x columns) is filled only
    // when Read.
    static State ReadFixed(std::string_view name, std::string_view folder, int rows, int columns,
                           std::vector<double>& cells);
    // Checks a floating-table upload file for a table of type 'F' or 'C' whose records hold
    // `values` values: its record length and v must be the table's and its records whole.
    static State CheckFloating(std::string_view name, std::string_view folder, char type, int values);
    // CheckFloating, then the file read whole into `bytes` (filled only when Read).
    static State ReadFloating(std::string_view name, std::string_view folder, char type, int values, std::string& bytes);
};

}  // namespace qv
