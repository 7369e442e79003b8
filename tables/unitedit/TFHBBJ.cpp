#include "tables/unitedit/TFHBBJ.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <QtCore/QSignalBlocker>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "core/clipfiles/DataGridClipFile.h"
#include "controls/lists/DirectionArrow.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableHeaders.h"
#include "core/messages/CodedMessage.h"
#include "core/tablegrid/BaseTableLayout.h"
#include "core/tablegrid/FixedTableLayout.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/tablegrid/TableEditorFrame.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CloseOnEscape.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

TFHBBJ::TFHBBJ(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("分户报表编辑"));
    SetHelpContext(11115);
    SetKeyPreview(true);
    SetClientSize(780, 540);
    SetFont(qv::ui::MakeFont("宋体", -12));

    Zbt = qv::AddSunkenPanel(this, "Zbt");
    Zbt->setAlignment(Qt::AlignCenter);
    Zbt->setGeometry(200, 4, 380, 24);
    Je = qv::AddSunkenPanel(this, "Je");
    Je->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Je->setGeometry(600, 4, 150, 24);
    QyMc = qv::AddSunkenPanel(this, "QyMc");
    QyMc->setGeometry(4, 32, 380, 24);
    BBList = new QComboBox(this);
    BBList->setObjectName("BBList");
    BBList->setGeometry(390, 32, 386, 24);
    connect(BBList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BBListChange(); }); });

    auto button = [this](const char* name, const char* caption, const char* hint, int x, void (TFHBBJ::*handler)()) {
        const std::string gbHint = hint != nullptr ? Gb(hint) : std::string();
        return qv::ui::AddToolButton(this, name, caption != nullptr ? Gb(caption) : std::string(), gbHint,
                                     QRect(x, 60, 56, 26), this, handler);
    };
    RLT = button("RLT", "审核", nullptr, 4, &TFHBBJ::RLTClick);
    CMP = button("CMP", "运算", nullptr, 62, &TFHBBJ::CMPClick);
    DHCX = button("DHCX", "查询", "企业代码查询", 120, &TFHBBJ::DHCXClick);
    PRN = button("PRN", "打印", nullptr, 178, &TFHBBJ::PRNClick);
    OK = button("OK", "存盘", nullptr, 236, &TFHBBJ::OKClick);
    Exit = button("Exit", "退出", nullptr, 294, &TFHBBJ::ExitClick);
    UP = button("UP", "▲", "上一户企业", 360, &TFHBBJ::UPClick);
    DN = button("DN", "▼", "下一户企业", 418, &TFHBBJ::DNClick);
    Arrow = button("Arrow", nullptr, "方向", 752, &TFHBBJ::ArrowClick);
    Arrow->setGeometry(752, 4, 24, 24);

    SzTable = new qv::TKvlDataGrid(this);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(1, 90, 778, 420);
    qv::SetUpFixedTableEditorGrid(*SzTable);
    SzTable->OnSelectCell = [this](int col, int row, bool& canSelect) { SzTableSelectCell(col, row, canSelect); };
    SzTable->OnCellEdited = [this](int col, int row) { ValueGrid().ShowTypedValue(col, row); };
    SzTable->OnMenuClick = [this](qv::TMenuValue value, int row, int col, bool& canClip) {
        SzTableMenuClick(value, row, col, canClip);
    };

    qv::AddStatusLine(this, DqMc, DqDat, QRect(1, 514, 380, 22), QRect(384, 514, 394, 22));
}

TFHBBJ::~TFHBBJ() { database_.Close(); }

void TFHBBJ::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int ppi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : qv::ui::kPixelsPerInch;
    if (qv::ui::FillScreen(*this, 480)) {
        const int w = ClientWidth();
        const int h = ClientHeight();
        qv::TableEditorFrame{Zbt, Arrow, Je, DqMc, DqDat}.Spread(w, h, {SzTable});
        BBList->setGeometry(BBList->x(), BBList->y(), w - 2 - BBList->x(), BBList->height());
    }
    SzTable->ModifyScaled(ppi, qv::ui::ssBoth);
    SzTable->FileName = qv::Context().TempFolder + qv::kDataGridClipFileName;
}

void TFHBBJ::FormShow() {
    ArrowClick();
    SzTable->setFocus();  // the keys go to the grid at once
}

void TFHBBJ::FormKeyPress(char& key) { qv::ui::CloseOnEscape(*this, key); }

void TFHBBJ::FormCloseQuery(bool& canClose) {
    if (shownTable_ > 0 && SaveTable(shownTable_, true) == qv::kAnswerCancel) canClose = false;
}

bool TFHBBJ::ReadUnit() {
    std::fill(record_.begin(), record_.end(), 0);
    return database_.ReadRecord(recordNumber_, record_.data()) > 0;
}

void TFHBBJ::EditUnitTables(int table, bool editable, std::string_view database, int recordNumber) {
    EnsureCreated();
    databaseName_ = std::string(database);
    recordNumber_ = recordNumber;
    editable_ = editable;
    // A view holds the database read-only (still denying others the reading, as an edit does), so
    // that looking at it can never write it.
    auto open = [this] {
        return database_.Open(databaseName_, qv::Context().DataFolder,
                              editable_ ? qv::kAccessUpdate : qv::kAccessReadExclusive) > 0;
    };
    if (!open()) {
        qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", databaseName_.c_str(), Gb("数据库打不开").c_str());
        return;
    }
    // A protected database is only looked at, whoever opens it.
    if (editable_ && database_.GetUserInt(qv::kDatabaseProtectedUserInt) != 0) {
        editable_ = false;
        database_.Close();
        if (!open()) {
            qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", databaseName_.c_str(), Gb("数据库打不开").c_str());
            return;
        }
    }
    if (editable_) {
        SzTable->SetOptions(SzTable->Options() << qv::goEditing);
        SetCaption(Gb("分户报表编辑 -- ") + databaseName_);
    } else {
        SzTable->SetOptions(SzTable->Options() >> qv::goEditing);
        SetCaption(Gb("分户报表查询 -- ") + databaseName_ + Gb("[已保护]"));
        OK->setEnabled(false);
        CMP->setEnabled(false);
    }
    recordCount_ = database_.RecordCount();
    codeFields_ = database_.GetUserInt(qv::kDatabaseCodeFieldsUserInt);
    fields_.assign(static_cast<std::size_t>(std::max(database_.FieldCount(), 0)), qv::FieldDescriptor{});
    if (!fields_.empty()) database_.ReadFields(fields_.data());
    record_.assign(database_.RecordLength(), 0);
    ReadUnit();
    FillTableList(table);
    ShowUnit();
    if (ShowTable(table, true) != 0) {
        listPosition_ = table - 1;
        ShowModal();
    }
    database_.Close();
}

void TFHBBJ::FillTableList(int table) {
    const QSignalBlocker quiet(BBList);
    BBList->clear();
    for (const std::string& item : qv::BaseTableListItems()) BBList->addItem(ToQString(item));
    BBList->setCurrentIndex(table - 1 < BBList->count() ? table - 1 : -1);
}

void TFHBBJ::ShowTableTitles(const qv::TableParamRecord& record) {
    Zbt->setText(ToQString(qv::BaseTableShownTitle(record)));
    const std::string money = qv::BaseTableMoneyText(record);
    Je->setText(money.empty() ? QString() : ToQString(money));
}

void TFHBBJ::ShowUnit() {
    auto code = [this](int k) {
        if (k > codeFields_ || k > static_cast<int>(fields_.size())) return std::string();
        return qv::FieldTextAt(fields_[static_cast<std::size_t>(k - 1)], record_);
    };
    QyMc->setText(ToQString(" " + code(1) + " " + code(2)));
}

bool TFHBBJ::LayOut(int table, qv::BaseTableLayout& layout) {
    if (!layout.Read(table, *SzTable)) return false;
    const qv::TableParamRecord& record = layout.Record;
    const int data = layout.DataColumns();
    // The values must lie in the open database's number fields, or the save would write over
    // codes or past the record.
    const long long first = record.ValueB;
    const long long last = first + static_cast<long long>(layout.RowDecimals.size()) * data - 1;
    bool fits = layout.RowDecimals.empty() || data == 0 ||
                (first > codeFields_ && last <= static_cast<long long>(fields_.size()));
    for (long long f = first; fits && f <= last && !layout.RowDecimals.empty() && data > 0; ++f) {
        const int type = fields_[static_cast<std::size_t>(f - 1)].Type;
        fits = type == qv::kFieldScaled32 || type == 6;
    }
    if (!fits) {
        qv::ShowCodedMessage(0, qv::kMessageError, "(%c)%s", qv::BaseTableLetter(table), Gb("表与数据库不符,不能编辑").c_str());
        return false;
    }
    return true;
}

void TFHBBJ::Apply(const qv::BaseTableLayout& layout) {
    layout.Apply(*SzTable);
    table_ = layout.Record;
    ShowTableTitles(table_);
    firstDataColumn_ = layout.FirstDataColumn();
    dataColumns_ = layout.DataColumns();
    firstField_ = table_.ValueB;
    columnDecimals_ = layout.ColumnDecimals;
    rowDecimals_ = layout.RowDecimals;
    labels_ = layout.Labels;
}

void TFHBBJ::LoadValues() {
    qv::TKvlDataGrid& grid = *SzTable;
    int field = firstField_;
    std::size_t valued = 0;
    for (int r = 1; r < grid.RowCount() && valued < rowDecimals_.size(); ++r) {
        if (!grid.GetEditRow(r)) continue;
        for (int c = 0; c < dataColumns_; ++c, ++field) {
            const double value = qv::GetFieldValue(field, fields_, record_);
            grid.SetCells(firstDataColumn_ + c, r, qv::FixedTableCellText(value, CellDecimals(valued, static_cast<std::size_t>(c))));
        }
        ++valued;
    }
    grid.SetMyModify(false);
    // The cursor starts where typing counts: the first value of the first valued row (row 1 when
    // the table has none).
    int first = 1;
    while (first < grid.RowCount() && !grid.GetEditRow(first)) ++first;
    if (first >= grid.RowCount()) first = 1;
    if (grid.RowCount() > 1 && firstDataColumn_ < grid.ColCount()) grid.FocusCell(firstDataColumn_, first, true);
    ShowCurrentCell(grid.Col(), grid.Row());
}

int TFHBBJ::ShowTable(int table, bool rebuild) {
    if (rebuild) {
        qv::BaseTableLayout layout;
        if (!LayOut(table, layout)) return 0;
        Apply(layout);
        shownTable_ = table;
    }
    LoadValues();
    return table;
}

int TFHBBJ::SaveTable(int table, bool ask) {
    qv::TKvlDataGrid& grid = *SzTable;
    if (!editable_ || !grid.MyModify()) return 0;
    if (ask) {
        std::string unit;
        qv::ui::TryFromQString(QyMc->text(), unit);
        const int answer = qv::ShowCodedMessage(0, qv::kMessageYesNoCancel, "%-50s\n\n (%c)%s", unit.c_str(),
                                                qv::BaseTableLetter(table), Gb("表被修改,存盘吗?").c_str());
        if (answer != qv::kAnswerYes) return answer;
    }
    std::vector<std::uint8_t> record = record_;
    int field = firstField_;
    std::size_t valued = 0;
    for (int r = 1; r < grid.RowCount() && valued < rowDecimals_.size(); ++r) {
        if (!grid.GetEditRow(r)) continue;
        for (int c = 0; c < dataColumns_; ++c, ++field) {
            qv::SetFieldValue(field, qv::CellLeadingNumber(grid.GetCells(firstDataColumn_ + c, r)), fields_, record);
        }
        ++valued;
    }
    if (database_.WriteRecord(recordNumber_, record.data()) != static_cast<int>(record.size())) {
        qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", databaseName_.c_str(),
                             Gb("数据库写入失败,本表数据没有存盘").c_str());
        return qv::kAnswerCancel;
    }
    record_ = std::move(record);
    grid.SetMyModify(false);
    return 0;
}

void TFHBBJ::OKClick() { SaveTable(shownTable_, false); }

void TFHBBJ::ExitClick() { Close(); }

void TFHBBJ::BBListChange() {
    const int n = BBList->currentIndex() + 1;
    auto back = [this] {
        const QSignalBlocker quiet(BBList);
        BBList->setCurrentIndex(listPosition_);
        SzTable->setFocus();
    };
    if (!qv::BaseTableEditable(n)) {
        back();
        return;
    }
    if (SaveTable(shownTable_, true) == qv::kAnswerCancel) {
        back();
        return;
    }
    if (ShowTable(n, true) == 0) {
        // The table shown stays, as the record holds it.
        back();
        ShowTable(shownTable_, false);
        return;
    }
    listPosition_ = n - 1;
    SzTable->setFocus();
}

void TFHBBJ::DNClick() {
    if (recordNumber_ >= recordCount_) return;
    if (SaveTable(shownTable_, true) == qv::kAnswerCancel) return;
    ++recordNumber_;
    ReadUnit();
    ShowUnit();
    ShowTable(shownTable_, false);
}

void TFHBBJ::UPClick() {
    if (recordNumber_ <= 1) return;
    if (SaveTable(shownTable_, true) == qv::kAnswerCancel) return;
    --recordNumber_;
    ReadUnit();
    ShowUnit();
    ShowTable(shownTable_, false);
}

void TFHBBJ::ArrowClick() { qv::TurnDirection(*SzTable, *Arrow); }

void TFHBBJ::ShowCurrentCell(int col, int row) {
    const std::string label = row >= 0 && row < static_cast<int>(labels_.size()) ? labels_[static_cast<std::size_t>(row)]
                                                                                  : std::string();
    DqMc->setText(ToQString(" " + label));
    DqDat->setText(ToQString(SzTable->GetCells(col, row) + " "));
}

void TFHBBJ::SzTableSelectCell(int col, int row, bool& canSelect) {
    ShowCurrentCell(col, row);
    canSelect = true;
}

QV_REGISTER_FORM(TFHBBJ)

}  // namespace orvenda
