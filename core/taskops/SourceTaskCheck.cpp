/*
 * Decides whether a task can serve as the other side of a cross-task operation, showing a message
 * with each refusal. CheckSourceTask turns away the current task first, then either looks on disk
 * for a code structure and a code library or compares period kinds. The two disk checks answer
 * Yes, No or Unread, and Unread means the fault has already been shown.
 */
#include "core/taskops/SourceTaskCheck.h"

#include <cerrno>

#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/taskops/TaskMessages.h"
#include "core/tasks/TaskPaths.h"
#include "platform/text/Gb2312.h"

namespace qv {
namespace {

constexpr std::string_view kCodeStructureName = "DMJG.QVF";

bool Refuse(int kind, const char* utf8Text) {
    ShowTaskMessage(kind, utf8Text);
    return false;
}

// What a look at the source task's files found: a file that did not open or a folder that did
// not list is said (named) and tells neither that the task has it nor that it lacks it.
enum class Found { Yes, No, Unread };

Found HasCodeStructure(const TaskRecord& task) {
    std::string para;
    UnitTaskPaths(task, para, kParaPath);
    if (para.empty()) return Found::No;
    r_open structure;
    const int opened = structure.Open(kCodeStructureName, para, kAccessRead);
    // Only -ENOENT counts as a missing structure; zero or any other negative result is shown as an
    // open fault.
    if (opened == -ENOENT) return Found::No;
    if (opened <= 0) {
        ShowFileOpenFault(para + std::string(kCodeStructureName), opened);
        return Found::Unread;
    }
    return structure.RecordCount() > 0 ? Found::Yes : Found::No;
}

Found HasCodeLibraryOfItsYear(const TaskRecord& task) {
    std::string code;
    UnitTaskPaths(task, code, kCodePath);
    if (code.empty()) return Found::No;
    // A YearSuffix of 24 gives the pattern *.24C in the CODE folder.
    const FileListing listed = ListFileRecords(code + "*." + task.YearSuffix() + "C", 1);
    if (listed.Failed()) {
        ShowFileReadFault(code);
        return Found::Unread;
    }
    return listed.files.empty() ? Found::No : Found::Yes;
}

}  // namespace

bool CheckSourceTask(const TaskRecord& task, int mode) {
    const TaskContext& context = Context();
    // A CurrentTaskNumber of 0 skips this test; otherwise the FolderId values are compared without
    // regard to case.
    if (context.CurrentTaskNumber != 0 && SameIdentifier(task.FolderId, context.CurrentTask.FolderId)) {
        return Refuse(kMessageError, "不能选择当前任务");
    }
    if (mode == kSourceCodeLibrary) {
        const Found structure = HasCodeStructure(task);
        if (structure == Found::Unread) return false;
        if (structure == Found::No) return Refuse(kMessageError, "来源任务没有代码库结构");
        const Found library = HasCodeLibraryOfItsYear(task);
        if (library == Found::Unread) return false;
        if (library == Found::No) return Refuse(kMessageInformation, "来源任务代码库不存在");
        // This mode accepts a task of another period kind, since the comparison below is not
        // reached.
        return true;
    }
    if (task.PeriodKind != context.CurrentTask.PeriodKind) return Refuse(kMessageError, "任务类别不同");
    return true;
}

}  // namespace qv
