/*
 * Runs a dialogue that converts one unit's tables of type X into text files or reads such texts
 * back. ShowFormatConversion fills both lists and shows the form only if they could be read.
 * StartClick then passes the current unit, the marked tables, the direction and the field width to
 * RunFormatConversion. The unit is known by its place in the list, and the tables through tables_,
 * which is filled in step with the grid's rows, so neither order may change by itself.
 */
#include "aggregation/tables/uploadform/TDBZH.h"

#include <array>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/upload/FormatConversion.h"
#include "aggregation/tables/upload/ValueText.h"
#include "aggregation/tables/uploadform/UploadLists.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TMultiBaseEdit.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/pickers/TPICK_BB.h"
#include "core/picklists/TablePickList.h"
#include "core/progress/TSTEP.h"
#include "core/taskmgr/TaskListGrids.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace {

constexpr int kConversionHelp = 22300;
constexpr std::size_t kMaxConversionTables = 100;
constexpr char kConversionEnter = 13;
constexpr char kConversionEscape = 27;
constexpr std::array<int, 2> kConversionUnitWidths = {36, 213};
constexpr std::array<const char*, 2> kConversionUnitTitles = {"标志", "选择运行单位"};
constexpr std::array<int, 2> kConversionTableWidths = {36, 280};
constexpr std::array<const char*, 2> kConversionTableTitles = {"标志", "选 择 报 表"};

// The parent given to the label owns it under Qt, so callers may ignore the returned pointer.
QLabel* ConversionLabel(QWidget* parent, const char* text, const QRect& where) {
    auto* label = new QLabel(ui::ToQString(Gb(text)), parent);
    label->setGeometry(where);
    return label;
}

}  // namespace

TDBZH::TDBZH(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("数据格式转换"));
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetKeyPreview(true);
    SetHelpContext(kConversionHelp);
    SetClientSize(620, 420);

    Start = ui::AddToolButton(this, "Start", Gb("开始"), "", QRect(8, 4, 80, 30), this, &TDBZH::StartClick);
    Exit = ui::AddToolButton(this, "Exit", Gb("退出 "), "", QRect(92, 4, 80, 30), this, &TDBZH::ExitClick);

    ConversionLabel(this, "转换格式:", QRect(188, 10, 64, 20));
    GS = new QComboBox(this);
    GS->setObjectName("GS");
    GS->setGeometry(252, 8, 190, 24);
    // The order of these two entries matters: StartClick takes index 1 as text to data and any
    // other index as data to text.
    GS->addItem(ui::ToQString(Gb(" 汇总数据转换成文本格式")));
    GS->addItem(ui::ToQString(Gb(" 文本格式转换成汇总数据")));
    ConversionLabel(this, "每个数据位数:", QRect(452, 10, 86, 20));
    ZFWS = new TMultiBaseEdit(this);
    ZFWS->setObjectName("ZFWS");
    ZFWS->setGeometry(540, 8, 48, 24);
    ZFWS_UP = new TUpDown(this);
    ZFWS_UP->setObjectName("ZFWS_UP");
    ZFWS_UP->setGeometry(588, 8, 18, 24);
    ZFWS_UP->SetAssociate(ZFWS);
    // The limits are set before the default, so the position is placed within a known range.
    // StartClick reads the width from this control's Position, not from the edit's text.
    ZFWS_UP->SetMin(kMinTextWidth);
    ZFWS_UP->SetMax(kMaxTextWidth);
    ZFWS_UP->SetPosition(kDefaultTextWidth);
    ZFWS_UP->FollowTyping();

    XZDW = new TMyStringGrid(this);
    XZDW->setObjectName("XZDW");
    XZDW->setGeometry(4, 40, 270, 376);
    XZBB = new TMyStringGrid(this);
    XZBB->setObjectName("XZBB");
    XZBB->setGeometry(278, 40, 338, 376);

    // In the unit list Enter and double click only move on to the tables; the conversion starts
    // from the table list or the button.
    XZDW->OnDblClick = [this] { XZBB->setFocus(); };
    XZDW->OnKeyPress = [this](char& key) {
        if (key != kConversionEnter) return;
        key = 0;
        XZBB->setFocus();
    };
    XZBB->OnDblClick = [this] { ui::Guarded([this] { StartClick(); }); };
    XZBB->OnKeyPress = [this](char& key) {
        if (key != kConversionEnter) return;
        key = 0;
        ui::Guarded([this] { StartClick(); });
    };
}

TDBZH::~TDBZH() = default;

void TDBZH::FormCreate() {
    // The last setting is false for units and true for tables, in line with StartClick, which
    // takes one unit from the current row but the tables from their marks.
    orvenda::SetUpListGrid(*XZDW, {kConversionUnitWidths, kConversionUnitTitles, {1}, 1, false});
    orvenda::SetUpListGrid(*XZBB, {kConversionTableWidths, kConversionTableTitles, {1}, 1, true});
}

void TDBZH::ShowFormatConversion() {
    EnsureCreated();
    tables_.clear();
    if (!FillUnitList() || !FillTableList()) return;
    // Each showing starts with data to text. The width is not reset here.
    GS->setCurrentIndex(0);
    ShowModal();
}

bool TDBZH::FillUnitList() {
    std::vector<std::vector<std::string>> rows;
    const RunningUnitList list = ReadRunningUnitFile(Context().ParaFolder);
    // Only a refused read stops the form. Any other state goes on with the units it gave, even if
    // there are none.
    if (list.State == UnitFileState::Refused) {
        ShowFileReadFault(Context().ParaFolder + std::string(kRunningUnitFile));
        return false;
    }
    const std::vector<RunningUnitRecord>& units = list.Units;
    for (std::size_t i = 0; i < units.size(); ++i) {
        // The number shown is the index plus one, so the second record reads " 002." and is unit 2
        // for StartClick as well.
        rows.push_back({FormatText(" %03d. %-40s", static_cast<int>(i) + 1, UnitListName(units[i].Name).c_str())});
    }
    orvenda::FillListGrid(*XZDW, rows, 1, 1);
    return true;
}

bool TDBZH::FillTableList() {
    const std::string directory = Context().ParaFolder + std::string(kAggregationTableDirectory);
    const TableList list = ListTables(kPickAggTables, false);
    std::vector<std::vector<std::string>> rows;
    tables_.clear();
    // A table whose record did not read is never left out of the list unsaid.
    if (orvenda::SayTableListRefused(list)) return false;
    // The limit counts the tables taken, not those looked at: with 150 tables of which 120 are of
    // type X, the first 100 of that type are listed and the loop ends without reading further
    // records.
    for (std::size_t i = 0; i < list.tables.size() && tables_.size() < kMaxConversionTables; ++i) {
        TableParamRecord record;
        if (ReadPickedTable(kPickAggTables, list.tables[i], record) != 1) {
            ShowFileReadFault(directory);
            return false;
        }
        if (record.Type == 'X') {
            // Both vectors grow together, which lets a marked row be turned back into its table
            // number.
            tables_.push_back(list.tables[i]);
            rows.push_back({list.entries[i]});
        }
    }
    orvenda::FillListGrid(*XZBB, rows, 1, 1);
    // The first table, shown as the current row, is marked too: what shows chosen is what 开始
    // converts.
    XZBB->GridINI(XZBB->FixedRows());
    return true;
}

void TDBZH::StartClick() {
    // Reset first, so that a start that returns early counts as 0 and not as the result of the run
    // before.
    lastConverted_ = 0;
    const std::vector<int> marked = MarkedItems(*XZBB, tables_);
    if (marked.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有选择报表").c_str());
        return;
    }
    // The row counts from 0, so the third unit gives 2 + 1 = 3. With no current unit the sum falls
    // below 1 and nothing is run.
    const int unit = orvenda::CurrentDataRow(*XZDW) + 1;
    if (unit < 1) return;
    auto progress = ui::NewForm<TSTEP>();
    progress->SetCaption(Gb("数据格式转换"));
    // The width matters both ways: writing pads each value to it, and reading cuts a line without
    // commas by it. At width 8, "     1.5     2.0" gives 1.5 and 2. The result is the number of
    // tables converted, or -1 when a text breaks off inside its last line and nothing is
    // converted.
    lastConverted_ = RunFormatConversion(GS->currentIndex() == 1 ? TextDirection::FromText : TextDirection::ToText, unit, marked,
                        ZFWS_UP->Position(), *progress);
    progress->Close();
}

void TDBZH::ExitClick() { Close(); }

void TDBZH::FormKeyPress(char& key) {
    if (key == kConversionEscape) {
        key = 0;
        ExitClick();
    }
}

QV_REGISTER_FORM(TDBZH)

}  // namespace qv::sumbrant
