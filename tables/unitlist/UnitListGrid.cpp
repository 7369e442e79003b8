#include "tables/unitlist/UnitListGrid.h"

#include <vector>

#include "controls/lists/TMyStringGrid.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"

namespace qv {

TMyStringGrid* MakeUnitListGrid(QWidget* parent, const QRect& where, const std::array<int, 3>& widths,
                                bool columnSizing) {
    auto* grid = new TMyStringGrid(parent);
    grid->setObjectName("SzTable");
    grid->setGeometry(where);
    grid->SetFileGrid(true);
    grid->SetColCount(3);
    grid->SetFixedRows(1);
    grid->SetFixedCols(1);
    for (int col = 0; col < 3; ++col) grid->SetColWidths(col, widths[static_cast<std::size_t>(col)]);
    TGridOptions options{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRowSelect, goDrawFocusSelected};
    if (columnSizing) options << goColSizing;
    grid->SetOptions(options);
    grid->MultiSelect = false;
    grid->SetAvRow(0);
    return grid;
}

void TitleUnitListGrid(TMyStringGrid& grid) {
    grid.ModifyScaled(ui::ScreenPixelsPerInch(), ui::ssBoth);
    const char* titles[] = {"选择", "企业主代码", "企 业 名 称"};
    for (int col = 0; col < 3; ++col) grid.SetCells(col, 0, Gb(titles[col]));
    grid.SetAlignCol(2, myLeft);
}

int FillUnitListPage(TMyStringGrid& grid, r_open& database, const UnitListBytes& bytes,
                     const std::function<void(int row, bool filled)>& more) {
    const int top = grid.TopRow();
    const std::vector<UnitRow> rows =
        database.IsOpen() ? ReadUnitRows(database, bytes, top, kUnitListPageRows) : std::vector<UnitRow>{};
    for (int k = 0; k < kUnitListPageRows; ++k) {
        const int row = top + k;
        if (row >= grid.RowCount()) break;
        const bool filled = k < static_cast<int>(rows.size());
        grid.SetCells(1, row, filled ? rows[static_cast<std::size_t>(k)].Code : std::string());
        grid.SetCells(2, row, filled ? rows[static_cast<std::size_t>(k)].Name : std::string());
        if (more) more(row, filled);
    }
    grid.DisplayMark();
    grid.update();
    return top;
}

}  // namespace qv
