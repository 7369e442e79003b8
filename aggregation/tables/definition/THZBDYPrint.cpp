// The form's printouts: the definition of the page on display (参数打印) and the blank table.

#include <vector>

#include "aggregation/core/print/SumbrantParameterPrint.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/tables/definition/THZBDY.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/PageKinds.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace {

// A C table's blank form: its label columns (the first, and the second when it is a row-number
// column, stored as L) and ten blank data columns in place of the floating ones.
std::vector<HeaderColumnItem> BlankFloatingColumns(const std::vector<HeaderColumnItem>& items) {
    std::vector<HeaderColumnItem> columns;
    if (!items.empty()) columns.push_back(items[0]);
    if (items.size() > 1 && items[1].Attrib == 'L') columns.push_back(items[1]);
    HeaderColumnItem blank;
    blank.Caption = "  ";
    blank.Layer = 1;
    blank.Dec = 0;
    blank.Attrib = 'N';
    blank.Width = 10;
    columns.insert(columns.end(), 10, blank);
    return columns;
}

}  // namespace

void THZBDY::PrintfileClick() {
    const int page = CurrentPage();
    if (page == kFootPage) return;  // the foot text is not printed here
    const PagePrint p = PrintOfPage(page);
    ui::NewForm<TCSPreForm>()->PreviewAggTableParameters(p.columns, p.record, p.rows, p.Formulas(0), p.Formulas(1),
                                                         p.Formulas(2), p.Formulas(3));
}

void THZBDY::DKBBClick() {
    if (RefuseBlankTable(kMessageError)) return;
    const std::string foot =
        Context().ParaFolder + FootTextFileName(DefinitionPageKind::AggregationTable, table_);
    auto preview = ui::NewForm<TPreForm>();
    if (record_.Type == 'C') {
        const std::vector<HeaderColumnItem> columns = BlankFloatingColumns(Columns().Items());
        preview->PrintTableFromMemory(record_, columns, Rows().Items(), nullptr, foot, true);
    } else if (record_.Type == 'F') {
        preview->PrintTableFromFile(record_, Columns().Items(), {}, {}, {}, foot, true);
    } else {
        preview->PrintTableFromMemory(record_, Columns().Items(), Rows().Items(), nullptr, foot, true);
    }
}

}  // namespace qv::sumbrant
