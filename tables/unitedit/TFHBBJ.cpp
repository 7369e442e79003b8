/*
 * Edits one unit's report tables by copying numeric fields between a raw database record and a
 * grid, one table at a time. EditUnitTables opens the database, loads the field descriptors and
 * the unit's record, lays out the first table and runs the form modally while the database stays
 * open. Values flow from record_ through LoadValues to the grid, and SaveTable carries them back
 * through a copy that replaces record_ after a complete write. Moving to another table or unit
 * goes through SaveTable first, since the later load overwrites the grid from record_.
 */
#include "tables/unitedit/TFHBBJ.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/database/WholeDatabase.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableHeaders.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/tablegrid/BaseTableLayout.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

TFHBBJ::TFHBBJ(QWidget* parent) : FixedTableEditor(parent, {.caption = "分户报表编辑", .helpContext = 11115}) {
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

    // A null caption or hint becomes an empty string before it reaches AddToolButton, so callers
    // may leave out either one.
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
    // The helper puts its buttons on the row at y 60; this one is moved up to the top line, beside
    // the panels.
    Arrow->setGeometry(752, 4, 24, 24);

    AddValueGrid(QRect(1, 90, 778, 420));

    qv::AddStatusLine(this, DqMc, DqDat, QRect(1, 514, 380, 22), QRect(384, 514, 394, 22));
}

// EditUnitTables closes the database on its own return paths; this covers leaving it by an
// exception.
TFHBBJ::~TFHBBJ() { database_.Close(); }

void TFHBBJ::SpreadOver(int width, int height) {
    FixedTableEditor::SpreadOver(width, height);
    // The list keeps its left edge and takes the rest of the width less 2 pixels: with x 390 and a
    // width of 780 it becomes 388 wide.
    BBList->setGeometry(BBList->x(), BBList->y(), width - 2 - BBList->x(), BBList->height());
}

// Finds the record field behind a grid cell by counting valued rows, because text rows take no
// fields. With firstField_ 3 and three data columns, the third column of the second valued row is
// 3 + 1 * 3 + 2 = field 8, described by fields_[7]. A number outside the descriptors leaves the
// base class's answer unchanged.
qv::TypedCell TFHBBJ::TypedCellOf(const qv::TKvlAutoStringGrid& grid, int col, int row) const {
    qv::TypedCell cell = FixedTableEditor::TypedCellOf(grid, col, row);
    if (cell.kind != qv::TypedCell::Kind::Number) return cell;
    const std::vector<int> rows = ValueGrid().DataRows();
    const long long dataRow = std::find(rows.begin(), rows.end(), row) - rows.begin();
    const long long field = firstField_ + dataRow * std::max(dataColumns_, 0) + (col - firstDataColumn_);
    if (field >= 1 && field <= static_cast<long long>(fields_.size())) {
        const qv::FieldDescriptor& descriptor = fields_[static_cast<std::size_t>(field - 1)];
        cell.saved = descriptor.Decimals;
        cell.scaled32 = descriptor.Type == qv::kFieldScaled32;
    }
    return cell;
}

std::string TFHBBJ::ShownTableName() const {
    return std::string("(") + qv::BaseTableLetter(shownTable_) + ")" + Gb("表");
}

// With no table shown the answer is 0, the same as when there is nothing to save.
int TFHBBJ::SaveShown(bool ask) { return shownTable_ > 0 ? SaveTable(shownTable_, ask) : 0; }

bool TFHBBJ::ReadUnit(int recordNumber) {
    // The read goes into a scratch buffer, so a short read leaves record_ and recordNumber_ as a
    // matching pair. SaveTable depends on that pair to write the edits to the right unit.
    std::vector<std::uint8_t> record(record_.size(), 0);
    if (database_.ReadRecord(recordNumber, record.data()) != static_cast<int>(record.size())) {
        // What did not read is never shown, nor saved over the unit.
        qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", databaseName_.c_str(), Gb("数据库读盘失败").c_str());
        return false;
    }
    record_ = std::move(record);
    recordNumber_ = recordNumber;
    return true;
}

void TFHBBJ::EditUnitTables(int table, bool editable, std::string_view database, int recordNumber) {
    EnsureCreated();
    databaseName_ = std::string(database);
    recordNumber_ = recordNumber;
    editable_ = editable;
    // A view holds the database read-only (still denying others the reading, as an edit does), so
    // that looking at it can never write it.
    auto open = [this] {
        // A view refuses a database cut short as an edit does: its unit would show as if whole.
        const int opened = qv::OpenWholeDatabase(database_, databaseName_, qv::Context().DataFolder,
                                                 editable_ ? qv::kAccessUpdate : qv::kAccessReadExclusive);
        if (opened <= 0) qv::ShowFileOpenFault(databaseName_, opened);
        return opened > 0;
    };
    if (!open()) return;
    // A protected database is only looked at, whoever opens it.
    if (editable_ && database_.GetUserInt(qv::kDatabaseProtectedUserInt) != 0) {
        editable_ = false;
        database_.Close();
        if (!open()) return;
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
    codeFields_ = qv::DatabaseCodeFields(database_);
    // A negative count is a failure, not an absence of codes. Stopping here also lets LayOut rely
    // on a count of zero or more.
    if (codeFields_ < 0) {
        qv::ShowFileStructureFault(qv::Context().DataFolder + databaseName_);
        database_.Close();
        return;
    }
    // Field numbers start at 1 while this vector starts at 0, hence the minus one wherever a
    // descriptor is looked up.
    fields_.assign(static_cast<std::size_t>(std::max(database_.FieldCount(), 0)), qv::FieldDescriptor{});
    if (!fields_.empty() && database_.ReadFields(fields_.data()) <= 0) {
        qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", databaseName_.c_str(), Gb("数据库读盘失败").c_str());
        database_.Close();
        return;
    }
    // The buffer must have the record's length before ReadUnit runs, which takes both its scratch
    // size and the expected byte count from it.
    record_.assign(database_.RecordLength(), 0);
    if (!ReadUnit(recordNumber)) {
        database_.Close();
        return;
    }
    if (!FillTableList(table)) {
        database_.Close();
        return;
    }
    ShowUnit();
    // The form appears only when the table could be laid out. listPosition_ then holds the entry
    // the list returns to when a later choice is refused; table 1 is entry 0.
    if (ShowTable(table, true) != 0) {
        listPosition_ = table - 1;
        ShowModal();
    }
    database_.Close();
}

bool TFHBBJ::FillTableList(int table) {
    const std::optional<std::vector<std::string>> items = qv::BaseTableListItems();
    if (!items) return false;
    FillList(*BBList, *items, table - 1);
    return true;
}

void TFHBBJ::ShowTableTitles(const qv::TableParamRecord& record) { ShowTitles(record); }

void TFHBBJ::ShowUnit() {
    auto code = [this](int k) {
        // A code beyond the code fields gives an empty string, so a value field is not mistaken
        // for a code when the database has fewer than two.
        if (k > codeFields_ || k > static_cast<int>(fields_.size())) return std::string();
        return qv::FieldTextAt(fields_[static_cast<std::size_t>(k - 1)], record_);
    };
    QyMc->setText(ToQString(" " + code(1) + " " + code(2)));
}

// Fills the caller's layout and assigns none of the form's members, so that ShowTable can drop a
// refused table while table_ and firstField_ still describe the old one.
bool TFHBBJ::LayOut(int table, qv::BaseTableLayout& layout) {
    if (!layout.Read(table, *SzTable)) return false;
    const qv::TableParamRecord& record = layout.Record;
    const int data = layout.DataColumns();
    // The values must lie in the open database's number fields, or the save would write over
    // codes or past the record.
    const long long first = record.ValueB;
    // The last field the table needs: from field 3, three valued rows of three columns end at 3 +
    // 9 - 1 = 11. The long long arithmetic keeps a large first field or row count from overflowing
    // an int.
    const long long last = first + static_cast<long long>(layout.RowDecimals.size()) * data - 1;
    // A table without valued rows or data columns uses no fields, so its first field number does
    // not matter. Otherwise the first must come after the codes, which also keeps the index f - 1
    // below from going negative.
    bool fits = layout.RowDecimals.empty() || data == 0 ||
                (first > codeFields_ && last <= static_cast<long long>(fields_.size()));
    for (long long f = first; fits && f <= last && !layout.RowDecimals.empty() && data > 0; ++f) {
        const int type = fields_[static_cast<std::size_t>(f - 1)].Type;
        // One field of another type refuses the whole table, and the loop stops there.
        fits = type == qv::kFieldScaled32 || type == 6;
    }
    if (!fits) {
        qv::ShowCodedMessage(0, qv::kMessageError, "(%c)%s", qv::BaseTableLetter(table), Gb("表与数据库不符,不能编辑").c_str());
        return false;
    }
    return true;
}

void TFHBBJ::Apply(const qv::BaseTableLayout& layout) {
    table_ = layout.Record;
    ApplyBaseTableLayout(layout);
    // Read from table_, so it must follow the assignment above. LoadValues, SaveTable and
    // TypedCellOf all count fields from it.
    firstField_ = table_.ValueB;
}

// Fills the grid from record_, not from the disk, and so drops unsaved figures. With three columns
// and first field 3, index 4 is the second column of the second valued row and reads field 7.
void TFHBBJ::LoadValues() {
    // The record's fields hold the values row after row, from the table's first value field.
    std::vector<double> values(rowDecimals_.size() * static_cast<std::size_t>(std::max(dataColumns_, 0)));
    for (std::size_t k = 0; k < values.size(); ++k) {
        values[k] = qv::GetFieldValue(firstField_ + static_cast<int>(k), fields_, record_);
    }
    ShowLoadedValues(values);
}

int TFHBBJ::ShowTable(int table, bool rebuild) {
    if (rebuild) {
        qv::BaseTableLayout layout;
        if (!LayOut(table, layout)) return 0;
        Apply(layout);
        // Changed only once the layout has been accepted. After a 0, shownTable_ still names the
        // table whose layout is in place.
        shownTable_ = table;
    }
    LoadValues();
    return table;
}

// Callers compare the result with kAnswerCancel alone. A No therefore lets them go on, and their
// next load discards the edits, while a failed save returns Cancel and keeps them on the present
// table and unit.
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
    // The figures go into a copy, so a refusal halfway through the grid leaves record_ without any
    // of them.
    std::vector<std::uint8_t> record = record_;
    int field = firstField_;
    std::size_t valued = 0;
    // The field number advances only in valued rows. With first field 3 and three columns, a text
    // row in row 1 is skipped, row 2 takes fields 3 to 5, and a text row after it leaves field 6
    // for the next valued row. This must match the order in LoadValues.
    for (int r = 1; r < grid.RowCount() && valued < rowDecimals_.size(); ++r) {
        if (!grid.GetEditRow(r)) continue;
        for (int c = 0; c < dataColumns_; ++c, ++field) {
            const std::string shown = grid.GetCells(firstDataColumn_ + c, r);
            if (qv::SetFieldValue(field, qv::CellLeadingNumber(shown), fields_, record) == 0) {
                // A field keeps its old bytes for a value it cannot hold: the table would be saved
                // with figures other than those shown.
                const std::string reason = qv::TypedCellRefusal(shown, TypedCellOf(grid, firstDataColumn_ + c, r));
                // The message counts valued rows and data columns from 1, not grid rows: valued 0
                // and c 1 are named as row 1, column 2.
                qv::ShowCodedMessage(0, qv::kMessageError, Gb("%s第%d行第%d栏的数值%s存不下\n%s\n本表数据没有存盘").c_str(),
                                     ShownTableName().c_str(), static_cast<int>(valued) + 1, c + 1, shown.c_str(),
                                     reason.c_str());
                return qv::kAnswerCancel;
            }
        }
        ++valued;
    }
    // A database cut short while it was open (by another program, a failing disk) is not
    // written into: the record would land beyond its end and the records between stay lost.
    if (!database_.HoldsItsRecords()) {
        qv::ShowFileStructureFault(qv::Context().DataFolder + databaseName_);
        return qv::kAnswerCancel;
    }
    if (database_.WriteRecord(recordNumber_, record.data()) != static_cast<int>(record.size())) {
        qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", databaseName_.c_str(),
                             Gb("数据库写入失败,本表数据没有存盘").c_str());
        return qv::kAnswerCancel;
    }
    // Memory follows the disk only after a full-length write. The modified flag is cleared last,
    // so a failed save leaves the edits marked and the next attempt tries them again.
    record_ = std::move(record);
    grid.SetMyModify(false);
    return 0;
}

// The list already shows the new choice when this runs, so each refusal has to put the old entry
// back. The save works on shownTable_, which is still the table being left.
void TFHBBJ::BBListChange() {
    const int n = BBList->currentIndex() + 1;
    auto back = [this] { PutListBack(*BBList, listPosition_); };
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
        // The user may have answered No to saving, so reloading removes figures that the record
        // does not hold.
        ShowTable(shownTable_, false);
        return;
    }
    listPosition_ = n - 1;
    SzTable->setFocus();
}

// Saving must come before ReadUnit, which replaces the record and the number that SaveTable writes
// with. The table stays the same, so its layout is kept and only the values are loaded. On the
// last unit nothing happens, and no question about saving is asked.
void TFHBBJ::DNClick() {
    if (recordNumber_ >= recordCount_) return;
    if (SaveTable(shownTable_, true) == qv::kAnswerCancel) return;
    if (!ReadUnit(recordNumber_ + 1)) return;
    ShowUnit();
    ShowTable(shownTable_, false);
}

// Takes the same steps as DNClick in the other direction. Units are numbered from 1, so the first
// one has nowhere to go.
void TFHBBJ::UPClick() {
    if (recordNumber_ <= 1) return;
    if (SaveTable(shownTable_, true) == qv::kAnswerCancel) return;
    if (!ReadUnit(recordNumber_ - 1)) return;
    ShowUnit();
    ShowTable(shownTable_, false);
}

QV_REGISTER_FORM(TFHBBJ)

}  // namespace orvenda
