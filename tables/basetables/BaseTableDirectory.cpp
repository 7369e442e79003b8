#include "tables/basetables/BaseTableDirectory.h"

#include <cerrno>
#include <string>

#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableDirectory.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "exchange/transfer/DeleteHolds.h"
#include "platform/text/Gb2312.h"
#include "tables/basetables/CellNumbering.h"

namespace qv {

namespace {

void FileError(const std::string& path, std::string_view utf8What) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", (path + Gb(utf8What)).c_str());
}

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// How the record's write into `work` ended, committed when written.
TitleSaveResult Written(DirectoryRecordWrite how, WorkCopies& work) {
    const std::string path = JoinPath(kBaseTableDirectory, Context().ParaFolder);
    if (how != DirectoryRecordWrite::Written) {
        // A directory that did not read is said as a read, one another program saved since the
        // show as changed, not as a write that failed.
        ShowDirectoryRecordFault(how, path);
        return TitleSaveResult::Failed;
    }
    if (!work.Commit()) {
        ShowFileWriteFault(path);  // or in use by another program
        return TitleSaveResult::Failed;
    }
    return TitleSaveResult::Written;
}

// The first table's record creates the directory, with the code fields its first field numbers
// will count (none while the code structure is missing).
TitleSaveResult CreateDirectory(int n, const TableParamRecord& record, const TableParamRecord* shown) {
    const std::string& para = Context().ParaFolder;
    int codeFields = 0;
    {
        r_open codes(kCodeStructureFile, para, kAccessRead);
        if (codes.IsOpen()) {
            codeFields = std::max<std::int32_t>(codes.RecordCount(), 0);
        }
    }
    // Made whole beside its place: a process ended part way leaves no directory at all.
    WorkCopies work;
    const auto made = [&](r_open& directory) { return directory.SetUserInt(kComputedCodeFieldsUserInt, codeFields) != 0; };
    return Written(WriteDirectoryRecord(kBaseTableDirectory, para, n, record, work, true, made, shown), work);
}

// Table n's record written into the directory of `count` records through a whole copy.
TitleSaveResult WriteTitleRecord(int n, const TableParamRecord& record, int count, const TableParamRecord* shown) {
    const std::string& para = Context().ParaFolder;
    WorkCopies work;
    if (n > count + 1) return Written(DirectoryRecordWrite::NotWritten, work);
    return Written(WriteDirectoryRecord(kBaseTableDirectory, para, n, record, work, false, {}, shown), work);
}

}  // namespace

bool TitlesBlank(const TableParamRecord& record) {
    return Blank(record.MainTitle) && Blank(record.Subtitle) && Blank(record.ReportNumber) && Blank(record.MoneyUnit);
}

TitleSaveResult SaveTitles(int n, TableParamRecord& record, const TableParamRecord* shown) {
    const std::string& para = Context().ParaFolder;
    if (n < 1 || n > kMaxBaseTables) {
        return TitleSaveResult::NothingWritten;
    }
    const bool remove = !record.IsDefined();
    if (remove) {
        record = {};
    }
    if (!FileExistsIn(kBaseTableDirectory, para)) {
        return remove ? TitleSaveResult::NothingWritten : CreateDirectory(n, record, shown);
    }
    {
        r_open directory;
        const int opened = directory.Open(kBaseTableDirectory, para, kAccessUpdate);
        // Refused for its sharing: another program has it open, and would lose its save.
        if (opened == -EACCES) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s", FileInUseText(JoinPath(kBaseTableDirectory, para)).c_str());
            return TitleSaveResult::Failed;
        }
        if (!directory.IsOpen() || directory.RecordLength() != kTableParamLength) {
            ShowFileReadFault(JoinPath(kBaseTableDirectory, para));
            return TitleSaveResult::Failed;
        }
        const int count = directory.RecordCount();
        if (remove && n > count) {
            return TitleSaveResult::NothingWritten;
        }
        if (!remove) {
            directory.Close();
            return WriteTitleRecord(n, record, count, shown);
        }
    }
    // The directory and the table's files are held from before the question: another program's
    // save of one meanwhile would go untold (the later tables' files are read after it, under
    // the run's holds).
    WorkCopies work;
    const std::string directoryPath = JoinPath(kBaseTableDirectory, para);
    switch (work.Keep(directoryPath)) {
    case WorkCopies::Made::Ready: break;
    case WorkCopies::Made::Held:
        ShowCodedMessage(kMsgNone, kMessageError, "%s", FileInUseText(directoryPath).c_str());
        return TitleSaveResult::Failed;
    case WorkCopies::Made::Missing:
    case WorkCopies::Made::Unread:
    case WorkCopies::Made::NotWritten:
        ShowFileReadFault(directoryPath);
        return TitleSaveResult::Failed;
    }
    const std::string year = CurrentYearDigits();
    DeleteHolds files;
    bool unlisted = false;
    if (!year.empty() && !files.TakeMatching("*." + year + BaseTableLetter(n), para, unlisted)) {
        if (unlisted) FileError(para, "读文件错!");
        return TitleSaveResult::Failed;
    }
    if (ShowCodedMessage(kMsgConfirmDelete, kMessageYesNo) != kAnswerYes) {
        r_open directory(kBaseTableDirectory, para, kAccessRead);
        if (!directory.IsOpen() || ReadTableParams(directory, n, record) == 0) {
            record = {};
        }
        return TitleSaveResult::DeleteRefused;
    }
    // The table's files, its record and the later tables' numbers and compiled formulas change
    // as one: a process ended part way leaves the table whole or gone with everything after it.
    files.RemoveWith(work);
    if (!RemoveTableFromDirectory(kBaseTableDirectory, para, n, work)) {
        return TitleSaveResult::Failed;
    }
    // The later tables' cells move down by the deleted table's cells, as after a resize to none;
    // otherwise their formulas would read other tables' cells once the layout is rebuilt.
    const CellRenumbering renumbering = RenumberTableCells(n, nullptr, work);
    std::string said;
    // A later table's compiled formulas that did not read (said) stop it: its cells cannot move
    // without them.
    if (!renumbering.Complete || renumbering.Unread || !AdjustFormulasAfterResize(renumbering, n, work, said)) {
        return TitleSaveResult::Failed;  // said; nothing changed
    }
    if (!work.Commit()) {
        // A file whose look-up failed may be there: a read that failed, not a write.
        if (work.LookUpFailed()) {
            ShowFileReadFault(work.FailedTarget());
        } else {
            ShowFileWriteFault(work.FailedTarget());
        }
        return TitleSaveResult::Failed;
    }
    if (!said.empty()) {
        ShowCodedMessage(kMsgNone, kMessageInformation, "%s", said.c_str());
    }
    return TitleSaveResult::Deleted;
}

}  // namespace qv
