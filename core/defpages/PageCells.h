#pragma once
// What a grid page (headers, extraction formulas) needs of its grid: counts, cell texts as
// GB2312, the current cell and top row, row marks and the clip settings. Row 0 holds the
// headings and column 0 the row numbers; data rows count from 1. The pages work on this
// interface, so their reading, checks and saving run without widgets (MemoryCells) and the same
// page object binds to the real definition grid (core/defpageui GridCells).

#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class CellAlign { Right, Left, Center };
enum class CellCase { Normal, Upper };
// The characters a cell accepts: numbers with a point and sign, digits and sign, letters, any.
enum class CellChars { Float, Number, Alpha, Any };

// One column as a page lays it out; widths are for 96 pixels per inch.
struct PageColumn {
    std::string Heading;  // GB2312
    int Width = 0;
    CellAlign Align = CellAlign::Left;
    int MaxLength = 0;  // bytes; 0 no limit
    CellCase Case = CellCase::Normal;
    CellChars Chars = CellChars::Any;
};

class PageCells {
public:
    virtual ~PageCells() = default;

    // Lays the grid out: one heading row, the columns (column 0 first), `fixedCols` of them
    // fixed, at most `maxRow` data rows; widths scaled from 96 to `pixelsPerInch`. Clears the
    // cells and the marks, leaves one data row.
    virtual void LayOut(const std::vector<PageColumn>& columns, int fixedCols, int maxRow, int pixelsPerInch) = 0;

    // Counts include the heading row and the row-number column.
    virtual int ColCount() const = 0;
    virtual int RowCount() const = 0;
    virtual void SetRowCount(int rows) = 0;
    virtual int MaxRow() const = 0;

    virtual std::string Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, std::string_view text) = 0;
    // Empties every data cell (headings and row numbers stay).
    virtual void ClearCells() = 0;

    virtual int Col() const = 0;
    virtual int Row() const = 0;
    virtual int TopRow() const = 0;
    virtual void SetCol(int col) = 0;
    virtual void SetRow(int row) = 0;
    virtual void SetTopRow(int row) = 0;

    // Row marks by grid row (from 1).
    virtual void ClearMarks() = 0;
    virtual void SetMark(int row) = 0;
    virtual bool Marked(int row) const = 0;

    // What a copy through the exchange file writes and a paste compares.
    virtual void SetClip(int kind, int col) = 0;
    // Gives the grid the keyboard focus; nothing for cells without a window.
    virtual void Focus() = 0;
};

}  // namespace qv
