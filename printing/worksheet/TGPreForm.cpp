#include "printing/worksheet/TGPreForm.h"

#include <algorithm>

#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/PageMessages.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/FormRegistry.h"
#include "printing/unitcolumns/HeaderItemFiles.h"

namespace orvenda {

namespace {

// The header editor's kind for a worksheet's labels and unit block.
constexpr int kWorksheetHeaderKind = 10;

}  // namespace

TGPreForm::TGPreForm(QWidget* parent) : WorksheetPreview(parent, kUnitWorksheet, kWorksheetHeaderKind) { SetHelpContext(13200); }

TGPreForm::~TGPreForm() { database_.Close(); }

int TGPreForm::PrintWorksheet(int table, const qv::TableParamRecord& record, std::span<const double> totals,
                              std::span<const qv::HeaderColumnItem> columns, const std::string& database,
                              std::span<const qv::FieldDescriptor> cells, std::span<const int> indicators) {
    EnsureCreated();
    database_.Close();
    const bool opened = database_.Open(database, qv::Context().DataFolder, qv::kAccessRead) > 0;
    const int units = opened ? std::max(database_.RecordCount(), 0) : 0;
    nameField_ = qv::FieldDescriptor{};
    if (opened && database_.FieldCount() >= 2 && database_.ReadField(2, nameField_) <= 0) {
        // Without the name field every unit's column would go unnamed.
        qv::ShowFileReadFault(database_.Path());
        database_.Close();
        return 0;
    }

    std::vector<qv::HeaderRowItem> rows;
    // The caller refused a missing or empty header; one that does not read gives no rows.
    (void)ReadRowItemFile(qv::BaseRowHeaderName(qv::CurrentYearDigits(), qv::BaseTableLetter(table)),
                    qv::Context().ParaFolder, rows);
    source_ = std::make_unique<DatabaseUnitColumns>(totals, cells, record.Rows, record.Columns, database_, nameField_, units);
    layout_.Build(record, columns, std::move(rows), indicators, *source_);
    ShowWorksheet(record);
    database_.Close();
    source_.reset();
    return 1;
}

QV_REGISTER_FORM(TGPreForm)

}  // namespace orvenda
