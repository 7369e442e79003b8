// The form's page work: the titles saved into BT.DBB (or the table deleted), the cell positions
// rewritten when a header changed the size, reading from and writing to other sources, the
// parameter prints and the blank table.

#include <optional>
#include <string>
#include <vector>

#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "aggregation/core/pageui/AggHeaderPageUi.h"
#include "aggregation/core/print/SumbrantParameterPrint.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "aggregation/core/sources/AggFormulaPageCommands.h"
#include "aggregation/core/sources/TREAD_BT.h"
#include "aggregation/single/SingleTableDirectoryFile.h"
#include "core/picklists/SingleTableFiles.h"
#include "aggregation/single/form/TDBDY.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/context/TaskContext.h"
#include "core/defpageui/EditorLines.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "exchange/transfer/TableWithFilesDelete.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace {

constexpr int kSingleTableSourceKind = 50;

// What did not read or write of BT.DBB, as the directory's upkeep words it, naming the file.
void SayDirectoryFault(const std::string& fault) { ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.c_str()); }

}  // namespace

void TDBDY::ReloadSingleTableTitle() {
    std::string fault;
    const std::optional<std::vector<TableParamRecord>> tables = ReadSingleTables(Context().SingFolder, &fault);
    if (!tables) {
        // Never a blank record for one that did not read: it would be saved over the table's.
        SayDirectoryFault(fault);
        return;
    }
    record_ = {};
    if (table_ >= 1 && table_ <= static_cast<int>(tables->size())) record_ = (*tables)[static_cast<std::size_t>(table_ - 1)];
}

int TDBDY::SaveSingleTableTitle() {
    const bool titlesModified = edit_.Modified() == kTitlesPage;
    TableParamRecord titles = record_;
    ReadSingleTableTitle(titles);
    const std::string& folder = Context().SingFolder;
    std::string fault;
    const std::optional<std::vector<TableParamRecord>> tables = ReadSingleTables(folder, &fault);
    if (!tables) {
        // Neither a deletion nor sizes taken from a directory that did not read.
        SayDirectoryFault(fault);
        return kAnswerCancel;
    }
    const bool inDirectory = static_cast<int>(tables->size()) >= table_;
    if (!titles.IsDefined()) {
        if (!inDirectory) {
            // Nothing stored to delete: the page stays as typed.
            ReloadSingleTableTitle();
            ShowSingleTableTitle();
            return kAnswerNo;
        }
        // What the delete takes is held from before its question: another program's save of it
        // meanwhile would go untold. Its failure is said, naming the file.
        TableWithFilesDelete deletion(kAggregationSingleDirectory, folder, table_, SingleTablePattern(table_));
        if (!deletion.Hold(&record_)) return kAnswerCancel;
        if (ShowCodedMessage(kMsgNone, kMessageYesNo, "%s", Gb("确实要删除吗?").c_str()) != kAnswerYes) {
            ShowStoredTitles();
            return kAnswerNo;
        }
        if (!deletion.Run()) return kAnswerCancel;
        record_ = {};
        changed_ = true;
        LoadPages();
        ParkPages();
    } else {
        // The sizes are the headers' business: what the directory holds stays.
        if (inDirectory) {
            const TableParamRecord& stored = (*tables)[static_cast<std::size_t>(table_ - 1)];
            titles.Rows = stored.Rows;
            titles.Columns = stored.Columns;
            titles.ValueA = stored.ValueA;
            titles.ValueB = stored.ValueB;
        }
        // Over the record as shown only: another program's save of it since is said.
        if (!WriteSingleTable(folder, table_, titles, &fault, &record_)) {
            SayDirectoryFault(fault);
            return kAnswerCancel;
        }
        record_ = titles;
        if (titlesModified) changed_ = true;
    }
    ShareRecord();
    RefreshCaption();
    return kAnswerYes;
}

bool TDBDY::CopyTitlesFromSource() {
    return ui::NewForm<TREAD_BT>()->CopyAggTitles(kSingleTableSourceKind, record_) == 1;
}

int TDBDY::WritePage(int page) {
    switch (page) {
    case kTitlesPage: {
        const int answer = SaveSingleTableTitle();
        const bool filling = edit_.Filling();
        edit_.SetFilling(true);
        if (CurrentPage() == kTitlesPage) ShowSingleTableTitle();
        edit_.SetFilling(filling);
        if (answer == kAnswerNo) {
            // The person kept the table: nothing is left to save on the page.
            edit_.ClearModified();
            return kAnswerYes;
        }
        return answer;
    }
    default: return TableDefinitionForm::WritePage(page);
    }
}

bool TDBDY::ResizeWith(WorkCopies& work, TableParamRecord& working) {
    // Every table's cell positions follow the new size, the earlier ones' included, put in
    // place with the header.
    std::string fault;
    if (RewriteSingleCellPositions(Context().SingFolder, work, table_, &working, &fault)) return true;
    SayDirectoryFault(fault);
    return false;
}

bool TDBDY::FormulasFromSource(int page) { return GetFromSource(*Formulas(page)); }

void TDBDY::WriteBlock(int page) {
    switch (page) {
    case kColumnsPage: qv::WriteTempFile(Columns()); break;
    case kRowsPage: qv::WriteTempFile(Rows()); break;
    case kFootPage: static_cast<HZ_BDSM&>(*foot_).WriteTempFile(); break;
    default: WriteTempFile(*Formulas(page)); break;
    }
}

void TDBDY::PrintfileClick() {
    const int page = CurrentPage();
    if (page == kFootPage) return;
    PagePrint p = PrintOfPage(page);
    if (page == kTitlesPage) p.formulas[2] = formulas_[2]->SourceLines();
    if (page == kExtractionPage) p.record = {};  // the extraction formulas print without titles
    ui::NewForm<TCSPreForm>()->PreviewSingleTableParameters(p.columns, p.record, p.rows, p.Formulas(0), p.Formulas(1),
                                                            p.Formulas(2));
}

void TDBDY::DKBBClick() {
    if (RefuseBlankTable(kMessageError)) return;
    const std::string foot =
        files::JoinWindowsPath(Context().SingFolder, SingleFileName(SingleFile::FootText, table_));
    ui::NewForm<TPreForm>()->PrintTableFromMemory(record_, columns_->Items(), rows_->Items(), nullptr, foot, true);
}

}  // namespace qv::sumbrant
