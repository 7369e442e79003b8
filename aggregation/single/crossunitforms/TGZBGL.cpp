#include "aggregation/single/crossunitforms/TGZBGL.h"

#include <QtWidgets/QPushButton>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/single/crossunitforms/TGPreForm.h"
#include "aggregation/tables/data/AggPeriodList.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/pickers/AggPeriodBox.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/FitHeaderColumns.h"
#include "core/messages/CodedMessage.h"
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

constexpr int kWorksheetTableWidths[] = {36, 267};
constexpr const char* kWorksheetTableTitles[] = {"标志", "报 表 名 称"};
constexpr int kWorksheetItemWidths[] = {36, 226};
constexpr const char* kWorksheetItemTitles[] = {"标志", "工作表项目"};
constexpr int kWorksheetLineWidth = 76;

void SayStop(const char* utf8Text) { ShowPrompt(kPromptPlain, kMessageError, "%s", Gb(utf8Text).c_str()); }

std::vector<std::vector<std::string>> WorksheetRows(const std::vector<std::string>& texts) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& text : texts) rows.push_back({text});
    return rows;
}

}  // namespace

TGZBGL::TGZBGL(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("打印工作表"));
    SetHelpContext(23100);
    SetKeyPreview(true);
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetClientSize(628, 319);
    SetFont(ui::MakeFont("宋体", -12));

    YFXZ = new AggPeriodBox(this);
    YFXZ->setGeometry(8, 8, 200, 24);
    connect(YFXZ, &QComboBox::currentIndexChanged, this, [this] { ui::Guarded([this] { YFXZChange(); }); });

    auto button = [this](const char* name, const char* caption, int x, void (TGZBGL::*handler)()) {
        auto* b = new QPushButton(ui::ToQString(Gb(caption)), this);
        b->setObjectName(name);
        b->setFlat(true);
        b->setGeometry(x, 6, 72, 28);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { ui::Guarded([this, handler] { (this->*handler)(); }); });
        return b;
    };
    OK = button("OK", "开始", 468, &TGZBGL::OKClick);
    Exit = button("Exit", "退出", 548, &TGZBGL::ExitClick);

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

    XZBB = new TMyStringGrid(this);
    XZBB->setObjectName("XZBB");
    XZBB->setGeometry(8, 40, 322, 272);
    XZLZB = new TMyStringGrid(this);
    XZLZB->setObjectName("XZLZB");
    XZLZB->setGeometry(338, 40, 282, 272);
}

void TGZBGL::FormCreate() {
    orvenda::SetUpListGrid(*XZBB, {kWorksheetTableWidths, kWorksheetTableTitles, {1}, 1, false});
    orvenda::SetUpListGrid(*XZLZB, {kWorksheetItemWidths, kWorksheetItemTitles, {1}, 1, true});
    XZBB->SetAvRow(0);
    XZLZB->SetAvRow(0);
    XZBB->OnClick = [this] { XZBBClick(); };
    XZLZB->OnChangeXzNum = [this](int) { DropBlankMarks(); };
}

void TGZBGL::FormShow() {
    XZBB->SetAlignCol(1, myLeft);
    XZLZB->SetAlignCol(1, myLeft);
    XZBB->GridINI(XZBB->FixedRows());
    XZBB->setFocus();
}

void TGZBGL::FormKeyPress(char& key) {
    if (key == 13) {
        key = 0;
        OKClick();
    } else if (key == 27) {
        key = 0;
        ExitClick();
    }
}

bool TGZBGL::LoadItems() {
    items_.clear();
    if (table_ < 1) return false;
    int fitted = 0;
    FitHeaderColumns(AggColumnHeaderName(kAggTableKind, table_, record_.Type), Context().ParaFolder, items_,
                     record_.Columns, fitted, kWorksheetLineWidth);
    return !items_.empty();
}

bool TGZBGL::LoadTable(int row) {
    loadedRow_ = row;
    table_ = row >= 1 && row <= static_cast<int>(tables_.size()) ? tables_[static_cast<std::size_t>(row - 1)] : 0;
    record_ = TableParamRecord{};
    if (table_ >= 1) ReadPickedTable(kPickAggTables, table_, record_);
    return LoadItems();
}

void TGZBGL::FillItems() {
    std::vector<std::string> names = ::orvenda::WorksheetIndicatorNames(items_);
    itemRows_ = static_cast<int>(names.size());
    names.resize(std::max<std::size_t>(names.size(), static_cast<std::size_t>(std::max<int>(record_.Columns, 0))));
    orvenda::FillListGrid(*XZLZB, WorksheetRows(names), 1, 1);
    XZLZB->ClearMark();
}

void TGZBGL::DropBlankMarks() {
    // A blank row has no column behind it: a tick there would print past the table's cells.
    bool dropped = false;
    for (int i = itemRows_; i < XZLZB->AvRow(); ++i) {
        if (XZLZB->GetXzMark(i) == 0) continue;
        XZLZB->SetXzMark(i, 0);
        dropped = true;
    }
    if (dropped) XZLZB->DisplayMark();
}

void TGZBGL::ShowWorksheetPrint() {
    EnsureCreated();
    const TableList listed = ListTables(kPickAggTables, false);
    if (listed.tableCount <= 0) {
        SayStop("没有报表参数");
        return;
    }
    std::vector<std::string> rows;
    tables_.clear();
    for (std::size_t i = 0; i < listed.entries.size() && i < listed.tables.size(); ++i) {
        TableParamRecord record;
        if (ReadPickedTable(kPickAggTables, listed.tables[i], record) == 0 || record.Type != 'X') continue;
        std::string entry = listed.entries[i];
        // A table not yet defined shows its letter alone.
        if (record.Structure == 0) entry = std::string(1, static_cast<char>('A' + listed.tables[i] - 1));
        rows.push_back(entry);
        tables_.push_back(listed.tables[i]);
    }
    orvenda::FillListGrid(*XZBB, WorksheetRows(rows), 1, 1);
    if (!tables_.empty()) {
        if (!LoadTable(1)) {
            SayStop("没有横表头");
            return;
        }
    } else {
        // Without a fixed table 开始 has nothing to print.
        LoadTable(0);
    }
    FillItems();

    YFXZ->SetPeriods(ListAggPeriods());
    ShowModal();
}

void TGZBGL::XZBBClick() {
    const int row = orvenda::CurrentDataRow(*XZBB) + 1;
    if (row < 1 || row == loadedRow_) return;
    LoadTable(row);
    FillItems();
}

void TGZBGL::YFXZChange() { XZLZB->setFocus(); }

std::string TGZBGL::ResultName() const { return YFXZ->ResultName(); }

void TGZBGL::OKClick() {
    if (table_ < 1) {
        SayStop("没有报表参数");
        return;
    }
    std::vector<int> chosen;
    for (int i = 0; i < itemRows_; ++i) {
        if (XZLZB->GetXzMark(i) != 0) chosen.push_back(i + 1);
    }
    if (chosen.empty()) {
        SayStop("没有选择项目");
        return;
    }
    PrintWorksheet(chosen);
    LoadItems();
    XZLZB->ClearMark();
}

void TGZBGL::PrintWorksheet(std::span<const int> chosen) {
    if (record_.Columns <= 0) {
        SayStop("没有横表头");
        return;
    }
    if (record_.Rows <= 0) {
        SayStop("没有纵表头");
        return;
    }
    std::string valueFile;
    AggDataFileName(table_, ResultName(), valueFile);
    {
        AggValueFile file;
        const bool readable = file.Open(valueFile, Context().DataFolder, false) == AggValueFile::State::Open;
        const bool holds = readable && file.Units() > 0 && file.Rows() > 0 && file.Columns() > 0;
        file.Close();
        if (!holds) {
            SayStop("汇总表没有数据");
            return;
        }
    }
    {
        r_open rows(AggRowHeaderName(kAggTableKind, table_, record_.Type), Context().ParaFolder, kAccessRead);
        if (!rows.IsOpen() || rows.RecordCount() <= 0) {
            SayStop("没有纵表头");
            return;
        }
    }
    if (ReadRunningUnitFile(Context().ParaFolder).Units.empty()) {
        SayStop("没有运行单位");
        return;
    }
    auto preview = ui::NewForm<TGPreForm>();
    preview->PreviewWorksheet(table_, record_, chosen, valueFile, items_);
}

void TGZBGL::ExitClick() { Close(); }

QV_REGISTER_FORM(TGZBGL)

}  // namespace qv::sumbrant
