#pragma once
// The value files of an enterprise's upload, one per table: a record file whose user integers 2
// and 3 hold the rows R and columns K, and whose records, read as one block, hold R x K doubles
// row after row. They come from another program, so every count and value is checked.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr int kMaxUploadValues = 16000;

// "ABC.03A" for table 1 of "ABC.03Z": the upload text file's name with its last character
// replaced by the table's letter.
std::string UnitValueFileName(std::string_view uploadName, int table);

enum class [[nodiscard]] ValueFileState {
    Missing,  // not there
    Read,
    Refused,  // damaged: a header refused, R or K negative, R x K above kMaxUploadValues or not
              // what the records hold (short of them or leaving records over), records cut
              // short, or a value not finite
    Unread,   // there, and it did not open or its records did not read
};

struct UnitValues {
    int Rows = 0;
    int Columns = 0;
    std::vector<double> Values;  // Rows x Columns, row after row

    // The value of row r and column c (from 0); 0 outside the file's rows and columns.
    double At(int r, int c) const {
        return r < Rows && c < Columns ? Values[static_cast<std::size_t>(r) * Columns + c] : 0.0;
    }
};

// Reads `name` in `folder` read-only; `values` is filled only when the file was read.
ValueFileState ReadUnitValueFile(std::string_view name, std::string_view folder, UnitValues& values);

}  // namespace qv
