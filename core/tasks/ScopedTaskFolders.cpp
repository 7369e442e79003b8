/*
 * Redirects the shared context's task folders and year text, and puts a remembered copy back
 * afterwards. Remember takes the copy, PointAt and PointDataAt overwrite the context, and Restore,
 * which the destructor runs too, writes the copy back without discarding it. Scopes that overlap
 * must therefore end in reverse order.
 */
#include "core/tasks/ScopedTaskFolders.h"

#include "core/context/TaskContext.h"
#include "core/tasks/TaskPaths.h"

namespace qv {

ScopedTaskFolders::ScopedTaskFolders() { Remember(); }

void ScopedTaskFolders::Remember() {
    const TaskContext& context = Context();
    para_ = context.ParaFolder;
    data_ = context.DataFolder;
    code_ = context.CodeFolder;
    jstj_ = context.JstjFolder;
    anal_ = context.AnalFolder;
    year_ = context.CurrentYearText;
}

ScopedTaskFolders::~ScopedTaskFolders() { Restore(); }

void ScopedTaskFolders::Restore() const {
    TaskContext& context = Context();
    context.ParaFolder = para_;
    context.DataFolder = data_;
    context.CodeFolder = code_;
    context.JstjFolder = jstj_;
    context.AnalFolder = anal_;
    context.CurrentYearText = year_;
}

bool ScopedTaskFolders::PointAt(const TaskRecord& task) {
    std::string paths[6];
    // The path kind doubles as the index, so the kinds must stay within 0 to 5. The context is
    // written only after the check below, so a refusal needs no undoing.
    for (int kind = kTaskFolderPath; kind <= kAnalPath; ++kind) {
        UnitTaskPaths(task, paths[kind], kind);
    }
    if (paths[kTaskFolderPath].empty()) {
        return false;
    }
    TaskContext& context = Context();
    context.ParaFolder = paths[kParaPath];
    context.DataFolder = paths[kDataPath];
    context.CodeFolder = paths[kCodePath];
    context.JstjFolder = paths[kJstjPath];
    context.AnalFolder = paths[kAnalPath];
    context.CurrentYearText = task.Year;
    return true;
}

// CODE, JSTJ and ANAL keep what the context holds at the call; after a PointAt those are that
// task's folders, not the remembered ones.
bool ScopedTaskFolders::PointDataAt(const TaskRecord& task) {
    std::string para;
    std::string data;
    UnitTaskPaths(task, para, kParaPath);
    UnitTaskPaths(task, data, kDataPath);
    if (para.empty() || data.empty()) {
        return false;
    }
    TaskContext& context = Context();
    context.ParaFolder = para;
    context.DataFolder = data;
    context.CurrentYearText = task.Year;
    return true;
}

}  // namespace qv
