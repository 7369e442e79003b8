/*
 * Reads the chosen table's parameter record, puts the caller's sizes and, where needed, the
 * caller's type letter into that copy, then assigns it over the caller's record in one step. Each
 * failing return comes before that assignment, which is what keeps the caller's record intact.
 */
#include "core/blocks/TitleSource.h"

#include <cerrno>

#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"

namespace qv {

int CopyTitlesFrom(const SourceTasks& tasks, int chosenKind, int row, int callerKind, TableParamRecord& record,
                   bool keepSourceType) {
    const std::string& folder = tasks.DirectoryFolder(chosenKind);
    if (folder.empty() || row < 1) return 0;
    r_open directory;
    TableParamRecord chosen;
    // The chosen table was listed: a directory or record that does not read now is named, not
    // taken for no titles.
    const int opened = directory.Open(tasks.DirectoryName(chosenKind), folder, kAccessRead);
    if (opened <= 0) {
        if (opened != -ENOENT) ShowFileOpenFault(files::JoinWindowsPath(folder, tasks.DirectoryName(chosenKind)), opened);
        return 0;
    }
    if (row > directory.RecordCount()) return 0;
    if (directory.RecordLength() != kTableParamLength || !directory.HoldsItsRecords()) {
        ShowFileStructureFault(directory.Path());
        return 0;
    }
    if (ReadTableParams(directory, row, chosen) == 0) {
        ShowFileReadFault(directory.Path());
        return 0;
    }
    chosen.Rows = record.Rows;
    chosen.Columns = record.Columns;
    chosen.ValueA = record.ValueA;
    chosen.ValueB = record.ValueB;
    // A base table copied into an estimation table gets 'L'. Callers of the aggregation kinds
    // reach the default case and keep the source's letter even without keepSourceType.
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
