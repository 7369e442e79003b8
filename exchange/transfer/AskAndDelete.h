#pragma once
// The delete tab of the unload/load forms, and any other delete of files a person chose: one
// question ("确实要将文件放入回收站吗?" or "确实要将文件删除吗?") for the whole list, then the
// files removed as one commit, so that a process ended part way leaves all of them or none. A
// file for the desktop's trash gets a second name beforehand, which goes into the trash once the
// commit went through (TrashEntries): a run ended before it leaves no entry. A file that cannot
// go stops the delete before anything is removed and is named in one message.

#include <string>
#include <vector>

namespace qv {

enum class DeleteOutcome { Declined, Deleted, Failed };

DeleteOutcome AskAndDelete(const std::vector<std::string>& names, const std::string& folder, bool toTrash);

// The question alone ("确实要将文件放入回收站吗?" with `toTrash`, else "确实要将文件删除吗?"):
// true when the person said Yes.
bool AskToDelete(bool toTrash);

}  // namespace qv
