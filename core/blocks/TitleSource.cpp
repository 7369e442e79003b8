#include "core/blocks/TitleSource.h"

#include "core/store/r_open.h"

namespace qv {

int CopyTitlesFrom(const SourceTasks& tasks, int chosenKind, int row, int callerKind, TableParamRecord& record,
                   bool keepSourceType) {
    const std::string& folder = tasks.DirectoryFolder(chosenKind);
    if (folder.empty() || row < 1) return 0;
    r_open directory;
    TableParamRecord chosen;
    if (directory.Open(tasks.DirectoryName(chosenKind), folder, kAccessRead) <= 0 ||
        ReadTableParams(directory, row, chosen) == 0) {
        return 0;
    }
    chosen.Rows = record.Rows;
    chosen.Columns = record.Columns;
    chosen.ValueA = record.ValueA;
    chosen.ValueB = record.ValueB;
    if (chosenKind != callerKind && !keepSourceType) {
        switch (callerKind) {
        case kSourceBaseTables: chosen.Type = 'Y'; break;
        case kSourceSimpleTables: chosen.Type = 0; break;
        case kSourceEstimationTables: chosen.Type = 'L'; break;
        default: break;
        }
    }
    record = chosen;
    return 1;
}

}  // namespace qv
