/*
 * Prepares and shows the preview of a worksheet over one unit database. PrintWorksheet opens the
 * database, reads the row headings, joins totals and unit records into one column source, and lets
 * the layout build on it before the preview is shown. Database and source stay in place until the
 * modal preview ends, and are then released.
 */
#include "printing/worksheet/TGPreForm.h"

#include <algorithm>

#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/PageMessages.h"
#include "platform/files/HostPath.h"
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
    const int opened = database_.Open(database, qv::Context().DataFolder, qv::kAccessRead);
    nameField_ = qv::FieldDescriptor{};
    // Without the database or its name field the unit columns would print made-up heads.
    if (opened <= 0 || (database_.FieldCount() >= 2 && database_.ReadField(2, nameField_) <= 0)) {
        database_.Close();
        qv::ShowFileOpenFault(qv::files::JoinWindowsPath(qv::Context().DataFolder, database), opened);
        return 0;
    }
    // A negative count is taken as no units.
    const int units = std::max(database_.RecordCount(), 0);

    std::vector<qv::HeaderRowItem> rows;
    const std::string rowHeader = qv::BaseRowHeaderName(qv::CurrentYearDigits(), qv::BaseTableLetter(table));
    bool whole = true;
    // Rows may come back even from a partial read, so whole decides whether they are used.
    ReadRowItemFile(rowHeader, qv::Context().ParaFolder, rows, &whole);
    if (!whole) {
        database_.Close();
        qv::ShowFileReadFault(qv::files::JoinWindowsPath(qv::Context().ParaFolder, rowHeader));
        return 0;
    }
    source_ = std::make_unique<DatabaseUnitColumns>(totals, cells, record.Rows, record.Columns, database_, nameField_, units);
    // The totals were read already: the layout needs no record.
    const int shown = layout_.Build(record, columns, std::move(rows), indicators, *source_) ? ShowWorksheet(record) : 0;
    database_.Close();
    source_.reset();
    return shown;
}

// During the preview the source names the file; before and after it, the database does.
std::string TGPreForm::ValuesPath() const { return source_ != nullptr ? source_->FilePath() : database_.Path(); }

QV_REGISTER_FORM(TGPreForm)

}  // namespace orvenda
