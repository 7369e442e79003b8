#include "analysis/tablemove/TableDelete.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/helpers/FileCopy.h"
#include "core/helpers/FileList.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/text/FormatText.h"
#include "exchange/transfer/AskAndDelete.h"
#include "exchange/transfer/DeleteHolds.h"
#include "exchange/transfer/TrashEntries.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileCommit.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

namespace fs = std::filesystem;

void SayDeleteError(const std::string& gbText) { ShowCodedMessage(kMsgNone, kMessageError, "%s", gbText.c_str()); }

// The files of a delete, put in place as one commit: the renamed tables' files (each a second
// name of its old file, or a copy where the disk has none), the directory, and the files that
// go. A process ended part way leaves every table as before or as after, never a table under
// two numbers or a directory numbering files that moved.
class DeleteCommit {
public:
    // `heldDirectory`: the directory as the delete holds it since it read it (-1: none), `asRead`
    // as it read it; `held`: the tables' files the delete holds since before its question;
    // `follow`: written into the new directory before it goes in place (empty: nothing).
    DeleteCommit(const TableMoveMode& mode, int heldDirectory, const TableDirectoryAsRead& asRead, const DeleteHolds& held,
                 const DirectoryFollow& follow)
        : mode_(mode), heldDirectory_(heldDirectory), asRead_(asRead), held_(held), follow_(follow) {}

    // `from` becomes `to`; false when its work file could not be made.
    bool Rename(const std::string& from, const std::string& to) {
        const std::string target = JoinPath(to, mode_.Folder);
        auto work = std::make_unique<files::ReplaceFile>(target, files::TargetWorkSuffix(target));
        const std::string source = JoinPath(from, mode_.Folder);
        if (!work->LinkWork(source) && !WriteCopyWork(source, *work)) return false;
        names_[target] = from;
        replaced_.insert(text::UpperCase(to));
        works_.push_back(std::move(work));
        return true;
    }
    // The directory with `records` (their bytes, in table order) written over it as read, what
    // follows the numbers with it from table `from` on (the first whose place changed); false
    // when its work file could not be written (`fault`, when not empty, says why, naming the
    // directory).
    bool Directory(const std::vector<std::uint8_t>& records, int from, std::string& fault) {
        const std::string target = JoinPath(mode_.Directory, mode_.Folder);
        auto work = std::make_unique<files::ReplaceFile>(target, files::TargetWorkSuffix(target));
        if (!WriteTableDirectoryWork(*work, records, &asRead_)) return false;
        if (follow_ && !follow_(work->WorkPath(), from, fault)) return false;
        names_[target] = {};
        replaced_.insert(text::UpperCase(std::string(mode_.Directory)));
        works_.push_back(std::move(work));
        return true;
    }
    // `name` goes, unless another file of the commit takes its place.
    void Remove(const std::string& name) { removed_.push_back(name); }

    // All or none; false with `failed` naming the file that stopped it (the old name of a
    // renamed one), empty when the commit record itself could not be written.
    bool Run(std::string& failed) {
        lookUpFailed_ = false;
        heldElsewhere_ = false;
        files::FileCommit commit;
        std::map<fs::path, std::string> byHost;
        for (const auto& work : works_) {
            const files::HostPath host = files::ToHostPath(work->Target());
            if (!host || !work->WorkHost() || !work->Flush()) {
                lookUpFailed_ = host.error == files::PathError::LookUpFailed;
                failed = NameOf(work->Target());
                return false;
            }
            // A file the delete holds at the target (a deleted table's, a renumbered one's old
            // name) is replaced under that hold.
            const bool directory = names_.at(work->Target()).empty();
            commit.Replace(host.path, work->WorkHost().path, directory ? heldDirectory_ : held_.Of(BaseName(work->Target())));
            byHost[host.path] = work->Target();
        }
        std::set<std::string> gone;
        for (const std::string& name : removed_) {
            if (replaced_.contains(text::UpperCase(name)) || !gone.insert(text::UpperCase(name)).second) continue;
            const std::string path = JoinPath(name, mode_.Folder);
            const files::HostPath host = files::ToHostPath(path);
            if (!host) {
                lookUpFailed_ = host.error == files::PathError::LookUpFailed;
                failed = name;
                return false;
            }
            const bool directory = text::UpperCase(name) == text::UpperCase(std::string(mode_.Directory));
            commit.Remove(host.path, directory ? heldDirectory_ : held_.Of(name));
            byHost[host.path] = path;
        }
        if (commit.Run()) {
            for (const auto& work : works_) work->Placed();
            return true;
        }
        // A file whose look-up failed may be there: a read that failed. One another program
        // holds, or saved whole since the delete took its hold, is in use.
        lookUpFailed_ = commit.LastFailure() == files::FileCommit::Failure::LookUp;
        heldElsewhere_ = commit.LastFailure() == files::FileCommit::Failure::Held;
        // The file held is the one at the target, not the renamed one that was to take its place.
        const auto named = byHost.find(commit.FailedTarget());
        failed = named == byHost.end() ? std::string() : heldElsewhere_ ? BaseName(named->second) : NameOf(named->second);
        return false;
    }
    // Whether the last Run stopped at a look-up of its file that failed (a read that failed).
    bool LookUpFailed() const { return lookUpFailed_; }
    // What to say before the file that stopped the last Run: where its look-up failed, the read
    // that failed; where another program holds it, that it is in use; naming it.
    std::string UnreadText(const std::string& stopped) const {
        if (stopped.empty()) return {};
        const std::string path = JoinPath(stopped, mode_.Folder);
        return lookUpFailed_ ? FileReadFaultText(path) + "\n" : heldElsewhere_ ? InUseLine(path) : std::string();
    }
    // Whether `name` was a table file renamed (its old name), not the directory or one removed.
    bool Renamed(const std::string& name) const {
        return !name.empty() && std::any_of(names_.begin(), names_.end(), [&](const auto& entry) { return entry.second == name; });
    }

private:
    // The old name of a renamed file, the name of any other.
    std::string NameOf(const std::string& path) const {
        const auto at = names_.find(path);
        if (at != names_.end() && !at->second.empty()) return at->second;
        return BaseName(path);
    }
    static std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

    const TableMoveMode& mode_;
    int heldDirectory_;
    const TableDirectoryAsRead& asRead_;
    const DeleteHolds& held_;
    const DirectoryFollow& follow_;
    std::vector<std::unique_ptr<files::ReplaceFile>> works_;
    std::map<std::string, std::string> names_;  // target path -> old name ("" for the directory)
    std::set<std::string> replaced_;            // upper-case names that a work file takes
    std::vector<std::string> removed_;
    bool lookUpFailed_ = false;
    bool heldElsewhere_ = false;
};

// The directory and every table's files when no table is left: each "BT.*" goes with them.
void RemoveDirectoryFiles(const TableMoveMode& mode, DeleteCommit& commit) {
    commit.Remove(std::string(mode.Directory));
    for (const files::DirEntry& entry : files::ListDirectory(JoinPath("BT.*", mode.Folder)).entries) commit.Remove(entry.name);
}

}  // namespace

int DeleteTables(const TableMoveMode& mode, const std::vector<int>& marked, bool toTrash, const ShownTarget* shown,
                 const DirectoryFollow& follow) {
    if (marked.empty()) return -1;
    // The directory is held from this read to the commit: a table another program saved
    // meanwhile (its record in the directory) would go under the one written from this read.
    // The marks are numbers of the list the person saw: a directory changed since it was listed
    // may number other tables now.
    WorkCopies holds;
    const std::string directoryPath = JoinPath(mode.Directory, mode.Folder);
    if (const std::string fault = HoldToReplace(directoryPath, holds, shown, "删除"); !fault.empty()) {
        SayDeleteError(fault);
        return shown != nullptr ? kDirectoryNotAsListed : -1;
    }
    const int heldDirectory = holds.HoldOf(directoryPath);
    // With the file's bytes: the kept records and what follows them are written as read.
    const TableDirectoryAsRead read = ReadTableDirectoryAsRead(mode);
    if (read.Refused) {
        SayDeleteError(TableDirectoryFaultText(mode, read.Damaged));
        return -1;
    }
    const std::vector<TableParamRecord>& records = read.Records;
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
    std::vector<std::uint8_t> kept;  // the kept tables' records as read
    int keptCount = 0;
    for (int t = 1; t <= count; ++t) {
        if (std::find(marked.begin(), marked.end(), t) != marked.end()) {
            for (const std::string& name : filesOf[static_cast<std::size_t>(t)]) doomed.push_back(name);
            continue;
        }
        kept.insert(kept.end(), read.Bytes(t).begin(), read.Bytes(t).end());
        newNumber[static_cast<std::size_t>(t)] = ++keptCount;
    }
    if (keptCount == count) return -1;  // no marked table is in the directory
    // Every file that goes from its name (the deleted tables', and the renumbered ones' old
    // names) is held from before the question to the commit, as the directory is: a save of
    // another program meanwhile would go with it, told done.
    std::vector<std::string> moved = doomed;
    for (int t = 1; t <= count; ++t) {
        const int to = newNumber[static_cast<std::size_t>(t)];
        const std::vector<std::string>& files = filesOf[static_cast<std::size_t>(t)];
        if (to != 0 && to != t) moved.insert(moved.end(), files.begin(), files.end());
    }
    DeleteHolds held;
    if (!held.Take(moved, mode.Folder)) return -1;
    // The tables before the first deleted one keep their numbers and places.
    int firstDeleted = 1;
    while (newNumber[static_cast<std::size_t>(firstDeleted)] == firstDeleted) ++firstDeleted;
    if (!doomed.empty() && !AskToDelete(toTrash)) return -1;
    // The deleted tables' files reach the trash once the commit that removes them went through:
    // one ended before it leaves no entry of a file still here.
    std::optional<TrashEntries> trash;
    const std::vector<int> doomedHolds(held.Each().begin(), held.Each().begin() + static_cast<std::ptrdiff_t>(doomed.size()));
    if (toTrash && !doomed.empty() && !trash.emplace(mode.Folder).Prepare(doomed, &doomedHolds)) return -1;
    const auto toTheTrash = [&] {
        if (trash) (void)trash->PutInTrash();  // one that could not go is said
    };

    // Each kept table takes its new number; what lay under a number and is not taken over goes
    // (nothing of a deleted table stays).
    DeleteCommit renumbering(mode, heldDirectory, read, held, follow);
    std::string failed;
    for (int t = 1; t <= count && failed.empty(); ++t) {
        const int to = newNumber[static_cast<std::size_t>(t)];
        if (to == t) continue;
        for (const std::string& name : filesOf[static_cast<std::size_t>(t)]) {
            renumbering.Remove(name);
            if (to != 0 && !renumbering.Rename(name, RenumberedName(name, to))) {
                failed = "(" + name + ")" + Gb("不能改名");
                break;
            }
        }
    }
    if (failed.empty()) {
        if (kept.empty()) {
            RemoveDirectoryFiles(mode, renumbering);
        } else if (std::string fault; !renumbering.Directory(kept, firstDeleted, fault)) {
            failed = fault.empty() ? JoinPath(mode.Directory, mode.Folder) + Gb("写文件错!") : fault;
        }
    }
    std::string stopped;
    if (failed.empty() && renumbering.Run(stopped)) {
        toTheTrash();
        return keptCount;
    }
    if (failed.empty()) {
        // A file that did not rename, one that did not go, or the directory (or the commit's record).
        const bool directory = stopped.empty() || text::UpperCase(stopped) == text::UpperCase(std::string(mode.Directory));
        failed = renumbering.UnreadText(stopped) + (renumbering.Renamed(stopped) ? "(" + stopped + ")" + Gb("不能改名")
                 : directory                  ? JoinPath(mode.Directory, mode.Folder) + Gb("写文件错!")
                                              : "(" + stopped + ")" + Gb("不能删除"));
    }

    // The tables keep their old numbers, the deleted ones' records left as empty slots.
    int slotCount = count;
    while (slotCount > 0 && (newNumber[static_cast<std::size_t>(slotCount)] == 0 ||
                             !records[static_cast<std::size_t>(slotCount - 1)].IsDefined())) {
        --slotCount;
    }
    std::vector<std::uint8_t> slots;
    for (int t = 1; t <= slotCount; ++t) {
        if (newNumber[static_cast<std::size_t>(t)] == 0) {
            slots.insert(slots.end(), kTableParamLength, 0);
        } else {
            slots.insert(slots.end(), read.Bytes(t).begin(), read.Bytes(t).end());
        }
    }
    DeleteCommit deletion(mode, heldDirectory, read, held, follow);
    stopped.clear();
    for (const std::string& name : doomed) deletion.Remove(name);
    std::string fault;
    const bool written = slots.empty() ? (RemoveDirectoryFiles(mode, deletion), true) : deletion.Directory(slots, firstDeleted, fault);
    if (!written || !deletion.Run(stopped)) {
        SayDeleteError((fault.empty() ? std::string() : fault + "\n") + deletion.UnreadText(stopped) + "(" +
                       (stopped.empty() ? JoinPath(mode.Directory, mode.Folder) : stopped) + ")" + Gb("不能删除"));
        return -1;
    }
    toTheTrash();
    SayDeleteError(failed + "\n" + Gb("报表没有重新编号"));
    return slotCount;
}

int DeleteResultFiles(const TableMoveMode& mode, const std::vector<std::string>& names, bool toTrash) {
    if (names.empty()) return 0;
    // The chosen results go together or not at all.
    return AskAndDelete(names, mode.Folder, toTrash) == DeleteOutcome::Deleted ? 1 : 0;
}

}  // namespace qv
