#pragma once
// Reads a workbook back through openpyxl (xlsx_cells.py): its sheets, and for every cell that
// holds something its kind, value and font. Rows and columns count from 0, as the writer's do.
// Available() is false where python3-openpyxl is not installed (scripts/install.sh installs it);
// tests then skip.

#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

struct XlsxCell {
    int row = 0;
    int column = 0;
    char kind = 0;       // 'n' number, 's' text (openpyxl's data types)
    std::string text;    // UTF-8; a number as Python's repr() writes it
    double number = 0;   // for kind 'n'
    std::string fontName;
    double fontSize = 0;
};

struct XlsxSheet {
    std::string name;  // UTF-8
    bool gridLines = true;
    bool headings = true;
    std::vector<XlsxCell> cells;  // by row, then column
    // The cell at (column, row), or nullptr when it holds nothing.
    const XlsxCell* At(int column, int row) const;
};

struct XlsxBook {
    bool available = true;  // false: openpyxl missing
    bool opened = false;    // false: the file is not a workbook (error says why)
    std::string error;
    std::vector<XlsxSheet> sheets;
};

XlsxBook ReadXlsxCells(const std::filesystem::path& workbook);

}  // namespace qv::test
