#include "aggregation/single/moveform/TDBBZX.h"

#include "aggregation/shell/FormEntries.h"
#include "aggregation/single/SingleTableDirectoryFile.h"
#include "aggregation/single/moveform/TPICK_DBJG.h"
#include "analysis/tablemove/TableMoveMode.h"
#include "core/context/TaskContext.h"
#include "platform/files/FileInfo.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

namespace {

// The first cells follow the tables' order; a directory that is gone (every table deleted)
// has nothing to follow.
void FollowSingleCellPositions() {
    const std::string folder = Context().SingFolder;
    if (files::FileExists(folder + std::string(kAggregationSingleDirectory))) RewriteSingleCellPositions(folder);
}

}  // namespace

TDBBZX::TDBBZX(QWidget* parent) : TCSBZX(parent) {}

void TDBBZX::ShowSingleTableLoadUnload() { SetModeAndShow(kMoveSingleTables); }

int TDBBZX::LoadSingleTables() {
    const int loaded = LoadTables();
    if (loaded != 0) FollowSingleCellPositions();
    return loaded;
}

int TDBBZX::PickResults(int table, std::vector<std::string>& names, const std::string& caption) {
    return PickSingleTableResults(table, names, caption);
}

int TDBBZX::Load(int /*kind*/) { return LoadSingleTables(); }

// The cell positions go in place with the delete's renumbered directory, in its one commit.
bool TDBBZX::FollowNumbers(const std::string& directoryWork, std::string& fault) {
    return RewriteSingleCellPositionsIn(directoryWork, Mode().Folder, fault);
}

void RegisterSingleTableMoveForm() {
    Forms().MoveSingleTables = [] { ui::NewForm<TDBBZX>()->ShowSingleTableLoadUnload(); };
}

QV_REGISTER_FORM(TDBBZX)

}  // namespace qv::sumbrant
