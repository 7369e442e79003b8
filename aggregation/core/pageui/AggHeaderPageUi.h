#pragma once
// The aggregation and single tables' header pages on the definition grid (shown there by the
// shared ShowInGrid): the parameter source dialog fills the grid from another table, task or
// block file, and the block prompt turns the page's work block into a block file (".BLK").

#include "core/defpageui/HeaderPageUi.h"

namespace qv {

class HZ_HBT;
class HZ_ZBT;
class ParaEditGrid;

// Runs this program's parameter source dialog ("参数来源") over the page's grid; true (the page
// reading the grid) when something was copied. The grid gets the focus on column 1 either way.
// False for a page that was never shown in a grid.
bool GetFromSource(HZ_HBT& page);
bool GetFromSource(HZ_ZBT& page);
// The same for a definition form's profile.
bool AggColumnsFromSource(ColumnHeaderPage& page);
bool AggRowsFromSource(RowHeaderPage& page);

// Saves the page to the work block and asks for the block file's name ("写临时文件"); 1 when
// the block file was written, 0 when the page had no item or the prompt was cancelled.
int WriteTempFile(HZ_HBT& page);
int WriteTempFile(HZ_ZBT& page);

}  // namespace qv
