// The form's printouts: the blank table and the definition of the page on display.

#include "core/context/TaskContext.h"
#include "core/defpages/FH_GS.h"
#include "core/headerlayout/PageKinds.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"
#include "printing/defprintform/TCSPreForm.h"
#include "printing/preview/TPreForm.h"
#include "tables/basetableform/TFHBDY.h"

namespace orvenda {

using qv::Gb;

// The blank table prints from the record, columns and rows the form holds, once RefuseBlankTable
// lets it through; record_.Type then picks the plain table or the one under a unit's box. The
// definition print goes by the page on display, with PrintOfPage supplying what goes on paper.
// Either way a newly made preview form takes over.
void TFHBDY::DKBBClick() {
    if (RefuseBlankTable(qv::kMessageInformation)) return;
    // The foot text goes in as a path, while the record and headers go in as objects.
    const std::string foot = qv::Context().ParaFolder + qv::FootTextFileName(qv::DefinitionPageKind::BaseTable, table_);
    auto preview = qv::ui::NewForm<TPreForm>();
    if (record_.Type == 'N') {
        preview->PrintTableFromMemory(record_, Columns().Items(), true, foot, nullptr, Rows().Items());
    } else {
        preview->PrintUnitTable(record_, Columns().Items(), true, {}, {}, foot, nullptr, Rows().Items());
    }
}

void TFHBDY::PrintfileClick() {
    const int page = CurrentPage();
    const PagePrint p = PrintOfPage(page);
    if (page == kFootPage) return;  // the foot text is not printed here
    qv::ui::NewForm<TCSPreForm>()->PrintTableDefinition(p.columns, p.record, p.rows, p.Formulas(0), p.Formulas(1),
                                                        p.Formulas(2), p.Formulas(3));
}

}  // namespace orvenda
