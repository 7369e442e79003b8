/*
 * Edits the main codes of one database in a work copy and puts the copy in the database's place
 * when its codes are unique. Execute opens the copy and runs the modal form; the grid shows it a
 * page at a time, ShowPage reading the rows from listedTop_ on and StorePage writing the same rows
 * back. Scrolling therefore stores an edited page and reads the next one. OK and closing both go
 * through SaveIfModified, which runs StorePage, CheckDuplicates, the protection test and the copy
 * back in that order. The database itself stays untouched until that last step.
 */
#include "tables/dbmanageform/TDB_GZDM.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/lists/TKvlAutoStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/database/DatabaseWriter.h"
#include "core/helpers/FileCopy.h"
#include "core/helpers/FileList.h"
#include "core/layout/DatabaseLayout.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/RecordFileFormat.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/dbmanage/MainCodeCheck.h"
#include "core/database/MainCodes.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

TDB_GZDM::TDB_GZDM(QWidget* parent) : ProgressForm(parent) {
    SetCaption(Gb("修改主代码"));
    SetHelpContext(11230);
    SetKeyPreview(true);
    SetClientSize(560, 500);
    SetFont(qv::ui::MakeFont("宋体", -12));

    auto* label = new QLabel(ToQString(Gb("当前数据库")), this);
    label->setGeometry(8, 10, 80, 20);
    Edit = new QLineEdit(this);
    Edit->setObjectName("Edit");
    Edit->setReadOnly(true);
    Edit->setGeometry(92, 8, 140, 24);

    SzTable = new qv::TKvlAutoStringGrid(this);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(4, 40, 552, 410);
    SzTable->SetFileGrid(true);
    SzTable->SetColCount(3);
    SzTable->SetRowCount(2);
    SzTable->SetFixedRows(1);
    SzTable->SetFixedCols(1);
    const int widths[] = {48, 119, 359};
    for (int col = 0; col < 3; ++col) SzTable->SetColWidths(col, widths[col]);
    SzTable->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine, qv::goEditing,
                         qv::goTabs});
    SzTable->AutoEditNextCell = true;
    SzTable->OnTopLeftChangeding = [this] { qv::ui::Guarded([this] { SzTableTopLeftChangeding(); }); };
    SzTable->OnTopLeftChanged = [this] { qv::ui::Guarded([this] { SzTableTopLeftChanged(); }); };

    auto button = [this](const char* name, const char* caption, const QRect& where, void (TDB_GZDM::*handler)()) {
        return qv::ui::AddButton(this, name, Gb(caption), where, [this, handler] { (this->*handler)(); });
    };
    OK = button("OK", "确定", QRect(8, 462, 80, 28), &TDB_GZDM::OKClick);
    Exit = button("Exit", "退出", QRect(472, 462, 80, 28), &TDB_GZDM::ExitClick);
}

TDB_GZDM::~TDB_GZDM() {
    if (work_.IsOpen()) CloseWorkCopy();
}

void TDB_GZDM::FormCreate() {
    const int ppi = qv::ui::ScreenPixelsPerInch();
    SzTable->ModifyScaled(ppi, qv::ui::ssBoth);
    const char* titles[] = {"选择", "企业主代码", "企 业 名 称"};
    for (int col = 0; col < 3; ++col) SzTable->SetCells(col, 0, Gb(titles[col]));
    SzTable->SetAlignCol(2, qv::myLeft);
}

void TDB_GZDM::FormShow() { SzTable->setFocus(); }

void TDB_GZDM::FormKeyPress(char& key) {
    if (key == 27) {
        key = 0;
        ExitClick();
    }
}

// SaveIfModified gives true when nothing was changed, when the answer is not yes and after a good
// save. A save that was wanted and did not go through keeps the form open.
void TDB_GZDM::FormCloseQuery(bool& canClose) {
    if (!SaveIfModified(database_)) canClose = false;
}

void TDB_GZDM::CloseWorkCopy() {
    if (work_.IsOpen()) work_.Close();
    qv::DeleteFiles(qv::kMainCodeWorkCopy, qv::Context().DataFolder);
}

void TDB_GZDM::Execute(const std::string& database) {
    EnsureCreated();
    database_ = database;
    Edit->setText(ToQString(database));
    OpenWorkCopy();
    // OpenWorkCopy reports its own failures and leaves work_ closed after each of them, so
    // IsOpen() is the one result needed here.
    if (!work_.IsOpen()) return;
    ShowModal();
    CloseWorkCopy();  // also a copy that did not open again after a save
}

void TDB_GZDM::OpenWorkCopy() {
    const std::string& folder = qv::Context().DataFolder;
    qv::DeleteFiles(qv::kMainCodeWorkCopy, folder);
    // Nothing is shown from a copy that did not read: said, and the copy goes.
    const auto refuse = [&](bool copyUnread) {
        CloseWorkCopy();
        if (copyUnread) {
            qv::ShowFileReadFault(folder + std::string(qv::kMainCodeWorkCopy));
        } else {
            qv::ShowFileStructureFault(database_);
        }
    };
    // The copy reads the database whole: one that did not copy did not read, or the copy could
    // not be made.
    const std::string copy = folder + std::string(qv::kMainCodeWorkCopy);
    const qv::CopyOutcome copied = qv::CopyFileWhole(folder + database_, copy);
    if (copied != qv::CopyOutcome::Copied) {
        CloseWorkCopy();
        if (copied == qv::CopyOutcome::SourceUnread) {
            qv::ShowFileReadFault(database_);
        } else {
            qv::ShowFileWriteFault(copy);
        }
        return;
    }
    // A negative open is a failed read of the copy; a refused header or signature is the database's.
    const int opened = work_.Open(qv::kMainCodeWorkCopy, folder, qv::kAccessUpdate);
    if (opened <= 0) {
        refuse(opened < 0);
        return;
    }
    qv::FieldDescriptor code;
    qv::FieldDescriptor name;
    // The list needs just the first two fields, so at most kRecordWindow bytes of a record are
    // read: a record of 150 bytes gives 150, one of 900 gives 200.
    window_ = static_cast<std::uint16_t>(std::min<int>(work_.RecordLength(), kRecordWindow));
    const bool hasCode = work_.FieldCount() >= 1;
    const bool hasName = work_.FieldCount() >= 2;
    if ((hasCode && work_.ReadField(1, code) <= 0) || (hasName && work_.ReadField(2, name) <= 0)) {
        refuse(true);
        return;
    }
    // First and Last count from 1 and both belong to the field. A code at 1 to 10 gives codeBytes_
    // 10 and, with its closing zero, nine bytes to type. A code that starts elsewhere or passes
    // the window leaves codeBytes_ at 0, and StorePage then writes nothing.
    if (hasCode && code.First == 1 && code.Last <= window_) {
        codeOffset_ = 0;
        codeBytes_ = code.Last;
    }
    // A name at 11 to 60 gives nameOffset_ 10 and nameBytes_ 50; one at 11 to 250 is cut by a
    // window of 200 to 190 bytes. A name that starts past the window leaves nameBytes_ at 0 and
    // shows blank.
    if (hasName && name.First > code.Last && name.First <= window_) {
        nameOffset_ = static_cast<std::uint16_t>(name.First - 1);
        nameBytes_ = static_cast<std::uint16_t>(std::min<int>(name.Last, window_) - nameOffset_);
    }
    SzTable->SetRowCount(work_.RecordCount() + SzTable->FixedRows());
    SzTable->SetColMaxLen(1, std::max(0, codeBytes_ - 1));
    SzTable->SetColMaxLen(2, std::max(0, nameBytes_ - 1));
    SzTable->SetEditCol(1, true);
    SzTable->SetEditCol(2, false);
    SzTable->SetRow(std::min(1, SzTable->RowCount() - 1));
    listedTop_ = 0;
    ShowPage();
    // The first page did not read (ShowPage said so): the editor does not open on it.
    if (!unreadRecords_.empty()) CloseWorkCopy();
}

// Reads up to kListRows records from the grid's top row on. The top row is noted in listedTop_, by
// which StorePage finds the same records again after the grid has moved. One message after the
// loop covers all the records that did not read.
void TDB_GZDM::ShowPage() {
    if (!work_.IsOpen()) return;
    const int top = SzTable->TopRow();
    listedTop_ = top;
    std::vector<std::uint8_t> window(window_);
    qv::FieldDescriptor code{{}, qv::kFieldText, 0, 0, 1, codeBytes_};
    qv::FieldDescriptor name{{}, qv::kFieldText, 0, 0, static_cast<std::uint16_t>(nameOffset_ + 1),
                             static_cast<std::uint16_t>(nameOffset_ + nameBytes_)};
    unreadRecords_.clear();
    for (int row = top; row < top + kListRows && row < SzTable->RowCount(); ++row) {
        const std::int32_t n = row - SzTable->FixedRows() + 1;
        // Cleared before each read, and again after a failed one, so that no bytes of the previous
        // record show under this number.
        std::fill(window.begin(), window.end(), std::uint8_t{0});
        if (work_.ReadPart(1, window_, window.data(), n) <= 0) {
            unreadRecords_.push_back(n);
            std::fill(window.begin(), window.end(), std::uint8_t{0});
        }
        SzTable->SetCells(0, row, std::to_string(n));
        SzTable->SetCells(1, row, std::string(qv::FieldTextView(code, window)));
        SzTable->SetCells(2, row, nameBytes_ > 0 ? std::string(qv::FieldTextView(name, window)) : std::string());
    }
    if (!unreadRecords_.empty()) qv::ShowFileReadFault(qv::Context().DataFolder + std::string(qv::kMainCodeWorkCopy));
}

std::int32_t TDB_GZDM::StorePage() {
    if (!work_.IsOpen()) return 0;
    if (codeBytes_ == 0 || listedTop_ <= 0) return work_.RecordCount();
    std::vector<std::uint8_t> field(codeBytes_);
    for (int row = listedTop_; row < listedTop_ + kListRows && row < SzTable->RowCount(); ++row) {
        const std::int32_t n = row - SzTable->FixedRows() + 1;
        // A record that did not read shows an empty code: stored, it would empty the unit's code.
        if (std::find(unreadRecords_.begin(), unreadRecords_.end(), n) != unreadRecords_.end()) continue;
        // One byte is kept back for the closing zero: with codeBytes_ 10, nine bytes of the cell
        // are taken. The buffer serves all rows and is zeroed for each; otherwise a code 123
        // following 12345 would be stored as 12345.
        const std::string typed = qv::text::CutAt(SzTable->GetCells(1, row), codeBytes_ - 1U);
        std::fill(field.begin(), field.end(), std::uint8_t{0});
        std::memcpy(field.data(), typed.data(), typed.size());
        const int put = work_.WritePart(1, codeBytes_, field.data(), n);
        if (put <= 0) {
            const std::string copy = qv::Context().DataFolder + std::string(qv::kMainCodeWorkCopy);
            if (put < 0) {
                qv::ShowFileReadFault(copy);
            } else {
                qv::ShowFileWriteFault(copy);
            }
            return -1;
        }
    }
    return work_.RecordCount();
}

// CheckMainCodes takes the copy by name, so work_ is closed for it and opened again before the
// result is looked at. The page is then read afresh, as the check may have sorted the records and
// the cells would stand beside the wrong ones. A failure returns the current row, at least 1, so
// that it is not taken for the 0 of unique codes.
int TDB_GZDM::CheckDuplicates() {
    if (!work_.IsOpen()) return 0;
    work_.Close();
    std::int32_t record = 0;
    std::string code;
    const qv::CodeCheck check =
        qv::CheckMainCodes(qv::kMainCodeWorkCopy, qv::Context().DataFolder, database_, RunProgress(), record, code);
    EndProgress();
    const std::string copy = qv::Context().DataFolder + std::string(qv::kMainCodeWorkCopy);
    // A copy that did not read, then or now, is not saved: said, naming it.
    if (work_.Open(qv::kMainCodeWorkCopy, qv::Context().DataFolder, qv::kAccessUpdate) <= 0) {
        qv::ShowFileReadFault(copy);
        return std::max(SzTable->Row(), 1);
    }
    listedTop_ = 0;
    ShowPage();
    if (!unreadRecords_.empty()) return std::max(SzTable->Row(), 1);
    switch (check) {
    case qv::CodeCheck::Unique: return 0;
    case qv::CodeCheck::Duplicate:
        qv::ShowCodedMessage(qv::kMsgDuplicateCodes, qv::kMessageError, "%s", code.c_str());
        // Records count from 1, grid rows from 0 with the title: with one fixed row, record 7 is
        // grid row 7.
        return record + SzTable->FixedRows() - 1;
    case qv::CodeCheck::Unread: qv::ShowFileReadFault(copy); return std::max(SzTable->Row(), 1);
    case qv::CodeCheck::Failed: qv::ShowFileWriteFault(copy); return std::max(SzTable->Row(), 1);  // not sorted in place
    default: return std::max(SzTable->Row(), 1);
    }
}

bool TDB_GZDM::SaveIfModified(const std::string& database) {
    if (!work_.IsOpen() || !SzTable->MyModify()) return true;
    // An answer other than yes leaves the database and the modified flag as they were, so OK
    // followed by Exit asks again.
    if (qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNo, Gb("(%s)的主代码被修改,存盘吗?").c_str(), database.c_str()) !=
        qv::kAnswerYes) {
        return true;
    }
    // The codes of the page shown may be in the cells alone until StorePage writes them, so it has
    // to run before the check, which reads the file.
    if (StorePage() < 0) return false;  // said; the edits stay for another try
    const int row = CheckDuplicates();
    if (row > 0) {
        SzTable->SetRow(std::min(row, SzTable->RowCount() - 1));
        return false;
    }
    const std::string& folder = qv::Context().DataFolder;
    if (qv::RefusedAsProtected(database, folder, Gb("数据库已保护,不能修改主代码"))) return false;
    work_.Close();
    // The copy is written beside the database and takes its place only when whole.
    const std::string copy = folder + std::string(qv::kMainCodeWorkCopy);
    const qv::CopyOutcome copied = qv::CopyFileWhole(copy, folder + database);
    // The copy is opened again for further edits; one that does not open goes when the form closes.
    (void)work_.Open(qv::kMainCodeWorkCopy, folder, qv::kAccessUpdate);
    if (copied == qv::CopyOutcome::SourceUnread) {
        qv::ShowFileReadFault(copy);
        return false;
    }
    if (copied != qv::CopyOutcome::Copied) {
        qv::ShowDatabaseNotWritten(folder, database);
        return false;
    }
    SzTable->SetMyModify(false);
    return true;
}

void TDB_GZDM::ExitClick() { Close(); }

void TDB_GZDM::OKClick() { SaveIfModified(database_); }

// Has to run before ShowPage moves to the new top row: StorePage takes its rows from listedTop_,
// which until then still names the page being left.
void TDB_GZDM::SzTableTopLeftChangeding() {
    if (SzTable->MyModify()) StorePage();
}

// A sideways scroll leaves TopRow() as it was, and the page is not read again.
void TDB_GZDM::SzTableTopLeftChanged() {
    if (SzTable->TopRow() != listedTop_) ShowPage();
}

QV_REGISTER_FORM(TDB_GZDM)

}  // namespace orvenda
