#include "printing/worksheet/TGPreForm.h"

#include <algorithm>

#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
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
    database_.Open(database, qv::Context().DataFolder, qv::kAccessRead);
    const int units = database_.IsOpen() ? std::max(database_.RecordCount(), 0) : 0;
    nameField_ = qv::FieldDescriptor{};
    if (database_.IsOpen() && database_.FieldCount() >= 2) database_.ReadField(2, nameField_);

    std::vector<qv::HeaderRowItem> rows;
    ReadRowItemFile(qv::BaseRowHeaderName(qv::CurrentYearDigits(), qv::BaseTableLetter(table)),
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
