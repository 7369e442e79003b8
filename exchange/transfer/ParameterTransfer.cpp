/*
 * Moves every file of the current task's PARA folder to and from a floppy set or a single package
 * file, and deletes them. The task, PARA and the temporary folder come from the shared Context()
 * at each call, so the same functions serve whichever task is current. The carriers passed in
 * supply the names that differ between the two programs. Both load routes take the year of the
 * incoming task record and rename table files through RenamedForYear before they reach PARA.
 * Packages are built or unpacked in a temporary or work folder first, and only a finished result
 * is copied or placed.
 */
#include "exchange/transfer/ParameterTransfer.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>

#include "core/tasks/TaskFamily.h"
#include "core/archive/PackedFileArchive.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileCopy.h"
#include "core/helpers/FileList.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/FilePickList.h"
#include "core/progress/Progress.h"
#include "core/store/RecordFileCheck.h"
#include "exchange/floppy/LoadFromFloppies.h"
#include "exchange/floppy/UnloadToFloppies.h"
#include "exchange/transfer/AskAndDelete.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/WorkFolder.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

// The text goes in as an argument of "%s", so a percent sign in a file name is not read as a
// format.
void Say(const std::string& gbText) { ShowCodedMessage(kMsgNone, kMessageError, "%s", gbText.c_str()); }


// The name follows the current task, not the folder written to: folder id "T" with ".FPR" gives
// "T.FPR".
std::string PackageName(const ParameterCarriers& carriers) {
    return Context().CurrentTask.FolderId + std::string(carriers.PackageExtension);
}

}  // namespace

// The function-local static is built on the first call and lives to the program's end, so callers
// and lambdas may keep the reference.
const ParameterCarriers& UnitParameterCarriers() {
    static const ParameterCarriers carriers{kParaSetPrefix, ".FPR", "FHB", "BRBULJ.QVF"};
    return carriers;
}

const ParameterCarriers& AggParameterCarriers() {
    static const ParameterCarriers carriers{kAggParaSetPrefix, ".HPR", "HZB", "BRBULJ.QVH"};
    return carriers;
}

// Every value other than kAggTaskList falls to the unit carriers, an unknown one included.
const ParameterCarriers& ParameterCarriersOf(int which) {
    return which == kAggTaskList ? AggParameterCarriers() : UnitParameterCarriers();
}

// An empty list and nullopt are different answers: PackParameters stops on both, while
// UnloadParameters and DeleteParameters return early only on nullopt.
std::optional<std::vector<std::string>> ParameterFiles() {
    // The pattern is joined on directly, so ParaFolder must already end with its separator.
    const std::optional<std::vector<FileFindRecord>> files = ListFilesOrSay(Context().ParaFolder + "*.*", kNoLimit);
    if (!files) return std::nullopt;
    std::vector<std::string> names;
    for (const FileFindRecord& file : *files) names.push_back(file.name);
    return names;
}

std::string RenamedForYear(const std::string& name, const std::string& fromYear, const std::string& toYear,
                           std::string_view prefix) {
    // A year that is not four characters long, such as an empty one, leaves the name as it is, as
    // do equal years.
    if (fromYear.size() != 4 || toYear.size() != 4 || fromYear == toYear) return name;
    const std::string upper = text::UpperCase(name);
    const std::size_t dot = upper.find('.');
    // Only the name is upper-cased, so `prefix` must be given in capitals. For FHBHBT.03A and
    // fromYear "2003" the dot is at 6, and the two characters from 7, "03", are compared with
    // characters 2 and 3 of the year.
    if (!upper.starts_with(prefix) || dot == std::string::npos || upper.compare(dot + 1, 2, fromYear, 2, 2) != 0) {
        return name;
    }
    // The change is made in the original name, so the case of its other letters survives; the
    // dot's position comes from the upper-cased copy and relies on both having the same length.
    std::string renamed = name;
    renamed.replace(dot + 1, 2, toYear.substr(2, 2));
    return renamed;
}

bool AcceptSetOfTask(const TaskRecord& header) {
    // The period kind is tested before the question, so a set of the wrong kind is refused without
    // asking.
    if (header.PeriodKind != Context().CurrentTask.PeriodKind) {
        Say(Gb("任务类别不对,不能装入"));
        return false;
    }
    return ShowCodedMessage(kMsgNone, kMessageYesNo, Gb("软盘上参数的任务名为: %-28s\n装入到当前任务对吗?").c_str(),
                            header.Name.c_str()) == kAnswerYes;
}

int UnloadParameters(int drive, bool wipe, Progress& progress, const ParameterCarriers& carriers) {
    UnloadRequest request;
    request.Prompt.Set = {drive, std::string(carriers.SetPrefix)};
    request.Prompt.Wipe = wipe;
    request.SourceFolder = Context().ParaFolder;
    std::optional<std::vector<std::string>> files = ParameterFiles();
    if (!files) return 0;
    request.Files = std::move(*files);
    // Works from request.Files because `files` has just been moved from; the two lines cannot
    // change places.
    request.RecordFiles = RecordFilesAmong(Context().ParaFolder, request.Files);
    request.Header = Context().CurrentTask;
    return UnloadToFloppies(request, progress).Outcome == FloppyOutcome::Done ? 1 : 0;
}

int LoadParameters(int drive, bool overwrite, Progress& progress, const ParameterCarriers& carriers,
                   const ShownTarget* shown) {
    const TaskRecord& task = Context().CurrentTask;
    // Filled by AcceptHeader and read by Destination, both through references, so it must outlive
    // the LoadFromFloppies call. While it is empty, RenamedForYear returns names unchanged.
    std::string setYear;
    LoadRequest request;
    request.Prompt.Set = {drive, std::string(carriers.SetPrefix)};
    request.TargetFolder = Context().ParaFolder;
    request.Overwrite = overwrite;
    request.Shown = shown;
    request.AcceptHeader = [&](const TaskRecord& header, std::string&) {
        if (!AcceptSetOfTask(header)) return false;
        setYear = header.Year;
        return true;
    };
    request.Destination = [&](const std::string& name) {
        return RenamedForYear(name, setYear, task.Year, carriers.YearPrefix);
    };
    return LoadFromFloppies(request, progress).Outcome == FloppyOutcome::Done ? 1 : 0;
}

int PackParameters(const std::string& folder, const ParameterCarriers& carriers) {
    const std::string para = Context().ParaFolder;
    const std::string package = PackageName(carriers);
    // A package of this name lying in PARA is removed before the listing, which takes every file
    // and would otherwise pack it into its successor.
    DeleteFiles(package, para);
    const std::optional<std::vector<std::string>> listed = ParameterFiles();
    if (!listed || listed->empty()) return 0;
    const std::vector<std::string>& names = *listed;
    // Record files are tested before packing starts; a non-empty refusal is the message to show,
    // and nothing is written.
    if (const std::string refusal = RefuseUnwholeRecordFiles(para, RecordFilesAmong(para, names), Gb("打包"));
        !refusal.empty()) {
        Say(refusal);
        return 0;
    }
    const std::string temp = Context().TempFolder;
    (void)files::MakeFolder(temp);  // one that cannot be made fails the writes into it, which are said
    std::string unread;
    if (PackFiles(names, para, package, temp, Context().CurrentTask, &unread) == 0) {
        // Never a package short of a file, nor one not made without a word.
        Say(unread.empty() ? FileWriteFaultText(JoinPath(package, temp)) : FileReadFaultText(unread));
        return 0;
    }
    const CopyOutcome copied = CopyFileWhole(JoinPath(package, temp), JoinPath(package, folder));
    // The temporary package goes whether or not the copy succeeded; the outcome is already kept in
    // `copied`.
    DeleteFiles(package, temp);
    if (copied != CopyOutcome::Copied) {
        Say(copied == CopyOutcome::SourceUnread ? FileReadFaultText(JoinPath(package, temp))
                                                : FileWriteFaultText(JoinPath(package, folder)));
        return 0;
    }
    return 1;
}

std::vector<ParameterPackage> ListParameterPackages(const std::string& folder, const ParameterCarriers& carriers) {
    std::vector<ParameterPackage> packages;
    const FileListing listing = ListFileRecords(JoinPath("*" + std::string(carriers.PackageExtension), folder), kNoLimit);
    // A folder that did not list is said, not shown as one without packages.
    if (listing.Failed()) Say(FileReadFaultText(folder));
    for (const FileFindRecord& file : listing.files) {
        ParameterPackage package{file.name, {}};
        // CheckPackage also fills package.Task, so the record is complete when the package is
        // moved into the list; 0 means it did not pass.
        if (CheckPackage(file.name, folder, package.Task) != 0) {
            packages.push_back(std::move(package));
        } else {
            Say("(" + file.name + ")" + Gb("参数包已损坏,不能装入"));
        }
    }
    return packages;
}

int LoadParameterPackage(const std::string& folder, const std::string& name, const std::string& rowText,
                         const ParameterCarriers& carriers, const ShownTarget* shown) {
    if (ShowCodedMessage(kMsgNone, kMessageYesNo, Gb("把任务(参数): %-28s\n装入到当前任务对吗?").c_str(),
                         rowText.c_str()) != kAnswerYes) {
        return 0;
    }
    // Filled by the check below; its Year is the one the members are renamed from.
    TaskRecord packed;
    if (CheckPackage(name, folder, packed) == 0) {
        Say("(" + name + ")" + Gb("参数包已损坏,不能装入"));
        return 0;
    }
    const std::string para = Context().ParaFolder;
    // One that cannot be made fails the writes into it, which are said.
    const files::WorkFolder workFolder(para);
    const std::string& work = workFolder.Path();
    std::vector<std::string> names;
    int loaded = 0;
    std::string unwritten;
    if (UnpackFiles(name, folder, names, work, &unwritten) == 0) {
        // The package checked whole: a member that did not write is the task's file, named.
        Say(unwritten.empty() ? "(" + name + ")" + Gb("参数包已损坏,不能装入")
                              : FileWriteFaultText(JoinPath(RenamedForYear(unwritten, packed.Year, Context().CurrentTask.Year,
                                                                            carriers.YearPrefix),
                                                            para)) +
                                    "\n" + Gb("装入没有完成,原有文件没有改变"));
    } else {
        std::vector<std::string> placed;
        bool renamedAll = true;
        std::string notRenamed;  // the task's file a member could not be renamed for
        for (const std::string& member : names) {
            const std::string renamed = RenamedForYear(member, packed.Year, Context().CurrentTask.Year, carriers.YearPrefix);
            if (renamed != member) {
                // Clears the way for the rename when the package holds both years. With a 2003
                // package, a 2004 task and members FHBHBT.03A and FHBHBT.04A, the file that came
                // as 03A ends up as FHBHBT.04A, whichever of the two is met first.
                DeleteFiles(renamed, work);
                // A member that cannot take the task's year would be left out: the load fails.
                if (!files::RenamePath(JoinPath(member, work), JoinPath(renamed, work))) {
                    notRenamed = renamed;
                    renamedAll = false;
                    break;
                }
            }
            // Keeps each target name once in the list: in that example both members lead to
            // FHBHBT.04A, which must not be held and placed twice.
            std::erase(placed, renamed);
            placed.push_back(renamed);
        }
        // Names without a file in the work folder are dropped, so holding and placing deal only
        // with files that are there.
        std::erase_if(placed, [&](const std::string& n) { return !files::FileExists(JoinPath(n, work)); });
        // Each file replaced is held until the commit, and the table directory the form listed
        // must still be as listed: another program's save since is said, never gone under the load.
        WorkCopies holds;
        std::string unheld;
        // Stops at the first file that cannot be held, and does not start after a failed rename;
        // `unheld` then carries the message.
        for (std::size_t i = 0; renamedAll && unheld.empty() && i < placed.size(); ++i) {
            unheld = HoldToReplace(JoinPath(placed[i], para), holds, shown, "装入");
        }
        // PARA is changed only here, and only when every rename and hold succeeded. `holds` is
        // declared outside so that the files stay held throughout the placing.
        const PlaceOutcome put =
            renamedAll && unheld.empty() ? PlaceLoadedFiles(placed, work, para, {}, &holds) : PlaceOutcome{false, unheld};
        if (put.Placed) {
            loaded = 1;
        } else {
            std::string fault = put.Fault;
            // After a failed rename `unheld` is still empty, so the fault is built here from the
            // name the file would have had in PARA.
            if (fault.empty() && !notRenamed.empty()) fault = FileWriteFaultText(JoinPath(notRenamed, para));
            Say((fault.empty() ? std::string() : fault + "\n") + Gb("装入没有完成,原有文件没有改变"));
        }
    }
    return loaded;
}

int DeleteParameters(bool toTrash, const ParameterCarriers& carriers, const ShownTarget* shown) {
    std::optional<std::vector<std::string>> names = ParameterFiles();
    // A folder that did not list counts as not deleted, and ParameterFiles has already shown the
    // message.
    if (!names) return 1;
    // The kept file leaves the list before AskAndDelete sees it, so it is never among the files
    // handed over for deletion.
    std::erase_if(*names, [&](const std::string& n) { return n == carriers.KeptFile; });
    switch (AskAndDelete(*names, Context().ParaFolder, toTrash, shown)) {
        case DeleteOutcome::Deleted: return 0;
        case DeleteOutcome::NotAsShown: return kParametersNotAsListed;
        case DeleteOutcome::Declined:
        case DeleteOutcome::Failed: break;
    }
    return 1;
}

}  // namespace qv
