#pragma once
// A database opened to be listed or shown: one shorter than its header's count is refused as
// damaged however it is opened. The store takes such a file when it is opened only to read and
// gives the records that are whole; a list that reads the first bytes of each record, or a view
// of one unit, would then show a cut database as if it were whole.

#include <string_view>

namespace qv {

class r_open;

// Opens `name` of `folder` as r_open::Open does and returns what it returned; a file cut short of
// its count is closed and 0 returned, as for a damaged header, so that ShowFileOpenFault names it
// damaged ("(<name>)文件已损坏").
[[nodiscard]] int OpenWholeDatabase(r_open& database, std::string_view name, std::string_view folder, int access);

}  // namespace qv
