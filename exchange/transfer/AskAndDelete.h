#pragma once
// The delete tab of the unload/load forms: one question ("确实要将文件放入回收站吗?" or
// "确实要将文件删除吗?") for the whole list, then each file removed or moved into the desktop's
// trash; files that stay are named in one message.

#include <string>
#include <vector>

namespace qv {

enum class DeleteOutcome { Declined, Deleted, Failed };

DeleteOutcome AskAndDelete(const std::vector<std::string>& names, const std::string& folder, bool toTrash);

}  // namespace qv
