/*
 * Moves formulas between a formula page and the outside, with a pair of overloads for each page
 * type. Reading hands the rich edit behind the page's EditorLines to a source dialog made for that
 * one call.
 */
#include "aggregation/core/sources/AggFormulaPageCommands.h"

#include "aggregation/core/sources/TREAD_DB_GS.h"
#include "aggregation/core/sources/TREAD_GS.h"
#include "aggregation/core/unitforms/WriteAggTempBlockFile.h"
#include "aggregation/single/DB_GS.h"
#include "aggregation/tables/HZ_GS.h"
#include "core/blocks/BlockFile.h"
#include "core/defpageui/EditorLines.h"
#include "platform/ui/TForm.h"

namespace qv::sumbrant {

bool GetFromSource(HZ_GS& page) {
    auto* editor = dynamic_cast<class EditorLines*>(page.Editor());
    if (editor == nullptr) return false;
    const int copied = ui::NewForm<TREAD_GS>()->CopyAggFormulas(page.Kind(), &editor->Edit());
    editor->Focus();
    return copied > 0;
}

int WriteTempFile(HZ_GS& page) {
    // Save comes first because the block writer is given only the extension, so the page's text
    // has to be stored by then.
    if (page.Save(true) != 1) return 0;
    return WriteAggTempBlockFile(kTextBlockExtension);
}

bool GetFromSource(DB_GS& page) {
    auto* editor = dynamic_cast<class EditorLines*>(page.Editor());
    if (editor == nullptr) return false;
    const int copied = ui::NewForm<TREAD_DB_GS>()->CopySingleTableFormulas(page.Kind(), &editor->Edit());
    editor->Focus();
    return copied > 0;
}

int WriteTempFile(DB_GS& page) {
    // Goes on when Save returns 0, whereas the HZ_GS overload goes on at 1.
    if (page.Save(true) != 0) return 0;
    return WriteAggTempBlockFile(kTextBlockExtension);
}

}  // namespace qv::sumbrant
