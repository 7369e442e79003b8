#include "analysis/tablemove/TableDelete.h"

#include <algorithm>
#include <optional>

#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/text/FormatText.h"
#include "exchange/transfer/AskAndDelete.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

void SayDeleteError(const std::string& gbText) { ShowCodedMessage(kMsgNone, kMessageError, "%s", gbText.c_str()); }

struct Renaming {
    std::string From;
    std::string To;
};

// Writes `records` as the whole directory, or removes it (and every "BT.*" of the folder) when
// none is left.
bool WriteDirectory(const TableMoveMode& mode, const std::vector<TableParamRecord>& records) {
    if (records.empty()) {
        DeleteFiles("BT.*", mode.Folder);
        return !FileExistsIn(mode.Directory, mode.Folder);
    }
    return WriteTableRecords(mode.Directory, mode.Folder, records);
}

// Puts renamed files back under their old names, the last first.
void UndoRenamings(const TableMoveMode& mode, const std::vector<Renaming>& done) {
    for (auto it = done.rbegin(); it != done.rend(); ++it) {
        (void)files::RenamePath(JoinPath(it->To, mode.Folder), JoinPath(it->From, mode.Folder));  // put back as far as the disk lets; the failure before is the one said
    }
}

}  // namespace

int DeleteTables(const TableMoveMode& mode, const std::vector<int>& marked, bool toTrash) {
    if (marked.empty()) return -1;
    bool refused = false;
    const std::vector<TableParamRecord> records = ReadTableRecords(mode, &refused);
    if (refused) {
        SayDeleteError("(" + JoinPath(mode.Directory, mode.Folder) + ")" + Gb("文件的结构不对"));
        return -1;
    }
    const int count = static_cast<int>(records.size());
    // Every table's files, listed before anything changes: a table whose files did not list would
    // lose them to the renumbering (left under a number another table takes over).
    std::vector<std::vector<std::string>> filesOf(static_cast<std::size_t>(count) + 1);
    for (int t = 1; t <= count; ++t) {
        std::optional<std::vector<std::string>> listed = ListTableFiles(mode, t, true);
        if (!listed) {
            SayDeleteError(FileReadFaultText(mode.Folder));
            return -1;
        }
        filesOf[static_cast<std::size_t>(t)] = std::move(*listed);
    }
    std::vector<std::string> doomed;
    std::vector<int> newNumber(static_cast<std::size_t>(count) + 1, 0);  // 0: deleted
    std::vector<TableParamRecord> kept;
    for (int t = 1; t <= count; ++t) {
        if (std::find(marked.begin(), marked.end(), t) != marked.end()) {
            for (const std::string& name : filesOf[static_cast<std::size_t>(t)]) doomed.push_back(name);
            continue;
        }
        kept.push_back(records[static_cast<std::size_t>(t - 1)]);
        newNumber[static_cast<std::size_t>(t)] = static_cast<int>(kept.size());
    }
    if (static_cast<int>(kept.size()) == count) return -1;  // no marked table is in the directory
    if (!doomed.empty() && AskAndDelete(doomed, mode.Folder, toTrash) != DeleteOutcome::Deleted) return -1;

    // Each kept table moves down to its new number, the lowest first, so a number is always
    // free before a table takes it.
    std::vector<Renaming> done;
    std::string failed;
    for (int t = 1; t <= count && failed.empty(); ++t) {
        const int to = newNumber[static_cast<std::size_t>(t)];
        if (to == 0 || to == t) continue;
        DeleteFiles(FormatText("*.%03d", to), mode.Folder);  // nothing of a deleted table stays
        for (const std::string& name : filesOf[static_cast<std::size_t>(t)]) {
            const Renaming renaming{name, RenumberedName(name, to)};
            if (!files::RenamePath(JoinPath(renaming.From, mode.Folder), JoinPath(renaming.To, mode.Folder))) {
                failed = "(" + name + ")" + Gb("不能改名");
                break;
            }
            done.push_back(renaming);
        }
    }
    if (failed.empty() && WriteDirectory(mode, kept)) return static_cast<int>(kept.size());
    if (failed.empty()) failed = JoinPath(mode.Directory, mode.Folder) + Gb("写文件错!");

    // Back to the old numbers, the deleted tables' records as empty slots.
    UndoRenamings(mode, done);
    std::vector<TableParamRecord> slots;
    for (int t = 1; t <= count; ++t) {
        slots.push_back(newNumber[static_cast<std::size_t>(t)] == 0 ? TableParamRecord{} : records[static_cast<std::size_t>(t - 1)]);
    }
    while (!slots.empty() && !slots.back().IsDefined()) slots.pop_back();
    WriteDirectory(mode, slots);
    SayDeleteError(failed + "\n" + Gb("报表没有重新编号"));
    return static_cast<int>(slots.size());
}

int DeleteResultFiles(const TableMoveMode& mode, const std::vector<std::string>& names, bool toTrash) {
    if (names.empty()) return 0;
    return AskAndDelete(names, mode.Folder, toTrash) == DeleteOutcome::Deleted ? 1 : 0;
}

}  // namespace qv
