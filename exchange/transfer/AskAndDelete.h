#pragma once
// The delete tab of the unload/load forms, and any other delete of files a person chose: one
// question ("确实要将文件放入回收站吗?" or "确实要将文件删除吗?") for the whole list, then the
// files removed as one commit, so that a process ended part way leaves all of them or none. A
// file for the desktop's trash gets a second name beforehand, which goes into the trash once the
// commit went through (TrashEntries): a run ended before it leaves no entry. A file that cannot
// go stops the delete before anything is removed and is named in one message. Each file is held
// from before the question to the commit, so that another program's save between the two is
// refused (said in use), never removed with the file untold; one another program holds, or whose
// hold did not read, is said before anything is asked.

#include <string>
#include <vector>

namespace qv {

struct ShownTarget;

// NotAsShown: the file a form showed was changed or removed since (or did not read, or another
// program holds it): nothing removed, said.
enum class DeleteOutcome { Declined, Deleted, Failed, NotAsShown };

// `shown`, when given, is a file the form listed the names from (a table directory): held with the
// others and found as shown before the question, else nothing is removed and it is said
// ("(<path>)显示后已被其它程序改变,没有删除").
DeleteOutcome AskAndDelete(const std::vector<std::string>& names, const std::string& folder, bool toTrash,
                           const ShownTarget* shown = nullptr);

// The question alone ("确实要将文件放入回收站吗?" with `toTrash`, else "确实要将文件删除吗?"):
// true when the person said Yes.
bool AskToDelete(bool toTrash);

}  // namespace qv
