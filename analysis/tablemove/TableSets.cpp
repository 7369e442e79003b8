#include "analysis/tablemove/TableSets.h"

#include <cctype>
#include <optional>

#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/RecordFileIo.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/RecordFileCheck.h"
#include "core/text/FormatText.h"
#include "exchange/floppy/LoadFromFloppies.h"
#include "exchange/floppy/UnloadToFloppies.h"
#include "platform/files/FileInfo.h"
#include "platform/files/OutsideName.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Disk 1's directory is written into a work file of TEMP before it is copied, its name ending
// so; the unload folder is the engine's.
constexpr std::string_view kDirectoryWorkSuffix = ".TABLEDIR";

void SaySetError(const std::string& gbText) { ShowCodedMessage(kMsgNone, kMessageError, "%s", gbText.c_str()); }

std::string DirectoryPath(const TableMoveMode& mode) { return JoinPath(mode.Directory, mode.Folder); }

// The table number of a name on the disks: a bare 8.3 name whose extension is three digits
// 1..count; 0 for anything else.
int NumberOnDisk(const std::string& name, int count) {
    if (!files::IsSafeOutsideName(name)) return 0;
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 8 || name.size() != dot + 4) return 0;
    int number = 0;
    for (std::size_t i = dot + 1; i < name.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(name[i])) == 0) return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number >= 1 && number <= count ? number : 0;
}

const char* ConfirmationOf(const TableMoveMode& mode) {
    switch (mode.Mode) {
        case kMoveSimpleTables: return "软盘上检索简表的任务名为: %-24s\n装入到当前任务对吗?";
        case kMoveSingleTables: return "软盘上单表的任务名为: %-28s\n装入到当前任务对吗?";
        default: return "软盘上测算的任务名为: %-28s\n装入到当前任务对吗?";
    }
}

// Why a set's directory on disk 1 is refused: a disk of something else ("软盘内容不对": none
// there, empty, or records of another length), or the directory itself damaged or unread, named.
std::string SetDirectoryFault(const RecordFileRead& read, const std::string& path) {
    const std::string refused = Gb(",不能装入");
    if (read.State == CodeFileState::Read) return Gb("软盘内容不对") + refused;
    if (read.State == CodeFileState::Missing && !read.Damaged) {
        const files::PathLookup there = files::LookUpPath(path);
        if (there.Missing()) return Gb("软盘内容不对") + refused;
        return "(" + path + ")" + Gb("读文件错") + refused;
    }
    // Refused before a record was read: a whole file of another record length or count is
    // another kind of file; one that does not hold what its header counts is damaged.
    if (read.State == CodeFileState::Refused && read.RecordLength == 0) {
        switch (CheckRecordFile(path)) {
            case RecordFileState::Whole: return Gb("软盘内容不对") + refused;
            case RecordFileState::Damaged: return "(" + path + ")" + Gb("文件已损坏") + refused;
            case RecordFileState::Missing:
            case RecordFileState::Unread: return "(" + path + ")" + Gb("读文件错") + refused;
        }
    }
    return "(" + path + ")" + Gb(read.Damaged ? "文件已损坏" : "读文件错") + refused;
}

}  // namespace

int UnloadTables(const TableMoveMode& mode, int drive, bool wipe, bool withResults, const std::vector<int>& marked,
                 Progress& progress) {
    if (marked.empty()) return 0;
    const TableDirectoryAsRead read = ReadTableDirectoryAsRead(mode, false);
    if (read.Refused) {
        SaySetError(TableDirectoryFaultText(mode, read.Damaged));
        return 0;
    }
    UnloadRequest request;
    // The marked tables' records go as they are: bytes no field carries with them.
    std::vector<std::uint8_t> unloaded;
    for (const int table : marked) {
        if (table < 1 || table > static_cast<int>(read.Records.size())) continue;
        unloaded.insert(unloaded.end(), read.Bytes(table).begin(), read.Bytes(table).end());
        const int number = static_cast<int>(unloaded.size() / kTableParamLength);
        const std::optional<std::vector<std::string>> files = ListTableFiles(mode, table, withResults);
        if (!files) {
            SaySetError(FileReadFaultText(mode.Folder));
            return 0;
        }
        for (const std::string& name : *files) {
            request.Files.push_back(name);
            request.DiskNames.push_back(RenumberedName(name, number));
        }
    }
    if (request.Files.empty()) return 0;  // nothing to write: no disk is asked for

    const std::string temp = Context().TempFolder;
    (void)files::MakeFolder(temp);  // one that cannot be made fails the write below, which is said
    // A work file that goes when the unload ends; one a process ended part way left is removed
    // at the next start.
    files::ReplaceFile directory(JoinPath("TABLEDIR", temp), kDirectoryWorkSuffix);
    if (!WriteTableDirectoryWork(directory, unloaded)) {
        SaySetError(directory.WorkPath() + Gb("写文件错!"));
        return 0;
    }
    request.Prompt.Set = {drive, std::string(mode.Prefix)};
    request.Prompt.Wipe = wipe;
    request.SourceFolder = mode.Folder;
    request.RecordFiles = RecordFilesAmong(mode.Folder, request.Files);  // results and headers go out whole
    request.Header = Context().CurrentTask;
    request.MaxFilesPerDisk = kMostTableFilesPerDisk;
    // A table travels whole or not at all: one without its header or a result it lists is no
    // table on the other side.
    request.StopOnUnreadable = true;
    request.FirstDiskUnlisted = {{directory.WorkPath(), std::string(mode.Directory)}};
    request.FirstDiskExtraReserve = static_cast<std::int64_t>(unloaded.size()) + 100;
    const UnloadResult result = UnloadToFloppies(request, progress);
    return result.Outcome == FloppyOutcome::Done ? 1 : 0;
}

int LoadTables(const TableMoveMode& mode, int drive, Progress& progress, const DirectoryFollow& follow) {
    // The directory is held from this read to the commit that writes it with the set's records
    // added: a table another program saved meanwhile (the question, the disks) would go under it.
    WorkCopies directoryHold;
    if (directoryHold.Keep(DirectoryPath(mode)) == WorkCopies::Made::Held) {
        SaySetError(FileWriteFaultText(DirectoryPath(mode)));
        return 0;
    }
    // Read with the file's bytes: the directory is written over them, each record and what
    // follows the records kept as read, the set's records after the task's.
    const TableDirectoryAsRead existing = ReadTableDirectoryAsRead(mode);
    if (existing.Refused) {
        SaySetError(TableDirectoryFaultText(mode, existing.Damaged));
        return 0;
    }
    const int e = static_cast<int>(existing.Records.size());
    std::vector<std::uint8_t> added;  // the set's records as read
    const auto addedCount = [&] { return static_cast<int>(added.size() / kTableParamLength); };

    LoadRequest request;
    request.Prompt.Set = {drive, std::string(mode.Prefix)};
    request.TargetFolder = mode.Folder;
    request.Overwrite = true;  // a load always takes everything
    // Results and headers arrive whole or the set is refused: the readers take them whole.
    request.RecordFilesByHeader = true;
    request.AcceptHeader = [&](const TaskRecord& header, std::string&) {
        if (header.PeriodKind != Context().CurrentTask.PeriodKind) {
            SaySetError(Gb("任务类别不对,不能装入"));
            return false;
        }
        if (ShowCodedMessage(kMsgNone, kMessageYesNo, Gb(ConfirmationOf(mode)).c_str(), header.Name.c_str()) !=
            kAnswerYes) {
            return false;
        }
        // The set's directory lies unlisted in disk 1's root.
        const RecordFileRead read =
            ReadWholeRecordFile(mode.Directory, request.Prompt.Set.Root(), kTableParamLength, kMostAnalysisTables);
        if (read.State != CodeFileState::Read || read.Count() == 0) {
            SaySetError(SetDirectoryFault(read, JoinPath(mode.Directory, request.Prompt.Set.Root())));
            return false;
        }
        if (e + static_cast<int>(read.Count()) > kMostAnalysisTables) {
            SaySetError(FormatText(Gb("报表超过%d个,不能装入").c_str(), kMostAnalysisTables));
            return false;
        }
        added = read.Bytes;
        return true;
    };
    // Table m of the set becomes table m + e; a name that is not a table file of the set makes
    // the whole set refused (an empty destination).
    request.Destination = [&](const std::string& name) -> std::string {
        const int m = NumberOnDisk(name, addedCount());
        return m == 0 || !IsMovableTableFileName(mode, name) ? std::string() : RenumberedName(name, m + e);
    };
    // The directory with the set's records goes in place with the set's files, in one commit:
    // files without their records would be taken by the next tables of those numbers.
    request.Place = [&](const std::vector<std::string>& names, const std::string& work, const std::string& target,
                        const WorkCopies& holds) {
        std::vector<std::uint8_t> all = existing.Read.Bytes;
        all.insert(all.end(), added.begin(), added.end());
        const std::string path = DirectoryPath(mode);
        files::ReplaceFile directory(path, files::TargetWorkSuffix(path));
        directory.HoldsTarget(directoryHold.HoldOf(path));
        std::string fault;
        if (!WriteTableDirectoryWork(directory, all, &existing) || (follow && !follow(directory.WorkPath(), e + 1, fault))) {
            SaySetError((fault.empty() ? path + Gb("写文件错!") : fault) + "\n" + Gb("装入没有完成,原有文件没有改变"));
            return PlaceOutcome{.Said = true};
        }
        files::ReplaceFile* const with[] = {&directory};
        return PlaceLoadedFiles(names, work, target, with, &holds);
    };
    const LoadResult result = LoadFromFloppies(request, progress);
    return result.Outcome == FloppyOutcome::Done ? 1 : 0;
}

}  // namespace qv
