/*
 * Moves text pages to and from other sources: the source dialog fills the page's rich edit
 * directly, while an outgoing page is saved into the work block before the block file is written.
 */
#include "core/defpageui/TextPageCommands.h"

#include "core/blocks/BlockFile.h"
#include "core/defpages/FH_BDSM.h"
#include "core/defpages/FH_GS.h"
#include "core/defpageui/EditorLines.h"
#include "core/sources/TGSLY.h"
#include "core/sources/WriteTempBlockFile.h"
#include "platform/ui/TForm.h"

namespace qv {

bool GetFromSource(FH_GS& page) {
    // Null when the page's lines are no EditorLines.
    auto* editor = dynamic_cast<class EditorLines*>(page.Editor());
    if (editor == nullptr) {
        return false;
    }
    const int copied = ui::NewForm<TGSLY>()->CopyFormulasToEditor(static_cast<int>(page.Kind()), &editor->Edit());
    editor->Focus();
    return copied > 0;
}

int WriteTempFile(FH_GS& page) {
    page.Save(true);
    return WriteTempBlockFile(kTextBlockExtension);
}

int WriteTempFile(FH_BDSM& page) {
    page.Save(true);
    return WriteTempBlockFile(kTextBlockExtension);
}

}  // namespace qv
