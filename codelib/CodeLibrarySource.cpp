/*
 * Checks whether another task's code structure fits the current one, and fills a library either by
 * copying a whole file or by extracting the code part of a database. Each public function points a
 * ScopedTaskFolders at the source task, after which Context() yields that task's folders. The
 * target path therefore has to be taken from Context() before the switch and the source path after
 * it. Field descriptors are checked against the layout before anything is written, and failures
 * are reported here, so callers get just a result.
 */
#include "codelib/CodeLibrarySource.h"

#include <cerrno>
#include <functional>
#include <optional>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/helpers/FileCopy.h"
#include "core/layout/CodeExtraction.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// The text goes in as an argument to "%s", so a percent sign in a file name is not read as a
// format.
void Say(const std::string& gbText) { ShowCodedMessage(kMsgNone, kMessageError, "%s", gbText.c_str()); }

void NotMatching() { Say(Gb("代码库与参数不符")); }

// The field descriptors of an open file (none when it has none); nullopt when they did not read.
std::optional<std::vector<FieldDescriptor>> FieldsOf(r_open& file) {
    const int count = file.FieldCount();
    if (count <= 0) return std::vector<FieldDescriptor>{};
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(count));
    // Nullopt keeps a failed read apart from a file without fields, so callers report a read fault
    // and not a mismatch.
    if (file.ReadFields(fields.data()) <= 0) return std::nullopt;
    return fields;
}

// Opens `name` of `folder` to read; false after saying a file that is not there (as
// `missing` says it) or did not open.
bool OpenSource(r_open& file, std::string_view name, const std::string& folder, const std::function<void()>& missing) {
    const int opened = file.Open(name, folder, kAccessRead);
    if (opened > 0) return true;
    // Only -ENOENT counts as absent; any other failure, such as a file that is there but cannot be
    // opened, is shown with its own code.
    if (opened == -ENOENT) {
        missing();
    } else {
        ShowFileOpenFault(folder + std::string(name), opened);
    }
    return false;
}

}  // namespace

SourceStructure CompareSourceStructure(const CodeLibraryLayout& current, const TaskRecord& source) {
    ScopedTaskFolders scope;
    if (!scope.PointAt(source)) return SourceStructure::Missing;
    const std::optional<std::vector<CodeStructureRecord>> read = ReadCodeStructureOrSay(kAccessRead, kMaxCodeFields);
    if (!read) return SourceStructure::Unread;
    const std::vector<CodeStructureRecord>& fields = *read;
    // A structure without fields is treated like an absent one, so two empty structures do not
    // compare as Same.
    if (fields.empty()) return SourceStructure::Missing;
    // Equal sizes are settled first because the loop indexes both lists with one counter. Widths
    // 6, 2 against 6, 3 then give Different at the second field.
    if (fields.size() != current.Fields.size()) return SourceStructure::Different;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].Width != current.Fields[i].Width ||
            fields[i].EnumerableDigits != current.Fields[i].EnumerableDigits) {
            return SourceStructure::Different;
        }
    }
    return SourceStructure::Same;
}

int CopySourceLibrary(const TaskRecord& source, std::string_view fileName, std::string_view targetName,
                      const CodeLibraryLayout& layout) {
    // Must be read before PointAt, since the same member names the source task's folder
    // afterwards.
    const std::string targetFolder = Context().CodeFolder;
    ScopedTaskFolders scope;
    if (!scope.PointAt(source)) {
        ShowCodedMessage(kMsgNotFound, kMessageError, "%s", (Gb("代码库[") + std::string(fileName) + "]").c_str());
        return 0;
    }
    const std::string sourceFolder = Context().CodeFolder;
    const std::string sourcePath = sourceFolder + std::string(fileName);
    {
        // The inner block limits the library's lifetime to the checks, so it is no longer held
        // when the file is copied.
        r_open library;
        if (!OpenSource(library, fileName, sourceFolder, [&] {
                ShowCodedMessage(kMsgNotFound, kMessageError, "%s", (Gb("代码库[") + std::string(fileName) + "]").c_str());
            })) {
            return 0;
        }
        const std::optional<std::vector<FieldDescriptor>> fields = FieldsOf(library);
        if (!fields) {
            ShowFileReadFault(sourcePath);
            return 0;
        }
        // The file is copied byte for byte, so its record length must equal the layout's exactly;
        // a matching beginning alone would let extra fields through.
        if (library.IsFlagged() || library.RecordLength() != layout.RecordLength || !layout.BeginsWith(*fields)) {
            NotMatching();
            return 0;
        }
    }
    // A copy that did not read is said as such: the target stays as it was. Its work file ends in
    // the target's extension, so that the message naming the target names it too.
    const std::string targetPath = JoinPath(targetName, targetFolder);
    switch (CopyFileWhole(sourcePath, targetPath, files::TargetWorkSuffix(targetPath))) {
    case CopyOutcome::Copied: return 1;
    case CopyOutcome::SourceUnread: ShowFileReadFault(sourcePath); return 0;
    case CopyOutcome::NotWritten: break;
    }
    ShowFileWriteFault(targetPath);
    return 0;
}

int ExtractSourceDatabase(const TaskRecord& source, std::string_view fileName, std::string_view targetName,
                          const CodeLibraryLayout& layout, Progress& progress) {
    // Built before the folders switch, so the output goes to the current task although the
    // database is read from the source task.
    const std::string target = files::JoinWindowsPath(Context().CodeFolder, targetName);
    ScopedTaskFolders scope;
    r_open database;
    // Shared by both ways of not finding the database: the source task's folders cannot be set, or
    // the file is absent from them.
    const auto missing = [&] { Say(Gb("数据库[") + std::string(fileName) + "]" + Gb("不存在")); };
    if (!scope.PointAt(source)) {
        missing();
        return 0;
    }
    if (!OpenSource(database, fileName, Context().DataFolder, missing)) return 0;
    const std::optional<std::vector<FieldDescriptor>> fields = FieldsOf(database);
    if (!fields) {
        ShowFileReadFault(Context().DataFolder + std::string(fileName));
        return 0;
    }
    // Unlike a library copy, longer records are accepted, because only the leading code part is
    // taken. With a layout length of 20, records of 120 pass and records of 18 do not.
    if (database.IsFlagged() || !layout.BeginsWith(*fields) || database.RecordLength() < layout.RecordLength) {
        NotMatching();
        return 0;
    }
    const std::vector<FieldDescriptor> codeFields = layout.Descriptors();
    return ReportCodePartCopy(CopyCodePart(database, codeFields, target, progress), 0,
                              Context().DataFolder + std::string(fileName), target);
}

}  // namespace qv
