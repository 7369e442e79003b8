/*
 * Reads header files whole and writes them through work copies. A save runs from SaveHeaderPage to
 * WriteHeaderFiles, which queues the header, the directory record and the caller's further files
 * in one WorkCopies; Commit() then puts them in place, and a return before it leaves the old files
 * as they were. A file that fails to read or write is reported here, so callers pass the result on
 * without a message of their own. Reading tells a missing file, which gives an empty list, from a
 * refused one, which gives nullopt.
 */
#include "core/defpages/HeaderFiles.h"

#include <cerrno>
#include <functional>
#include <string>

#include "core/blocks/BlockFile.h"
#include "core/messages/PageMessages.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/TableDirectory.h"
#include "core/store/r_open.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"

namespace qv {

namespace {

// Descriptors go in first, then the user integers, then the records. The result of Close() counts
// as well, because a write can still fail while the file is being closed.
bool WriteHeaderWork(const std::string& work, const HeaderFileContent& content) {
    r_open file(work, kModeCreate, kRecordVersion, kTypePlain, content.RecordLength, "");
    if (!file.IsOpen()) return false;
    if (!content.Fields.empty()) {
        std::vector<FieldDescriptor> fields = content.Fields;
        if (file.WriteFields(static_cast<int>(fields.size()), fields.data()) != 1) return false;
    }
    if (content.BlockKind != 0 && (file.SetUserInt(kBlockKindUserInt, content.BlockKind) != 1 || file.SetUserInt(kTextPositionUserInt, content.TextPosition) != 1)) {
        return false;
    }
    // Counts whole records: 130 bytes at a RecordLength of 64 give 2, and the last 2 bytes are not
    // written. RecordLength must not be 0, even without records.
    const auto count = static_cast<std::int32_t>(content.Records.size() / static_cast<std::size_t>(content.RecordLength));
    if (count > 0 && file.WriteRecords(1, content.Records.data(), count) != count) return false;
    return file.Close() == 0;
}

}  // namespace

FieldDescriptor MakeField(std::string_view name, std::uint8_t type, int width) {
    FieldDescriptor field;
    field.SetName(name);
    field.Type = type;
    field.Width = static_cast<std::int16_t>(width);
    return field;
}

std::vector<FieldDescriptor> ColumnItemFields() {
    return {MakeField("HBT", kFieldText, 40), MakeField("LAYER", kFieldInt16, 2), MakeField("DEC", kFieldInt16, 2),
            MakeField("ATTRIB", 12, 1), MakeField("WIDTH", kFieldInt16, 2)};
}

std::vector<FieldDescriptor> RowItemFields() {
    return {MakeField("ZBT", kFieldText, 60), MakeField("NUM", kFieldText, 6), MakeField("DEC", kFieldInt16, 1),
            MakeField("LEV", 13, 1)};
}

std::optional<std::vector<std::uint8_t>> ReadHeaderRecords(std::string_view name, std::string_view folder,
                                                           int recordLength, int maximum, int* read) {
    const std::string path = files::JoinWindowsPath(folder, name);
    const auto said = [&](int result) -> std::optional<std::vector<std::uint8_t>> {
        if (read != nullptr) *read = result;
        return std::nullopt;
    };
    const files::PathLookup found = files::LookUpPath(path);
    if (found.Missing()) {
        if (read != nullptr) *read = -ENOENT;
        return std::vector<std::uint8_t>{};
    }
    if (found.Failed()) {
        ShowFileReadFault(path);
        return said(found.error);
    }
    r_open file;
    const int opened = file.Open(name, folder, kAccessRead);
    if (opened <= 0) {
        ShowFileOpenFault(path, opened);
        return said(opened);
    }
    const std::int32_t count = file.RecordCount();
    // Checked before the buffer is sized, so a damaged count can neither be negative nor ask for
    // more than `maximum` times `recordLength` bytes.
    if (count < 0 || count > maximum || file.RecordLength() != recordLength) {
        ShowFileStructureFault(path);
        return said(0);
    }
    std::vector<std::uint8_t> records(static_cast<std::size_t>(count) * static_cast<std::size_t>(recordLength));
    if (count > 0 && file.ReadRecords(1, records.data(), count) != count) {
        // Shorter than its header counts: damaged, not a read that failed.
        if (!file.HoldsItsRecords()) {
            ShowFileStructureFault(path);
            return said(0);
        }
        ShowFileReadFault(path);
        return said(-EIO);
    }
    if (read != nullptr) *read = 1;
    return records;
}

bool WriteHeaderFiles(std::string_view name, std::string_view folder, const HeaderFileContent& content,
                      const DirectoryUpdate& directory, const std::function<bool(WorkCopies&)>& along,
                      int heldFd) {
    const std::string target = files::JoinWindowsPath(folder, name);
    WorkCopies work;
    if (heldFd >= 0) work.Hold(target, heldFd);
    // Without records the deletion is queued in the same way as a write, so it too waits for
    // Commit().
    if (!content.Records.empty()) {
        if (!WriteHeaderWork(work.Fresh(target).WorkPath(), content)) {
            ShowFileWriteFault(target);
            return false;
        }
    } else {
        work.Remove(target);
    }
    if (!directory.Name.empty()) {
        const std::string path = files::JoinWindowsPath(directory.Folder, directory.Name);
        // The record is queued in the same `work` as the header, so that the item count it keeps
        // cannot change without the header file it describes.
        const DirectoryRecordWrite written = WriteDirectoryRecord(directory.Name, directory.Folder, directory.Table, directory.Record, work,
                                                                  true, {}, directory.Shown ? &*directory.Shown : nullptr);
        if (written != DirectoryRecordWrite::Written) {
            ShowDirectoryRecordFault(written, path);
            return false;
        }
    }
    // Runs last before the commit, with header and record already queued, so `along` can still
    // stop the whole save.
    if (along && !along(work)) return false;  // said
    if (!work.Commit()) {
        ShowFileWriteFault(work.FailedTarget());
        return false;
    }
    return true;
}

int SaveHeaderPage(const HeaderSave& save, TableParamRecord& record) {
    const bool toTempBlock = save.Kind == DefinitionPageKind::TempBlock;
    const std::string folder = PageFolder(save.Kind);
    if (save.Name.empty() || folder.empty()) return 0;
    DirectoryUpdate directory;
    // A work block has no directory record: directory.Name stays empty, which makes
    // WriteHeaderFiles skip that step.
    if (!toTempBlock) {
        directory.Name = std::string(PageTableDirectory(save.Kind));
        directory.Folder = folder;
        directory.Table = save.Table;
        directory.Record = save.Record;
        directory.Shown = save.Shown;
    }
    std::function<bool(WorkCopies&)> along;
    // Capturing `save` by reference is enough, since WriteHeaderFiles calls the function before it
    // returns. It is handed save.Record, the record with the new count, not the caller's old one.
    if (!toTempBlock && save.Along) along = [&](WorkCopies& work) { return save.Along(work, save.Record); };
    if (!WriteHeaderFiles(save.Name, folder, save.Content, directory, along, save.HeldFd)) return toTempBlock ? 0 : 1;
    if (toTempBlock) return 1;
    // Taken over just after a successful commit, so a failed save leaves the caller's record with
    // its old counts.
    record = save.Record;
    return 0;
}

}  // namespace qv
