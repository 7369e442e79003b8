#pragma once
// The definitions a save's compile reads (the table directory, the code structure, the task list
// and each participating task's, a table's task list), each held from its read until the save
// ends, past its commit: another program's save of one meanwhile is refused and said in use
// there, so that formulas are never saved compiled against definitions no longer there. While
// one stands on this thread every formula compiler load (cffx) holds what it reads through it;
// another compiler's page holds its own reads (Hold).

#include <string>

#include "core/formula/cffx.h"
#include "core/helpers/WorkCopies.h"

namespace qv {

class DefinitionHolds {
public:
    DefinitionHolds();
    ~DefinitionHolds();
    DefinitionHolds(const DefinitionHolds&) = delete;
    DefinitionHolds& operator=(const DefinitionHolds&) = delete;

    // Holds `winPath` (there or not) in the innermost DefinitionHolds of this thread; true with
    // none standing. False when another program holds it for writing (files::RefusedAsHeld names
    // it) or its hold did not read: the compile takes it as a definition that did not read, which
    // ShowFileReadFault says in use, or not read.
    [[nodiscard]] static bool Hold(const std::string& winPath);

private:
    WorkCopies holds_;
    cffx::ReadHook hook_;
    DefinitionHolds* outer_;
};

}  // namespace qv
