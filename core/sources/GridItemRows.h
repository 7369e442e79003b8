#pragma once
// Where the parameter source dialogs put the items they copy into a definition grid: over every
// row, or inserted before the current row with the rows below moved down. Every touched row is
// renumbered and made editable; a grid with a row limit keeps no more rows than it allows.

#include <functional>
#include <string>
#include <vector>

namespace qv {

class TKvlStringGrid;

// Puts `count` items into `grid`, which holds `itemCount` items now: over them (`overwrite`) or
// before the current row (a current row past the row after the list counts as that row). The
// texts of item k (from 0) for columns 1, 2, ... come from `cellsOf`. Returns the item rows the
// grid holds afterwards.
int PlaceItemsInGrid(TKvlStringGrid& grid, bool overwrite, int itemCount, int count,
                     const std::function<std::vector<std::string>(int)>& cellsOf);

}  // namespace qv
