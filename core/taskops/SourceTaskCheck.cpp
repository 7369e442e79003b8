#include "core/taskops/SourceTaskCheck.h"

#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/messages/CodedMessage.h"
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

bool HasCodeStructure(const TaskRecord& task) {
    std::string para;
    UnitTaskPaths(task, para, kParaPath);
    if (para.empty()) return false;
    r_open structure(kCodeStructureName, para, kAccessRead);
    return structure.IsOpen() && structure.RecordCount() > 0;
}

bool HasCodeLibraryOfItsYear(const TaskRecord& task) {
    std::string code;
    UnitTaskPaths(task, code, kCodePath);
    return !code.empty() && !ListFiles(code + "*." + task.YearSuffix() + "C", 1).empty();
}

}  // namespace

bool CheckSourceTask(const TaskRecord& task, int mode) {
    const TaskContext& context = Context();
    if (context.CurrentTaskNumber != 0 && SameIdentifier(task.FolderId, context.CurrentTask.FolderId)) {
        return Refuse(kMessageError, "不能选择当前任务");
    }
    if (mode == kSourceCodeLibrary) {
        if (!HasCodeStructure(task)) return Refuse(kMessageError, "来源任务没有代码库结构");
        if (!HasCodeLibraryOfItsYear(task)) return Refuse(kMessageInformation, "来源任务代码库不存在");
        return true;
    }
    if (task.PeriodKind != context.CurrentTask.PeriodKind) return Refuse(kMessageError, "任务类别不同");
    return true;
}

}  // namespace qv
