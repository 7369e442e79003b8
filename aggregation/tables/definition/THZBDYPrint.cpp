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
    TakeIntoPage(page);
    auto print = ui::NewForm<TCSPreForm>();
    const std::span<const HeaderColumnItem> noColumns;
    const std::span<const HeaderRowItem> noRows;
    switch (page) {
    case kTitlesPage: {
        // The whole definition as it stands on the pages, saved or not.
        TableParamRecord titles = record_;
        ReadTitlesInto(titles);
        const FormulaLines audit = formulas_[0]->SourceLines();
        const FormulaLines compute = formulas_[1]->SourceLines();
        print->PreviewAggTableParameters(Columns().Items(), titles, Rows().Items(), &audit, &compute, nullptr, nullptr);
        break;
    }
    case kColumnsPage:
        print->PreviewAggTableParameters(Columns().Items(), record_, noRows, nullptr, nullptr, nullptr, nullptr);
        break;
    case kRowsPage:
        print->PreviewAggTableParameters(noColumns, record_, Rows().Items(), nullptr, nullptr, nullptr, nullptr);
        break;
    case kAuditPage:
    case kComputePage: {
        const FormulaLines lines = FormulaPageAt(page)->SourceLines();
        print->PreviewAggTableParameters(noColumns, record_, noRows, page == kAuditPage ? &lines : nullptr,
                                         page == kComputePage ? &lines : nullptr, nullptr, nullptr);
        break;
    }
    default: {
        const FormulaLines lines = FormulaPageAt(page)->SourceLines();
        TableParamRecord titled;
        titled.MainTitle = Gb(page == kInterAuditPage ? "分户报表表间审核公式" : "分户报表表间运算公式");
        print->PreviewAggTableParameters(noColumns, titled, noRows, nullptr, nullptr,
                                         page == kInterAuditPage ? &lines : nullptr,
                                         page == kInterComputePage ? &lines : nullptr);
        break;
    }
    }
}

void THZBDY::DKBBClick() {
    if (RefuseBlankTable(EditState().AnyModified(), Columns().Count(), Rows().Count(), kMessageError)) return;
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
