/*
 * Previews a worksheet over a value file opened only for the length of one call. PreviewWorksheet
 * opens file_, has BuildWorksheetLayout gather headers, decimals and units into source_ and
 * layout_, shows the result, and then lets go of both file and source. The layout draws its values
 * through source_, which in turn reads file_, so both have to stay in place until the preview
 * returns.
 */
#include "aggregation/single/crossunitforms/TGPreForm.h"

#include <algorithm>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/TApplication.h"
#include "printing/unitcolumns/HeaderItemFiles.h"

namespace qv::sumbrant {

namespace {

// The printed-header editor's kind for the worksheet and detail previews.
constexpr int kCrossUnitHeaderKind = 40;

}  // namespace

TGPreForm::TGPreForm(QWidget* parent) : WorksheetPreview(parent, ::orvenda::kAggWorksheet, kCrossUnitHeaderKind) { SetHelpContext(23100); }

void TGPreForm::FormCreate() {
    WorksheetPreview::FormCreate();
    // 改横表头 has nothing to do here: 人工调整栏宽 edits the worksheet's header.
    XG_hbt->setEnabled(false);
}

bool TGPreForm::BuildWorksheetLayout(int table, const TableParamRecord& record, std::span<const int> chosen,
                                     std::span<const HeaderColumnItem> items) {
    std::vector<HeaderRowItem> rows;
    const std::string rowHeader = AggRowHeaderName(kAggTableKind, table, record.Type);
    bool whole = true;
    ::orvenda::ReadRowItemFile(rowHeader, Context().ParaFolder, rows, &whole);
    if (!whole) {
        ShowFileReadFault(files::JoinWindowsPath(Context().ParaFolder, rowHeader));
        return false;
    }
    std::vector<int> rowDecimals;
    // Rows numbered 0 hold no data and are skipped, so the list runs by data row: rows numbered 1,
    // 0, 2 with decimals 2, 0, 1 give {2, 1}.
    for (const HeaderRowItem& row : rows) {
        if (row.Number != "0") rowDecimals.push_back(row.Dec);
    }
    std::vector<int> columnDecimals;
    for (const HeaderColumnItem& item : items) {
        // Only F and N items are data columns, the same ones the chosen ordinals count.
        if (item.Attrib == 'F' || item.Attrib == 'N') columnDecimals.push_back(item.Decimals());
    }
    std::vector<RunningUnitRecord> units;
    if (!ReadShownUnits(Context().ParaFolder, units)) return false;
    // The source is made before Build, which takes it by reference. The decimals are collected
    // first because Build is handed the rows by move.
    source_ = std::make_unique<AggUnitColumns>(file_, record.Rows, record.Columns, WorksheetPlaces(units),
                                               std::move(rowDecimals), std::move(columnDecimals));
    if (layout_.Build(record, items, std::move(rows), chosen, *source_)) return true;
    ShowFileReadFault(file_.Path());
    return false;
}

int TGPreForm::PreviewWorksheet(int table, const TableParamRecord& record, std::span<const int> chosen,
                                const std::string& valueFile, std::span<const HeaderColumnItem> items) {
    EnsureCreated();
    const AggValueFile::State state = file_.Open(valueFile, Context().DataFolder, false);
    if (state != AggValueFile::State::Open) {
        // When ShowValueFileFault has shown nothing, the user is told that the table has no data.
        if (!ShowValueFileFault(file_, state, Context().DataFolder, valueFile)) {
            ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("汇总表没有数据").c_str());
        }
        return 0;
    }
    // The layout says what did not read.
    const int shown = BuildWorksheetLayout(table, record, chosen, items) ? ShowWorksheet(record) : 0;
    // Closed only after ShowWorksheet returns, and also when the layout failed.
    file_.Close();
    source_.reset();
    return shown;
}

std::string TGPreForm::ValuesPath() const { return file_.Path(); }

QV_REGISTER_FORM(TGPreForm)

}  // namespace qv::sumbrant
