#pragma once
// The columns of an on-screen data grid taken from a horizontal header file: hidden columns
// left out, the label and row-number columns first, as many data columns as asked for, and
// widths fitted to a line of the given width.

#include <string_view>
#include <vector>

#include "core/layout/HeaderItems.h"

namespace qv {

// Reads header file `name` in `folder` into `items` up to `mostDataColumns` data columns (F, N,
// C, V); a '#' item restarts the list after the label. Marks are removed from the captions.
// When the first item is a label and an F or N column exists, `fitted` receives the number of
// data columns that fit into `lineWidth` characters and the widths are set (labels, row
// numbers, data columns); otherwise `fitted` is 0 and the widths stay. Returns the number of
// items kept; 0 for a missing, empty or damaged file; -1 (no items) for a file that is there but
// did not read to its count (a failing disk, a file cut short, a header counting records it
// does not hold), which is never a shorter header.
int FitHeaderColumns(std::string_view name, std::string_view folder, std::vector<HeaderColumnItem>& items,
                     int mostDataColumns, int& fitted, int lineWidth);

}  // namespace qv
