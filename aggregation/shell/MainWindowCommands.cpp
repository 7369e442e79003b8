// Sumbrant's main-window commands: pick what to work on, then open the form of the part that
// does the work (FormEntries), or do it here (the detail table's checks, the task forms).

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/shell/TJGL.h"
#include "aggregation/shell/TQVH.h"
#include "aggregation/shell/TRWGL.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/shell/TAboutBox.h"
#include "core/shell/TBRBC.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

#include <QtWidgets/QLabel>

namespace qv::sumbrant {

using namespace ui;

namespace {

constexpr char kFixedTable = 'X';
constexpr int kSendFromMainWindow = 0;

}  // namespace

// Calling an empty std::function throws, and this handler, like the others that go through
// Forms(), does not test first. It relies on the command's check in the command table.
void TQVH::N11Click() { Forms().AggTableManager(); }

void TQVH::N12Click() {
    // The picker comes again on the table and period just used until it is left.
    int table = 1;
    // Passed by reference, so the period entry picked in one round is where the next round starts.
    // It is declared outside the loop for that reason, while the record and result name start
    // fresh each time.
    int period = 1;
    for (;;) {
        TableParamRecord record;
        std::string result;
        table = Forms().PickAggReportAndPeriod(table, record, result, period, Gb("三维表编辑--选择报表"));
        if (table == 0) return;
        Forms().Show3DTableEditor(table, result);
    }
}

void TQVH::N21Click() { Forms().AggregationRun(); }
void TQVH::N22Click() { Forms().UploadFiles(); }
void TQVH::N23Click() { Forms().FormatConversion(); }
void TQVH::N31Click() { Forms().WorksheetPrint(); }

// Runs the picker in a loop and prints only a table that passes both checks below. A refused
// choice goes back to the picker with the same table and period, so the user can correct it; only
// leaving the picker, which gives 0, ends the command.
void TQVH::N32Click() {
    int table = 1;
    int period = 1;
    for (;;) {
        TableParamRecord record;
        std::string result;
        table = Forms().PickAggReportAndPeriod(table, record, result, period, Gb("打印明细表--选择报表"));
        if (table == 0) return;
        // The type comes from the record the picker has just filled, so this test needs no file
        // access.
        if (record.Type != kFixedTable) {
            ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("浮动表不能使用该功能").c_str());
            continue;
        }
        std::string valueFile;
        AggDataFileName(table, result, valueFile);
        // An empty name counts as missing data and is caught before the folder is searched.
        if (valueFile.empty() || !FileExistsIn(valueFile, Context().DataFolder)) {
            ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("报表数据不存在").c_str());
            continue;
        }
        Forms().PrintDetailTable(table, record, valueFile);
    }
}

void TQVH::N33Click() { Forms().CombinationOrder(); }
void TQVH::N41Click() { Forms().SingleTableManager(); }
void TQVH::N42Click() { Forms().WordProcessor(); }
void TQVH::N51Click() { Forms().InstallNewTask(); }
void TQVH::N52Click() { Forms().MoveAggParameters(); }
void TQVH::N53Click() { Forms().MoveAggData(); }
void TQVH::N54Click() { Forms().MoveSingleTables(); }
void TQVH::N55Click() { Forms().SendData(kSendFromMainWindow); }

void TQVH::N61Click() { NewForm<TJGL>()->ShowIfRead(); }

void TQVH::N62Click() {
    auto manager = NewForm<TRWGL>();
    // The callback captures this window, which is still alive because the manager runs modally
    // inside this call.
    manager->OnTaskChosen = [this](char kind) { AfterTaskChosen(kind); };
    manager->ShowModal();
}

void TQVH::N63Click() {
    int table = 1;
    for (;;) {
        TableParamRecord record;
        // The true argument offers the row for a new table, whose record arrives zeroed. The
        // chosen number becomes the next starting point, so after table 5 is defined the picker
        // opens on 5 again.
        table = Forms().PickOneAggReport(table, record, kAggTableKind, true, Gb("汇总报表定义--选择报表"));
        if (table == 0) return;
        Forms().DefineAggTable(table, record);
    }
}

void TQVH::N64Click() { Forms().RunningUnits(); }
void TQVH::N65Click() { NewForm<orvenda::TBRBC>()->ShowIfRead(); }
void TQVH::N66Click() { Forms().NetworkSettings(); }
void TQVH::N67Click() { Close(); }
void TQVH::N71Click() { ShowHelp(kHelpContents); }

void TQVH::N72Click() {
    auto about = NewForm<orvenda::TAboutBox>();
    // The box names this program.
    about->Title->setText(ToQString(Application != nullptr ? Application->Title() : std::string()));
    about->ShowModal();
}

}  // namespace qv::sumbrant
