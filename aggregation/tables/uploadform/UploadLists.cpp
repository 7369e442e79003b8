/*
 * Loads the lists behind the upload dialogs and later turns grid marks back into the items they
 * stand for. Each filler keeps what is shown in step with a parallel vector, so one index finds
 * both the text and its unit, table number or result name. That pairing holds only while neither
 * side is reordered or refilled alone.
 */
#include "aggregation/tables/uploadform/UploadLists.h"

#include <QtWidgets/QComboBox>

#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/data/AggPeriodList.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/PageMessages.h"
#include "core/pickers/TPICK_BB.h"
#include "core/picklists/TablePickList.h"
#include "core/taskmgr/TaskListGrids.h"
#include "platform/files/HostPath.h"
#include "platform/ui/QtText.h"

namespace qv::sumbrant {

namespace {

void FillUploadRows(TMyStringGrid& grid, const std::vector<std::string>& rows) {
    std::vector<std::vector<std::string>> texts;
    for (const std::string& row : rows) texts.push_back({row});
    orvenda::FillListGrid(grid, texts, 1, 1);
    // With no row marked, MarkedItems returns nothing until a row is marked afterwards.
    grid.ClearMark();
}

}  // namespace

bool FillUploadUnits(TMyStringGrid& grid, std::vector<UploadUnit>& units) {
    units.clear();
    const RunningUnitList list = ReadRunningUnitFile(Context().ParaFolder);
    if (list.State == UnitFileState::Refused) {
        FillUploadRows(grid, {});
        ShowFileReadFault(files::JoinWindowsPath(Context().ParaFolder, kRunningUnitFile));
        return false;
    }
    units = UploadUnits(list.Units, Context().CurrentTask.FolderId);
    std::vector<std::string> rows;
    for (const UploadUnit& unit : units) rows.push_back(UploadUnitRow(unit));
    FillUploadRows(grid, rows);
    return true;
}

bool FillUploadTables(TMyStringGrid& grid, std::vector<int>& tables) {
    tables.clear();
    const TableList list = ListTables(kPickAggTables, false);
    if (orvenda::SayTableListRefused(list)) {
        FillUploadRows(grid, {});
        return false;
    }
    FillUploadRows(grid, list.entries);
    tables = list.tables;
    return true;
}

std::optional<std::vector<std::string>> FillPeriodEntries(QComboBox& box) {
    std::optional<AggPeriodList> periods = ListAggPeriods();
    if (!periods) return std::nullopt;
    // Clearing the box, adding the first entry and choosing an index can each emit a change
    // signal; blocked, no handler sees a half-filled list.
    box.blockSignals(true);
    box.clear();
    for (const std::string& entry : periods->entries) box.addItem(ui::ToQString(entry));
    box.setCurrentIndex(periods->entries.empty() ? -1 : 0);
    box.blockSignals(false);
    box.setVisible(!periods->entries.empty());
    return std::move(periods->results);
}

template <class T>
std::vector<T> MarkedItems(const TMyStringGrid& grid, const std::vector<T>& byRow) {
    std::vector<T> marked;
    // Marks count from 0 over the data rows, in step with the vector: with three items and marks
    // on 0 and 2, the first and third are returned.
    for (std::size_t i = 0; i < byRow.size(); ++i) {
        if (grid.GetXzMark(static_cast<int>(i)) != 0) marked.push_back(byRow[i]);
    }
    return marked;
}

// The template body is visible only here, so another item type needs its own instantiation line or
// its callers will not link.
template std::vector<int> MarkedItems(const TMyStringGrid&, const std::vector<int>&);
template std::vector<UploadUnit> MarkedItems(const TMyStringGrid&, const std::vector<UploadUnit>&);

}  // namespace qv::sumbrant
