/*
 * Installs the callback that opens the code library editor, building a new form for each call.
 */
#include "codelib/editor/TDMBJ.h"
#include "core/shell/FormEntries.h"
#include "platform/ui/TForm.h"

namespace orvenda {

void RegisterCodeEditor() {
    qv::orvenda::Forms().EditCodeLibrary = [](const std::string& library) {
        auto form = qv::ui::NewForm<TDMBJ>();
        form->Execute(library);
    };
}

}  // namespace orvenda
