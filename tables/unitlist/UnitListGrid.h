#pragma once
// The list grid of a unit database's enterprises: the mark column "选择", "企业主代码" and
// "企 业 名 称", one row a unit in record order. A database may hold many thousand units, so the
// rows are filled a page at a time from the grid's top row as it scrolls.

#include <array>
#include <functional>

#include <QtCore/QRect>

#include "tables/unitdb/UnitOperations.h"

class QWidget;

namespace qv {

class TMyStringGrid;
class r_open;

// The rows filled at a time.
inline constexpr int kUnitListPageRows = 40;

// The file-mode list grid (controls/lists/FileListGrid.h) with the three columns of these widths,
// one whole row chosen at a time; `columnSizing` lets the person drag column borders.
TMyStringGrid* MakeUnitListGrid(QWidget* parent, const QRect& where, const std::array<int, 3>& widths,
                                bool columnSizing);
// The grid rescaled to the screen's resolution and its column titles written (a form's
// FormCreate: the form itself is scaled by then).
void TitleUnitListGrid(TMyStringGrid& grid);
// Fills a page of rows from the grid's top row (not beyond its last row) with the main codes and
// names of `database`'s units (a unit whose record did not read blank, and the database named
// as not read), emptied past its last unit or when it is closed; `more`, when
// given, fills a row's further columns (`filled` false on the emptied rows). Returns the top row
// filled, for the form to know when a scroll needs another page. A unit that did not read is
// left empty and the page says so, naming the database; `unread`, when given, is set then.
int FillUnitListPage(TMyStringGrid& grid, r_open& database, const UnitListBytes& bytes,
                     const std::function<void(int row, bool filled)>& more = {}, bool* unread = nullptr);

}  // namespace qv
