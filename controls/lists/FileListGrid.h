#pragma once
// The list grids in file mode that forms fill a page at a time from a file as they scroll (a
// unit database, a code library, a merge work file): one header row, the mark column fixed,
// rows chosen whole.

#include <initializer_list>

#include <QtCore/QRect>

class QWidget;

namespace qv {

class TMyStringGrid;

// The grid named "SzTable" at `where` with columns of these widths and no rows yet;
// `multiSelect` takes several marks, `columnSizing` lets the person drag column borders.
TMyStringGrid* MakeFileListGrid(QWidget* parent, const QRect& where, std::initializer_list<int> widths,
                                bool multiSelect, bool columnSizing = false);
// The grid rescaled to the screen's resolution and the column titles (UTF-8) written: a form's
// FormCreate, the form itself being scaled by then.
void TitleFileListGrid(TMyStringGrid& grid, std::initializer_list<const char*> utf8Titles);

}  // namespace qv
