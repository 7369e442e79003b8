/*
 * Writes the figures of one statistics result over the value fields of one unit.
 * TransferStatisticsResult reads the result once to see that it is sound, collects the unprotected
 * databases into databases_, fills the combo box in the same order and opens the first; from then
 * on the combo box index is the index into databases_. OpenDatabase replaces the open database_,
 * and ShowRows fills the grid a window at a time as it scrolls. WriteResultIntoUnit takes the unit
 * from the grid's current row, checks the result against the open database, asks, and writes.
 */
#include "analysis/statisticsform/TTJB_CD.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "analysis/statistics/StatisticsRun.h"
#include "analysis/statisticsform/StatisticsResultRead.h"
#include "controls/lists/FileListGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/evaluator/UnitPass.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/FieldValue.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/FilePickList.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr std::size_t kTjbcdMostDatabases = 200;
// Records read and shown per scroll position. It has to cover the rows the grid can show at once,
// or the lower visible rows would get no text.
constexpr int kTjbcdWindowRows = 40;

void TjbcdSay(const std::string& gbText) { qv::ShowCodedMessage(0, qv::kMessageError, "%s", gbText.c_str()); }

}  // namespace

TTJB_CD::TTJB_CD(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("统计结果传递"));
    SetBorderStyle(qv::ui::bsDialog);
    SetPosition(qv::ui::poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(540, 470);
    SetFont(qv::ui::MakeFont("宋体", -12));
    Label1 = new QLabel(ToQString(Gb("当前数据库")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 10, 80, 20);
    DBList = new QComboBox(this);
    DBList->setObjectName("DBList");
    DBList->setGeometry(92, 6, 200, 24);
    // Fires on a change made by code as well, which is why TransferStatisticsResult blocks the
    // signal while it fills the list.
    connect(DBList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { DBListChange(); }); });
    SzTable = qv::MakeFileListGrid(this, QRect(4, 36, 532, 390), {50, 119, 346}, false);
    // A scroll that leaves the top row where it was reads nothing; listedTop_ is the top row
    // ShowRows last worked for.
    SzTable->OnTopLeftChanged = [this] {
        qv::ui::Guarded([this] {
            if (SzTable->TopRow() != listedTop_) ShowRows();
        });
    };
    SzTable->OnDblClick = [this] { qv::ui::Guarded([this] { OKClick(); }); };
    OK = qv::ui::AddButton(this, "OK", Gb("确定"), QRect(340, 434, 90, 28), this, &TTJB_CD::OKClick);
    Exit = qv::ui::AddButton(this, "Exit", Gb("退出"), QRect(440, 434, 90, 28), this, &TTJB_CD::ExitClick);
}

TTJB_CD::~TTJB_CD() { database_.Close(); }

void TTJB_CD::FormCreate() { qv::TitleFileListGrid(*SzTable, {"标志", "企业主代码", "企  业  名  称"}); }

void TTJB_CD::FormShow() {
    SetCaption(qv::FormatText(Gb("统计结果传递--结果名(%s)").c_str(), resultName_.c_str()));
    SzTable->SetAlignCol(2, qv::myLeft);
    SzTable->setFocus();
}

void TTJB_CD::FormKeyPress(char& key) {
    if (key == 27) {
        key = 0;
        Close();
    }
}

// The old database is closed and the grid emptied before anything can fail, so after a false
// return no unit of the previous database can be chosen for writing. An index outside databases_,
// such as the combo box's -1, is refused without a message.
bool TTJB_CD::OpenDatabase(int index) {
    database_.Close();
    SzTable->SetAvRow(0);
    if (index < 0 || static_cast<std::size_t>(index) >= databases_.size()) return false;
    const std::string& name = databases_[static_cast<std::size_t>(index)];
    if (const int opened = database_.Open(name, qv::Context().DataFolder, qv::kAccessUpdate); opened <= 0) {
        qv::ShowFileOpenFault(name, opened);
        return false;
    }
    SzTable->SetAvRow(std::max(database_.RecordCount(), 0));
    SzTable->GridINI(1);
    // ShowRows is called directly: a new database may start at the same top row as the old one,
    // and the scroll handler would then leave the old text standing.
    listedTop_ = -1;
    ShowRows();
    return true;
}

void TTJB_CD::ShowRows() {
    const int top = SzTable->TopRow();
    listedTop_ = top;
    if (!database_.IsOpen() || SzTable->AvRow() == 0) return;
    const qv::UnitDatabaseLayout layout = qv::ReadUnitDatabaseLayout(database_);
    const std::size_t length = layout.RecordLength;
    // Grid rows include the header, records count from 1. With one header row and 45 units, a top
    // row of 41 gives first = 41 and count = min(40, 45 - 41 + 1) = 5.
    const std::int32_t first = top - SzTable->FixedRows() + 1;
    const std::int32_t count = std::min(kTjbcdWindowRows, SzTable->AvRow() - first + 1);
    // Units whose codes did not read are said, not listed blank.
    if (!layout.Read) {
        qv::ShowFileReadFault(DatabasePath());
        return;
    }
    // Must come before the buffer: a negative count would turn into a huge size in the cast.
    if (count <= 0 || length == 0) return;
    std::vector<std::uint8_t> block(length * static_cast<std::size_t>(count));
    const std::int32_t got = database_.ReadRecords(first, block.data(), count);
    // A short read is reported, yet the records that did arrive are still listed.
    if (got != count) qv::ShowFileReadFault(DatabasePath());
    for (std::int32_t i = 0; i < got; ++i) {
        const std::span<const std::uint8_t> record(block.data() + length * static_cast<std::size_t>(i), length);
        const int row = top + i;
        SzTable->SetCells(1, row, layout.Fields.empty() ? std::string() : qv::FieldTextAt(layout.Fields[0], record));
        SzTable->SetCells(2, row, layout.Fields.size() < 2 ? std::string() : qv::FieldTextAt(layout.Fields[1], record));
    }
    SzTable->DisplayMark();
}

void TTJB_CD::TransferStatisticsResult(std::string_view resultName) {
    EnsureCreated();
    resultName_ = std::string(resultName);
    databases_.clear();
    // A result that is damaged or did not read is said before any database is offered for it.
    if (!ReadStatisticsResultOrSay(resultName_)) return;
    const std::optional<std::vector<qv::FileFindRecord>> listed = qv::ListPickFilesOrSay(qv::kPickDatabases, 0);
    if (!listed) return;
    bool unopened = false;
    for (const qv::FileFindRecord& file : *listed) {
        if (databases_.size() >= kTjbcdMostDatabases) break;
        qv::r_open db;
        // A database that did not open is said, not taken for a protected one.
        if (const int opened = db.Open(file.name, qv::Context().DataFolder, qv::kAccessRead); opened <= 0) {
            qv::ShowFileOpenFault(qv::Context().DataFolder + file.name, opened);
            unopened = true;
            continue;
        }
        if (db.GetUserInt(qv::kDatabaseProtectedUserInt) == 0) databases_.push_back(file.name);
    }
    // The failed opens were reported one by one; saying that there is no database would contradict
    // them.
    if (databases_.empty() && unopened) return;
    if (databases_.empty()) {
        TjbcdSay(Gb("没有数据库"));
        return;
    }
    {
        // Adding the first item moves the index from -1 to 0, which would run DBListChange and
        // open the database ahead of the explicit call below.
        const QSignalBlocker quiet(DBList);
        DBList->clear();
        for (const std::string& name : databases_) DBList->addItem(ToQString(name));
        DBList->setMaxVisibleItems(15);
        DBList->setCurrentIndex(0);
    }
    (void)OpenDatabase(0);  // says a database it cannot open
    ShowModal();
    database_.Close();
}

void TTJB_CD::DBListChange() {
    (void)OpenDatabase(DBList->currentIndex());  // says a database it cannot open
    SzTable->setFocus();
}

bool TTJB_CD::WriteResultIntoUnit() {
    // The protection flag was read through an earlier, separate open when the list was made, so it
    // is read again from the database about to be written.
    if (!database_.IsOpen() || database_.GetUserInt(qv::kDatabaseProtectedUserInt) != 0) return false;
    const int unit = SzTable->Row() - SzTable->FixedRows() + 1;
    if (unit < 1 || unit > SzTable->AvRow()) return false;
    // The result is checked against the database first: figures of another layout, or a result
    // that cannot be read, must not be written over the unit's.
    std::optional<qv::StatisticsTotals> totals = ReadStatisticsResultOrSay(resultName_);
    if (!totals) return false;
    const qv::StatisticsRead result{qv::StatisticsReadStatus::Ok, std::move(*totals)};
    const qv::UnitDatabaseLayout layout = qv::ReadUnitDatabaseLayout(database_);
    if (!layout.Read) {
        qv::ShowFileReadFault(DatabasePath());
        return false;
    }
    // A code-field count the database cannot have is its own damage, not a result of another layout.
    if (!layout.CodeFieldsSound()) {
        qv::ShowFileStructureFault(DatabasePath());
        return false;
    }
    // With 15 fields of which 2 are codes, a result must bring 13 values. The comparison avoids an
    // unsigned subtraction below zero.
    const std::size_t values = layout.Fields.size() > static_cast<std::size_t>(std::max(layout.CodeFields, 0))
                                   ? layout.Fields.size() - static_cast<std::size_t>(layout.CodeFields)
                                   : 0;
    if (result.Totals.Values.size() != values || result.Totals.CodeFields != layout.CodeFields) {
        qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", resultName_.c_str(),
                             Gb("统计结果与数据库结构不符,没有传递").c_str());
        return false;
    }
    // The question names the unit by the text in the grid, while the write goes by the record
    // number.
    const std::string code = SzTable->GetCells(1, SzTable->Row());
    const std::string name = SzTable->GetCells(2, SzTable->Row());
    if (qv::ShowCodedMessage(0, qv::kMessageYesNo, "%s %s\n\n%-50s", code.c_str(), name.c_str(),
                             Gb("是否向该企业传递?").c_str()) != qv::kAnswerYes) {
        return false;
    }
    // Done alone closes the dialog; after a failure it stays open for another try or another unit.
    switch (qv::WriteTotalsIntoUnit(result, database_, unit)) {
        case qv::UnitTransferStatus::Done:
            Close();
            return true;
        case qv::UnitTransferStatus::WriteFailed:
            qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", code.c_str(), Gb("数据库写入失败,没有传递").c_str());
            return false;
        case qv::UnitTransferStatus::DatabaseDamaged:
            qv::ShowFileStructureFault(DatabasePath());
            return false;
        default:
            qv::ShowCodedMessage(0, qv::kMessageError, "%s(%s)%s", DatabasePath().c_str(), code.c_str(),
                                 Gb("企业记录不能读,没有传递").c_str());
            return false;
    }
}

// With nothing chosen in the combo box this is the data folder alone.
std::string TTJB_CD::DatabasePath() const {
    const int index = DBList->currentIndex();
    const std::string name = index >= 0 && static_cast<std::size_t>(index) < databases_.size()
                                 ? databases_[static_cast<std::size_t>(index)]
                                 : std::string();
    return qv::Context().DataFolder + name;
}

void TTJB_CD::OKClick() { WriteResultIntoUnit(); }

void TTJB_CD::ExitClick() { Close(); }

QV_REGISTER_FORM(TTJB_CD)

}  // namespace orvenda
