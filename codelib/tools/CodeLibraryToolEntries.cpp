/*
 * Connects four entries of the shared form table to the code-library tools; each entry creates its
 * form and passes the caller's choice to Execute. RegisterCodeLibraryTools has to run before the
 * shell calls one of these entries.
 */
#include "codelib/tools/TDB_JK.h"
#include "codelib/tools/TDM_DYGX.h"
#include "codelib/tools/TDM_HB.h"
#include "codelib/tools/TDM_SH.h"
#include "core/shell/FormEntries.h"
#include "platform/ui/TForm.h"

namespace orvenda {

void RegisterCodeLibraryTools() {
    qv::orvenda::FormEntries& forms = qv::orvenda::Forms();
    forms.AuditCodeLibrary = [](const std::string& library) { qv::ui::NewForm<TDM_SH>()->Execute(library); };
    forms.MakeEmptyDatabase = [](const std::string& library) { qv::ui::NewForm<TDB_JK>()->Execute(library); };
    forms.MapBaseCodeLibrary = [](const qv::TaskRecord& source) { qv::ui::NewForm<TDM_DYGX>()->Execute(source); };
    forms.MergeCodeLibraries = [](const std::vector<std::string>& libraries) {
        qv::ui::NewForm<TDM_HB>()->Execute(libraries);
    };
}

}  // namespace orvenda
