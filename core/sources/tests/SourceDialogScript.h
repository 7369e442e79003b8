#pragma once
// Driving the source dialogs from a test script: the tab a person clicks, the list row they
// choose, the texts the list shows.

#include <memory>
#include <string>
#include <vector>

#include <QtWidgets/QTabBar>

#include "controls/lists/ParaEditGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

inline void ClickTab(ui::TForm& form, int tab) { Find<TCEOTabControl>(form, "BlockRead").TabBar()->setCurrentIndex(tab); }

inline void ChooseListRow(ui::TForm& form, int row) { Find<TMyStringGrid>(form, "XZBB").SetRow(row); }

// A definition grid of `cols` columns holding `items` (column 1 texts), current row `row`, at
// most `maxRow` rows (0: no limit).
inline std::unique_ptr<ParaEditGrid> ItemGrid(const std::vector<std::string>& items, int row, int cols, int maxRow = 0) {
    auto grid = std::make_unique<ParaEditGrid>();
    grid->SetColCount(cols);
    grid->SetRowCount(static_cast<int>(items.size()) + 1);
    grid->SetMaxRow(maxRow);
    for (std::size_t i = 0; i < items.size(); ++i) grid->SetCells(1, static_cast<int>(i) + 1, items[i]);
    grid->SetRow(row);
    return grid;
}

// Column `col` of a grid's rows below its title.
inline std::vector<std::string> GridColumn(const TKvlStringGrid& grid, int col = 1) {
    std::vector<std::string> texts;
    for (int row = 1; row < grid.RowCount(); ++row) texts.push_back(grid.GetCells(col, row));
    return texts;
}

// Column `col` of the list's data rows.
inline std::vector<std::string> ListColumn(ui::TForm& form, int col = 1) {
    TMyStringGrid& list = Find<TMyStringGrid>(form, "XZBB");
    std::vector<std::string> texts;
    for (int row = 1; row <= list.AvRow(); ++row) texts.push_back(list.GetCells(col, row));
    return texts;
}

}  // namespace qv::test
