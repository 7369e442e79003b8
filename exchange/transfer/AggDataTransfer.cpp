/*
 * Moves the files of the current task's DATA folder to a floppy set and back, or deletes them.
 * Unload and delete both start from a fresh listing of the folder, while a load needs none and
 * only fills in a request. The folder and the task come from the shared context at the time of
 * each call. Success is 1 for the two transfers but 0 for the delete, so their results cannot be
 * tested alike.
 */
#include "exchange/transfer/AggDataTransfer.h"

#include <limits>

#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/picklists/FilePickList.h"
#include "platform/text/Gb2312.h"
#include "exchange/floppy/LoadFromFloppies.h"
#include "exchange/floppy/UnloadToFloppies.h"
#include "exchange/transfer/AskAndDelete.h"
#include "exchange/transfer/ParameterTransfer.h"

namespace qv {

std::optional<std::vector<std::string>> AggDataFiles() {
    const std::optional<std::vector<FileFindRecord>> files =
        ListFilesOrSay(Context().DataFolder + "*.*", std::numeric_limits<std::size_t>::max());
    if (!files) return std::nullopt;
    std::vector<std::string> names;
    for (const FileFindRecord& file : *files) names.push_back(file.name);
    return names;
}

namespace {

// The tables' data files (HZBDATA, HZBF, HZBC) are record files, looked at as they go and come.
bool IsTableDataFile(const std::string& name) { return text::UpperCase(name).starts_with("HZB"); }

}  // namespace

int UnloadAggData(int drive, bool wipe, Progress& progress) {
    UnloadRequest request;
    std::optional<std::vector<std::string>> files = AggDataFiles();
    // A folder that did not list and an empty one both give 0; only the first has already been
    // told to the person.
    if (!files || files->empty()) return 0;
    request.Files = std::move(*files);
    for (const std::string& name : request.Files) {
        // RecordFiles is a subset of Files: a name such as "hzbf.001" goes into both lists, any
        // other into Files alone.
        if (IsTableDataFile(name)) request.RecordFiles.push_back(name);
    }
    request.Prompt.Set = {drive, std::string(kAggDataSetPrefix)};
    request.Prompt.Wipe = wipe;
    request.SourceFolder = Context().DataFolder;
    request.Header = Context().CurrentTask;
    // DATA travels whole: a set without one of its files would load as a whole one.
    request.StopOnUnreadable = true;
    return UnloadToFloppies(request, progress).Outcome == FloppyOutcome::Done ? 1 : 0;
}

int LoadAggData(int drive, bool overwrite, Progress& progress) {
    LoadRequest request;
    request.Prompt.Set = {drive, std::string(kAggDataSetPrefix)};
    request.TargetFolder = Context().DataFolder;
    request.Overwrite = overwrite;
    request.AcceptHeader = [](const TaskRecord& header, std::string&) { return AcceptSetOfTask(header); };
    request.RecordFile = IsTableDataFile;
    return LoadFromFloppies(request, progress).Outcome == FloppyOutcome::Done ? 1 : 0;
}

int DeleteAggData(bool toTrash) {
    const std::optional<std::vector<std::string>> names = AggDataFiles();
    // Nothing to delete counts as not deleted, so no question is asked.
    if (!names || names->empty()) return 1;
    return AskAndDelete(*names, Context().DataFolder, toTrash) == DeleteOutcome::Deleted ? 0 : 1;
}

}  // namespace qv
