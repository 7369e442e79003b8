#include "codelib/CodeLibrarySource.h"

#include <vector>

#include "core/context/TaskContext.h"
#include "core/helpers/FileCopy.h"
#include "core/layout/CodeExtraction.h"
#include "core/messages/CodedMessage.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

void Say(const std::string& gbText) { ShowCodedMessage(kMsgNone, kMessageError, "%s", gbText.c_str()); }

void NotMatching() { Say(Gb("代码库与参数不符")); }
void DiskError() { Say(Gb("硬盘错误/硬盘没有空间")); }

// The field descriptors of an open file; empty when they cannot be read.
std::vector<FieldDescriptor> FieldsOf(r_open& file) {
    const int count = file.FieldCount();
    if (count <= 0) return {};
    std::vector<FieldDescriptor> fields(static_cast<std::size_t>(count));
    if (file.ReadFields(fields.data()) <= 0) return {};
    return fields;
}

}  // namespace

SourceStructure CompareSourceStructure(const CodeLibraryLayout& current, const TaskRecord& source) {
    ScopedTaskFolders scope;
    if (!scope.PointAt(source)) return SourceStructure::Missing;
    const std::optional<std::vector<CodeStructureRecord>> read = ReadCodeStructureOrSay(kAccessRead, kMaxCodeFields);
    if (!read) return SourceStructure::Unread;
    const std::vector<CodeStructureRecord>& fields = *read;
    if (fields.empty()) return SourceStructure::Missing;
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
    const std::string targetFolder = Context().CodeFolder;
    ScopedTaskFolders scope;
    if (!scope.PointAt(source)) {
        ShowCodedMessage(kMsgNotFound, kMessageError, "%s", (Gb("代码库[") + std::string(fileName) + "]").c_str());
        return 0;
    }
    const std::string sourceFolder = Context().CodeFolder;
    {
        r_open library(fileName, sourceFolder, kAccessRead);
        if (!library.IsOpen()) {
            ShowCodedMessage(kMsgNotFound, kMessageError, "%s", (Gb("代码库[") + std::string(fileName) + "]").c_str());
            return 0;
        }
        if (library.IsFlagged() || library.RecordLength() != layout.RecordLength ||
            !layout.BeginsWith(FieldsOf(library))) {
            NotMatching();
            return 0;
        }
    }
    if (CopyFiles(fileName, sourceFolder, targetName, targetFolder) != 1) {
        DiskError();
        return 0;
    }
    return 1;
}

int ExtractSourceDatabase(const TaskRecord& source, std::string_view fileName, std::string_view targetName,
                          const CodeLibraryLayout& layout, Progress& progress) {
    const std::string target = files::JoinWindowsPath(Context().CodeFolder, targetName);
    ScopedTaskFolders scope;
    r_open database;
    if (!scope.PointAt(source) || database.Open(fileName, Context().DataFolder, kAccessRead) <= 0) {
        Say(Gb("数据库[") + std::string(fileName) + "]" + Gb("不存在"));
        return 0;
    }
    if (database.IsFlagged() || !layout.BeginsWith(FieldsOf(database)) ||
        database.RecordLength() < layout.RecordLength) {
        NotMatching();
        return 0;
    }
    const std::vector<FieldDescriptor> fields = layout.Descriptors();
    return ReportCodePartCopy(CopyCodePart(database, fields, target, progress), 0,
                              Context().DataFolder + std::string(fileName), target);
}

}  // namespace qv
