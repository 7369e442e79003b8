/*
 * Builds a grid in file mode with whole-row selection and one fixed row and column, and later
 * writes its titles. The column count comes from the list of widths, so each width has its column.
 */
#include "controls/lists/FileListGrid.h"

#include "controls/lists/TMyStringGrid.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"

namespace qv {

TMyStringGrid* MakeFileListGrid(QWidget* parent, const QRect& where, std::initializer_list<int> widths,
                                bool multiSelect, bool columnSizing) {
    auto* grid = new TMyStringGrid(parent);
    grid->setObjectName("SzTable");
    grid->setGeometry(where);
    grid->SetFileGrid(true);
    grid->SetColCount(static_cast<int>(widths.size()));
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    int col = 0;
    for (int width : widths) grid->SetColWidths(col++, width);
    TGridOptions options{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect, goDrawFocusSelected};
    if (columnSizing) options << goColSizing;
    grid->SetOptions(options);
    grid->MultiSelect = multiSelect;
    grid->SetAvRow(0);
    return grid;
}

void TitleFileListGrid(TMyStringGrid& grid, std::initializer_list<const char*> utf8Titles) {
    grid.ModifyScaled(ui::ScreenPixelsPerInch(), ui::ssBoth);
    int col = 0;
    // Titles fill the fixed row 0 from column 0 on, the fixed column included, so a list starts
    // with the title of that column.
    for (const char* title : utf8Titles) grid.SetCells(col++, 0, Gb(title));
}

}  // namespace qv
