#pragma once
// The list grids and the string grid they build on, by name only: for the headers of forms that
// hold them by pointer.

namespace qv {

class TKvlStringGrid;
class TKvlAutoStringGrid;
class TMyStringGrid;
class ParaEditGrid;
class TKvlDataGrid;

}  // namespace qv
