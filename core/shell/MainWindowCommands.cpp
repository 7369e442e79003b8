// The main window's commands: pick what to work on, then open the form of the subsystem that
// does the work (FormEntries), or do it here (code library extraction and creation, the
// base-table definition loop).

#include <cerrno>

#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/helpers/FileCopy.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/CodeExtraction.h"
#include "core/layout/CodeLibrary.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/FilePickList.h"
#include "core/picklists/TablePickList.h"
#include "core/pickers/TPICK_BB.h"
#include "core/pickers/TPICK_DB.h"
#include "core/progress/TSTEP.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/shell/FormEntries.h"
#include "core/shell/TAboutBox.h"
#include "core/shell/TBRBC.h"
#include "core/shell/TQVF.h"
#include "core/store/r_open.h"
#include "core/taskops/SourceTaskCheck.h"
#include "core/taskmgr/TJGL.h"
#include "core/taskmgr/TRWGL.h"
#include "platform/files/FileInfo.h"
#include "core/taskmgr/TXZLYRW.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"

namespace qv::orvenda {

using namespace ui;

namespace {

constexpr int kModeRetrievalResults = 1;  // of the retrieval form, as opposed to simple tables
// Limits only the part typed by the user; N21Click adds the dot, the year digits and the "C"
// afterwards.
constexpr std::size_t kNewLibraryNameLength = 8;

// A zero result from the picker becomes false, and the callers then leave without using `name`.
// The caption is converted here, so callers pass plain UTF-8 literals.
bool PickOne(int mode, std::string& name, const char* utf8Caption) {
    return PickOneFile(mode, name, Gb(utf8Caption)) != 0;
}

// The name typed for a new code library, without blanks; empty when none was typed.
std::string AskNewLibraryName() {
    return AskBlankFreeText(Gb("新建代码库"), Gb("请输入代码库名"), static_cast<int>(kNewLibraryNameLength));
}

// Gives -1 for a file that did not open, apart from 0 for one without records: N21Click deletes on
// 0 alone, so a library it could not read stays. The reader is local and is gone before the caller
// deletes the file.
std::int32_t RecordsOf(std::string_view name, std::string_view folder) {
    r_open file(name, folder, kAccessRead);
    return file.IsOpen() ? file.RecordCount() : -1;
}

}  // namespace

void TQVF::N11Click() {
    std::string name;
    if (PickOne(kPickDatabases, name, "数据收集--选择数据库")) Forms().CollectData(name);
}

// The entry is called without a test, so this relies on the command staying disabled while the
// entry is empty.
void TQVF::N12Click() { Forms().ManageDatabases(); }

void TQVF::N13Click() {
    std::string name;
    if (!PickOne(kPickCodeLibraries, name, "建空数据库--选择代码库")) return;
    Refresh();
    Forms().MakeEmptyDatabase(name);
}

void TQVF::N14Click() { Forms().ChangeIndicators(); }

// The picker can only offer files, so an empty template library is put into the code folder to
// stand for "new". Picking it leads to a name prompt and a rename; picking another library opens
// that one. A template made here must be gone or renamed on every way out, or it would stay in the
// folder as a library.
void TQVF::N21Click() {
    const std::string folder = Context().CodeFolder;
    const std::string templ = EmptyCodeLibraryName();
    // A library someone named like the template is theirs: never replaced nor deleted here. A
    // look-up that failed tells neither, so the template is neither made nor offered.
    const files::PathLookup found = files::LookUpPath(folder + templ);
    if (found.Failed()) {
        ShowFileReadFault(folder + templ);
        return;
    }
    // Fixed before the template is created: afterwards the file exists in both cases and a look-up
    // could no longer tell whose it is.
    const bool ownTemplate = found.Missing();
    if (ownTemplate && CreateEmptyCodeLibrary() == 0) return;
    // Does nothing when the file was there beforehand, so the exits below can call it without
    // checking.
    auto dropTemplate = [&] {
        if (ownTemplate) DeleteFiles(templ, folder);
    };

    std::string library;
    if (!PickOne(kPickCodeLibraries, library, "代码修改--选择代码库")) {
        dropTemplate();
        return;
    }
    bool created = false;
    // Both conditions count: a library that already had the template's name is opened for editing
    // like any other, not renamed.
    if (ownTemplate && library == templ) {
        const std::string typed = AskNewLibraryName();
        if (typed.empty()) {
            dropTemplate();
            return;
        }
        // With "ABC" typed and year digits "24" the file name becomes "ABC.24C".
        const std::string name = typed + "." + CurrentYearDigits() + "C";
        // The test covers the complete name, extension included, and comes before the name is
        // joined to the folder.
        if (!files::IsSafeOutsideName(name)) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("指定错").c_str());
            dropTemplate();
            return;
        }
        // Only a look-up that clearly finds nothing goes on to the rename; a failed one leaves
        // open whether a library of that name would be hit.
        const files::PathLookup there = LookUpOrSay(JoinPath(name, folder));
        if (there.Failed()) {
            dropTemplate();
            return;
        }
        if (there.Found()) {
            ShowCodedMessage(kMsgNone, kMessageError, "(%s)%s", name.c_str(), Gb("代码库已存在,不能新建").c_str());
            dropTemplate();
            return;
        }
        // The template itself becomes the new library, so no dropTemplate follows a successful
        // move. After a failed one it is still under its old name and is removed.
        if (MoveFileTo(templ, folder, name, folder) == 0) {
            ShowFileWriteFault(folder + name);
            dropTemplate();
            return;
        }
        // From here the editor and the record count must use the new name, as the template's no
        // longer exists.
        library = name;
        created = true;
    } else {
        // Removed before the editor opens, since an existing library was chosen.
        dropTemplate();
    }
    // The records are counted after this returns, so the count sees what the editor saved.
    // `created` keeps an older library that happens to be empty from being deleted.
    Forms().EditCodeLibrary(library);
    // A new library left without records is not kept.
    if (created && RecordsOf(library, folder) == 0) DeleteFiles(library, folder);
}

void TQVF::N22Click() {
    std::string name;
    if (PickOne(kPickCodeLibraries, name, "代码审核--选择代码库")) Forms().AuditCodeLibrary(name);
}

void TQVF::N23Click() {
    std::vector<std::string> names;
    if (PickFiles(kPickCodeLibraries, names, Gb("代码库合并--选择代码库")) == 0) return;
    Refresh();
    Forms().MergeCodeLibraries(names);
}

void TQVF::N24Click() {
    std::string name;
    if (!PickOne(kPickCodeLibraries, name, "代码表打印--选择代码库")) return;
    Refresh();
    Forms().PrintCodeLibrary(name);
}

void TQVF::N25Click() {
    std::string database;
    if (!PickOne(kPickDatabases, database, "代码库提取--选择数据库")) return;
    const std::string library = CodeLibraryNameOf(database);
    const std::string path = JoinPath(library, Context().CodeFolder);
    const files::PathLookup there = LookUpOrSay(path);
    if (there.Failed()) return;
    // The library asked about is held from the question to the extraction's commit: another
    // program's save meanwhile would be lost under the new library.
    WorkCopies holds;
    // An empty text means the hold was obtained; otherwise the text is the message to show.
    if (const std::string fault = HoldToReplace(path, holds); !fault.empty()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.c_str());
        return;
    }
    // The question is asked only when the library exists, and any answer but yes leaves it
    // untouched.
    if (there.Found() &&
        ShowCodedMessage(kMsgNone, kMessageYesNo, "(%s)%s", library.c_str(), Gb("代码库已存在,覆盖吗?").c_str()) !=
            kAnswerYes) {
        return;
    }
    auto step = NewForm<TSTEP>();
    step->SetCaption(Gb("代码库提取"));
    // The hold taken above is handed on, so the extraction replaces the library under that same
    // hold.
    ExtractCodeLibrary(database, *step, holds.HoldOf(path));
}

void TQVF::N26Click() {
    {
        // A structure that is there but did not read is not one the task lacks.
        r_open structure;
        // A positive result means open. -ENOENT passes the first test and ends in the "no
        // structure" message, as a file with 0 records does; another failure, such as -EACCES, is
        // reported as a read fault.
        const int opened = structure.Open(kCodeStructureFile, Context().ParaFolder, kAccessRead);
        if (opened <= 0 && opened != -ENOENT) {
            ShowFileOpenFault(Context().ParaFolder + std::string(kCodeStructureFile), opened);
            return;
        }
        // The result is tested first, so the record count is not asked of a file that did not
        // open. The enclosing block ends the reader's life before the task picker appears.
        if (opened <= 0 || structure.RecordCount() <= 0) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("当前任务没有代码库结构").c_str());
            return;
        }
    }
    TaskRecord source;
    if (NewForm<TXZLYRW>()->PickSourceTask(source, kSourceCodeLibrary) == 0) return;
    Forms().MapBaseCodeLibrary(source);
}

void TQVF::N31Click() {
    std::vector<std::string> names;
    if (PickFiles(kPickDatabases, names, Gb("产生检索结果--选择数据库")) == 0) return;
    Forms().ProduceRetrieval(names, kModeRetrievalResults);
}

void TQVF::N32Click() {
    std::string name;
    if (PickOne(kPickDatabases, name, "数据查询--选择数据库")) Forms().QueryDatabase(name);
}

void TQVF::N33Click() {
    std::string name;
    if (PickOne(kPickDatabases, name, "打印工作表--选择数据库")) Forms().PrintWorksheets(name);
}

void TQVF::N34Click() { Forms().EstimationTables(); }
void TQVF::N35Click() { Forms().SimpleTables(); }
void TQVF::N36Click() { Forms().StatisticsTables(); }

void TQVF::N41Click() { Forms().InstallNewTask(); }
void TQVF::N42Click() { Forms().MoveBaseParameters(); }
// The same entry serves databases, code libraries and statistics results; only the pick kind
// differs.
void TQVF::N43Click() { Forms().MoveFiles(kPickDatabases); }
void TQVF::N44Click() { Forms().MoveFiles(kPickCodeLibraries); }
void TQVF::N45Click() { Forms().MoveAnalysisTables(kPickEstimationTables); }
void TQVF::N46Click() { Forms().MoveAnalysisTables(kPickSimpleTables); }
void TQVF::N47Click() { Forms().MoveFiles(kPickStatisticsResults); }

void TQVF::N51Click() { NewForm<TJGL>()->ShowIfRead(); }

void TQVF::N52Click() {
    auto manager = NewForm<TRWGL>();
    // Must be set before ShowModal, because tasks are chosen while the manager is up.
    manager->OnTaskChosen = [this](char kind) { AfterTaskChosen(kind); };
    manager->ShowModal();
}

void TQVF::N53Click() {
    // The picker reopens on the table just defined until it is left.
    int row = 1;
    // The row returned is passed back in: picking row 4 edits table 4 and reopens the list on row
    // 4, and 0 ends the loop. The record is new in each pass, so nothing carries over from the
    // previous table.
    for (;;) {
        TableParamRecord record;
        row = PickOneReport(row, record, kPickBaseTables, true, Gb("基层报表定义--选择报表"));
        if (row == 0) return;
        Forms().EditBaseTable(row, record);
    }
}

void TQVF::N54Click() { Forms().DefineCodes(); }
void TQVF::N55Click() { NewForm<TBRBC>()->ShowIfRead(); }
void TQVF::N56Click() { Forms().NetworkSettings(); }
void TQVF::N57Click() { Close(); }
void TQVF::N61Click() { ShowHelp(kHelpContents); }
void TQVF::N62Click() { NewForm<TAboutBox>()->ShowModal(); }

void TQVF::N71Click() { Forms().SendFiles(kPickDatabases); }
void TQVF::N72Click() { Forms().SendFiles(kPickCodeLibraries); }

}  // namespace qv::orvenda
