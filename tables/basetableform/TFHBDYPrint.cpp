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

void TFHBDY::DKBBClick() {
    if (RefuseBlankTable(edit_.AnyModified(), columns_->Count(), rows_->Count(), qv::kMessageInformation)) return;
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
    TakeIntoPage(page);
    auto print = qv::ui::NewForm<TCSPreForm>();
    const std::span<const qv::HeaderColumnItem> noColumns;
    const std::span<const qv::HeaderRowItem> noRows;
    switch (page) {
    case kTitlesPage: {
        // The whole definition as it stands on the pages, saved or not.
        qv::TableParamRecord titles = record_;
        ReadTitlesInto(titles);
        const FormulaLines audit = formulas_[0]->SourceLines();
        const FormulaLines compute = formulas_[1]->SourceLines();
        print->PrintTableDefinition(Columns().Items(), titles, Rows().Items(), &audit, &compute, nullptr, nullptr);
        break;
    }
    case kColumnsPage: print->PrintTableDefinition(Columns().Items(), record_, noRows, nullptr, nullptr, nullptr, nullptr); break;
    case kRowsPage: print->PrintTableDefinition(noColumns, record_, Rows().Items(), nullptr, nullptr, nullptr, nullptr); break;
    case kFootPage: break;  // the foot text is not printed here
    case kAuditPage:
    case kComputePage: {
        const FormulaLines lines = FormulaPageAt(page)->SourceLines();
        print->PrintTableDefinition(noColumns, record_, noRows, page == kAuditPage ? &lines : nullptr,
                                    page == kComputePage ? &lines : nullptr, nullptr, nullptr);
        break;
    }
    default: {
        const FormulaLines lines = FormulaPageAt(page)->SourceLines();
        qv::TableParamRecord titled;
        titled.MainTitle = Gb(page == kInterAuditPage ? "分户报表表间审核公式" : "分户报表表间运算公式");
        print->PrintTableDefinition(noColumns, titled, noRows, nullptr, nullptr, page == kInterAuditPage ? &lines : nullptr,
                                    page == kInterComputePage ? &lines : nullptr);
        break;
    }
    }
}

}  // namespace orvenda
