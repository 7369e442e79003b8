/*
 * Runs the shared table-moving form in its single-table mode, supplying the steps that differ
 * there: choosing one table's results, loading, and keeping cell positions in line with table
 * numbers.
 */
#include "aggregation/single/moveform/TDBBZX.h"

#include "aggregation/shell/FormEntries.h"
#include "aggregation/single/SingleTableDirectoryFile.h"
#include "aggregation/single/moveform/TPICK_DBJG.h"
#include "analysis/tablemove/TableMoveMode.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TDBBZX::TDBBZX(QWidget* parent) : TCSBZX(parent) {}

void TDBBZX::ShowSingleTableLoadUnload() { SetModeAndShow(kMoveSingleTables); }

int TDBBZX::LoadSingleTables() { return LoadTables(); }

int TDBBZX::PickResults(int table, std::vector<std::string>& names, const std::string& caption) {
    return PickSingleTableResults(table, names, caption);
}

// The kind is ignored, so a load of whatever kind ends in the same single-table load.
int TDBBZX::Load(int /*kind*/) { return LoadSingleTables(); }

// The cell positions go in place with the delete's renumbered directory, or the load's, in its one commit.
bool TDBBZX::FollowNumbers(const std::string& directoryWork, int from, std::string& fault) {
    // Deleting tables 1 and 3 of four 3 x 2 tables leaves two, whose first cells become 1 and 7.
    return RewriteSingleCellPositionsIn(directoryWork, Mode().Folder, from, fault);
}

void RegisterSingleTableMoveForm() {
    Forms().MoveSingleTables = [] { ui::NewForm<TDBBZX>()->ShowSingleTableLoadUnload(); };
}

QV_REGISTER_FORM(TDBBZX)

}  // namespace qv::sumbrant
