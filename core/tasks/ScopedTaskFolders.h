#pragma once
// The formula compiler reads the definitions of other tasks through the context's folders. It
// points them at each task in turn through this scope, which always puts the current task's
// folders back when it ends, also when the compiler leaves by an exception.

#include <string>

#include "core/context/TaskRecord.h"

namespace qv {

class ScopedTaskFolders {
public:
    // Remembers the context's five folders and year text.
    ScopedTaskFolders();
    // Puts them back.
    ~ScopedTaskFolders();
    ScopedTaskFolders(const ScopedTaskFolders&) = delete;
    ScopedTaskFolders& operator=(const ScopedTaskFolders&) = delete;

    // Points the context's folders (PARA, DATA, CODE, JSTJ, ANAL) and year text at a per-unit
    // task. False, the context unchanged, for a record that gives no path (cleared, damaged or
    // an unknown location). The current task's number, record and set stay as they are.
    bool PointAt(const TaskRecord& task);
    // Points only PARA, DATA and the year text at a per-unit task, for a run that reads other
    // tasks' databases while the current task's definitions (ANAL) stay in use. False, the
    // context unchanged, for a record that gives no path.
    bool PointDataAt(const TaskRecord& task);
    // Puts the remembered folders and year text back now; the scope still does at its end.
    void Restore() const;
    // Remembers the context's folders and year text as they are now, in place of the old ones.
    void Remember();

private:
    std::string para_, data_, code_, jstj_, anal_, year_;
};

}  // namespace qv
