/*
 * Runs the dialog that picks a fixed table, its indicators and a result period, and hands the
 * choice to a worksheet preview. ShowWorksheetPrint lists the tables of type 'X', loads the first
 * one, fills the indicators and periods and then opens the dialog modally. LoadTable keeps table_,
 * record_ and columns_ in step with the selected row, and PrintWorksheet later works from those
 * three and the period's result name. PrintWorksheet tests the headers, the value file, the row
 * header and the units in turn, and the first test that fails ends the attempt before a preview
 * form is made.
 */
#include "aggregation/single/crossunitforms/TGZBGL.h"

#include <cerrno>

#include <QtWidgets/QPushButton>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/single/crossunitforms/TGPreForm.h"
#include "aggregation/tables/data/AggPeriodList.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "aggregation/tables/pickers/AggPeriodBox.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/files/HostPath.h"
#include "core/picklists/TablePickList.h"
#include "core/store/r_open.h"
#include "core/taskmgr/TaskListGrids.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/unitcolumns/WorksheetIndicators.h"

namespace qv::sumbrant {

namespace {

constexpr int kWorksheetLineWidth = 76;

// Wraps each text in a row of one cell, because the list grid is filled from rows of cells: {"A",
// "B"} becomes {{"A"}, {"B"}}.
std::vector<std::vector<std::string>> WorksheetRows(const std::vector<std::string>& texts) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& text : texts) rows.push_back({text});
    return rows;
}

}  // namespace

::orvenda::WorksheetChooserProfile SumbrantWorksheetProfile() {
    ::orvenda::WorksheetChooserProfile profile;
    profile.helpContext = 23100;
    profile.width = 628;
    profile.height = 319;
    profile.songFont = true;
    profile.flatButtons = true;
    profile.okLeft = 468;
    profile.tableGrid = QRect(8, 40, 322, 272);
    profile.itemGrid = QRect(338, 40, 282, 272);
    profile.tableWidths = {36, 267};
    profile.itemWidths = {36, 226};
    profile.itemTitle = "工作表项目";
    profile.namesLeftAligned = true;
    profile.databaseList = false;
    profile.enterStarts = true;
    profile.unmarkOnFill = true;
    profile.noneChosen = "没有选择项目";
    // The text goes in as the argument of "%s", so a percent sign inside a message is shown as it
    // stands and not read as a format.
    profile.sayStop = [](const std::string& gbText) { ShowPrompt(kPromptPlain, kMessageError, "%s", gbText.c_str()); };
    return profile;
}

TGZBGL::TGZBGL(QWidget* parent) : ::orvenda::TGZBGL(parent, SumbrantWorksheetProfile()) {
    // No table is chosen yet; LoadColumns and ReadyToStart both take a number below 1 as none.
    table_ = 0;
    YFXZ = new AggPeriodBox(this);
    YFXZ->setGeometry(8, 8, 200, 24);
    connect(YFXZ, &QComboBox::currentIndexChanged, this, [this] { ui::Guarded([this] { YFXZChange(); }); });

    // The unit and row choices were never offered: their buttons stay hidden and disabled.
    HiddenPanel = new QWidget(this);
    HiddenPanel->setObjectName("Panel3");
    HiddenPanel->setGeometry(220, 6, 160, 28);
    XZQY = new QPushButton(ui::ToQString(Gb("改变企业")), HiddenPanel);
    XZQY->setObjectName("XZQY");
    XZQY->setGeometry(0, 0, 78, 28);
    XZQY->setEnabled(false);
    XZHZB = new QPushButton(ui::ToQString(Gb("改变行指标")), HiddenPanel);
    XZHZB->setObjectName("XZHZB");
    XZHZB->setGeometry(80, 0, 78, 28);
    XZHZB->setEnabled(false);
    HiddenPanel->hide();

    // The period box comes first in the tab order, as it stands first on the form.
    setTabOrder(YFXZ, OK);
    setTabOrder(OK, Exit);
    setTabOrder(Exit, XZQY);
    setTabOrder(XZQY, XZHZB);
    setTabOrder(XZHZB, XZBB);
    setTabOrder(XZBB, XZLZB);
}

// Clears columns_ first, so that without a table the columns of the former one do not stay.
// record_.Type goes into the header file's name, so record_ has to be read before this runs.
bool TGZBGL::LoadColumns() {
    columns_.clear();
    if (table_ < 1) return false;
    return FitColumns(AggColumnHeaderName(kAggTableKind, table_, record_.Type), kWorksheetLineWidth);
}

bool TGZBGL::LoadTable(int row) {
    loadedRow_ = row;
    // Rows count from 1 and tables_ from 0: with tables_ = {2, 5}, row 2 gives table 5, while rows
    // 0 and 3 give 0, which means no table.
    table_ = row >= 1 && row <= static_cast<int>(tables_.size()) ? tables_[static_cast<std::size_t>(row - 1)] : 0;
    record_ = TableParamRecord{};
    // For table 0 the read is skipped but LoadColumns still runs; it empties the columns and
    // returns false.
    if (table_ >= 1 && !ReadTableRecord(kPickAggTables, kAggregationTableDirectory, table_)) return false;
    return LoadColumns();
}

void TGZBGL::ShowWorksheetPrint() {
    EnsureCreated();
    if (DirectoryUnread(kAggregationTableDirectory)) return;
    const TableList listed = ListTables(kPickAggTables, false);
    // Tested before the count, so that a list that failed to read is reported as a fault and not
    // as a lack of tables.
    if (listed.unread) {
        ShowFileReadFault(files::JoinWindowsPath(Context().ParaFolder, kAggregationTableDirectory));
        return;
    }
    if (listed.tableCount <= 0) {
        SayStop("没有报表参数");
        return;
    }
    std::vector<std::string> rows;
    // rows and tables_ grow side by side: the entry in list row n belongs to tables_[n - 1], and
    // LoadTable relies on that. A table that is skipped must be left out of both.
    tables_.clear();
    for (std::size_t i = 0; i < listed.entries.size() && i < listed.tables.size(); ++i) {
        TableParamRecord record;
        if (ReadPickedTable(kPickAggTables, listed.tables[i], record) == 0) {
            // A listed table whose record did not read is not left out unsaid.
            ShowFileReadFault(files::JoinWindowsPath(Context().ParaFolder, kAggregationTableDirectory));
            return;
        }
        if (record.Type != 'X') continue;
        // Table 3 without a structure is listed as "C", since 'A' + 3 - 1 is 'C'; the rest of its
        // entry is dropped.
        std::string entry = listed.entries[i];
        // A table not yet defined shows its letter alone.
        if (record.Structure == 0) entry = std::string(1, static_cast<char>('A' + listed.tables[i] - 1));
        rows.push_back(entry);
        tables_.push_back(listed.tables[i]);
    }
    orvenda::FillListGrid(*XZBB, WorksheetRows(rows), 1, 1);
    if (!tables_.empty()) {
        // unreadHeader_ decides the message: with a name in it the read fault of that file is
        // reported, without one the header is said to be missing. Either way the dialog does not
        // open.
        if (!LoadTable(1)) {
            if (!unreadHeader_.empty()) {
                ShowFileReadFault(unreadHeader_);
            } else {
                SayStop("没有横表头");
            }
            return;
        }
    } else {
        // Without a fixed table 开始 has nothing to print.
        LoadTable(0);
    }
    FillIndicators();

    // Results that did not list (said) are not offered as none.
    std::optional<AggPeriodList> periods = ListAggPeriods();
    if (!periods) return;
    YFXZ->SetPeriods(std::move(*periods));
    ShowModal();
}

// Picking a period loads nothing here; the result name is taken from the box when a worksheet is
// printed.
void TGZBGL::YFXZChange() { XZLZB->setFocus(); }

std::string TGZBGL::ResultName() const { return YFXZ->ResultName(); }

bool TGZBGL::ReadyToStart() {
    if (table_ >= 1) return true;
    SayStop("没有报表参数");
    return false;
}

void TGZBGL::PrintWorksheet(std::span<const int> chosen) {
    if (!TableHasHeaders()) return;
    std::string valueFile;
    AggDataFileName(table_, ResultName(), valueFile);
    {
        AggValueFile file;
        const AggValueFile::State state = file.Open(valueFile, Context().DataFolder, false);
        // A file that is there but did not open is not one without data.
        if (ShowValueFileFault(file, state, Context().DataFolder, valueFile)) return;
        // All three counts have to be above 0: a file with 5 rows and 3 columns but 0 units is
        // said to hold no data.
        const bool holds = state == AggValueFile::State::Open && file.Units() > 0 && file.Rows() > 0 && file.Columns() > 0;
        // Closed again before the preview, which is given the file's name and not this open file.
        file.Close();
        if (!holds) {
            SayStop("汇总表没有数据");
            return;
        }
    }
    {
        const std::string name = AggRowHeaderName(kAggTableKind, table_, record_.Type);
        r_open rows;
        const int opened = rows.Open(name, Context().ParaFolder, kAccessRead);
        // -ENOENT is let through to the test below, where it is said as a missing row header. Any
        // other result of 0 or less means the file could not be opened, and that is reported with
        // its code.
        if (opened <= 0 && opened != -ENOENT) {
            ShowFileOpenFault(files::JoinWindowsPath(Context().ParaFolder, name), opened);
            return;
        }
        if (!rows.IsOpen() || rows.RecordCount() <= 0) {
            SayStop("没有纵表头");
            return;
        }
    }
    std::vector<RunningUnitRecord> units;
    // A failed read ends the print here without a further message, while a list that was read but
    // is empty gets its own message below.
    if (!ReadShownUnits(Context().ParaFolder, units)) return;
    if (units.empty()) {
        SayStop("没有运行单位");
        return;
    }
    auto preview = ui::NewForm<TGPreForm>();
    preview->PreviewWorksheet(table_, record_, chosen, valueFile, columns_);
}

QV_REGISTER_FORM(TGZBGL)

}  // namespace qv::sumbrant
