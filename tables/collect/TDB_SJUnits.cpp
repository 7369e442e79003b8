// The unit commands of the data collection form: editing a unit's tables, adding, deleting,
// recoding a unit, reading its upload, and the protection key.

#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/DatabaseLayout.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/files/HostPath.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"
#include "tables/collect/TDB_SJ.h"
#include "tables/unitedit/TFHBBJ.h"
#include "tables/upload/UploadReader.h"

namespace orvenda {

using qv::Gb;

namespace {

constexpr int kKeyLength = 8;

// The prompt is created on first use and kept in a global, so later calls get the same form with
// the caption, text and mask its last user left. ProtectClick therefore sets these itself before
// showing it.
qv::TGET_FILE_NAME& KeyPrompt() {
    if (qv::GET_FILE_NAME == nullptr && qv::ui::Application != nullptr) qv::ui::Application->CreateForm(qv::GET_FILE_NAME);
    return *qv::GET_FILE_NAME;
}

}  // namespace

// Lends the database to the editor: this form's handle is closed, the editor works by file name
// and unit number, then the database is opened again and the same unit selected. A failed
// reopening closes the form, since its other commands need an open database.
void TDB_SJ::EditUnit() {
    const std::int32_t unit = CurrentUnit();
    if (unit == 0) return;
    // The editor opens the database itself; it never writes a protected one.
    database_.Close();
    {
        // The inner block destroys the editor before the database is opened again below.
        auto editor = qv::ui::NewForm<TFHBBJ>();
        editor->EditUnitTables(1, !protected_, databaseName_, unit);
    }
    if (const int opened = database_.Open(databaseName_, qv::Context().DataFolder, qv::kAccessUpdate); opened <= 0) {
        qv::ShowFileOpenFault(databaseName_, opened);
        Close();
        return;
    }
    ShowDatabase();
    SetCurrentUnit(unit);
    ListUnits();
}

// Returns the new unit's record number, which becomes the current unit. The result is 0 when the
// database is protected, the code editor was not accepted, or the database could not be reopened.
std::int32_t TDB_SJ::AddUnit() {
    if (protected_) {
        qv::ShowCodedMessage(qv::kMsgDatabaseProtected, qv::kMessageError);
        return 0;
    }
    std::vector<std::uint8_t> record(database_.RecordLength(), 0);
    if (!EditNewUnitCodes(record)) return 0;
    SzTable->ShowMark = false;
    const std::int32_t added = qv::AddUnit(database_, databaseName_, record, RunProgress());
    EndProgress();
    SzTable->ShowMark = true;
    // A failed add that left the database open needs no reopening. After a successful one, or one
    // that left it closed, the form must get a working handle before anything is listed.
    if (added > 0 || !database_.IsOpen()) {
        if (!ReopenOrSay(databaseName_)) {
            Close();
            return 0;
        }
    }
    if (added > 0) {
        SetCurrentUnit(added);
        ListUnits();
    }
    return added;
}

void TDB_SJ::ADDClick() {
    if (AddUnit() > 0) WriteSearchBox(SzTable->GetCells(1, SzTable->Row()));
}

// True only when the unit was deleted and the database is open again; DELClick relies on this
// before it reads the grid.
bool TDB_SJ::DeleteUnit() {
    if (protected_) {
        qv::ShowCodedMessage(qv::kMsgDatabaseProtected, qv::kMessageError);
        return false;
    }
    const std::int32_t unit = CurrentUnit();
    if (unit == 0) return false;
    // Grid rows run parallel to record numbers, with the code in column 1 and the name in column
    // 2. Both are read before the deletion, for the question.
    const std::string code = SzTable->GetCells(1, unit);
    const std::string name = SzTable->GetCells(2, unit);
    if (qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNo, "%s %s\n\n%-50s", code.c_str(), name.c_str(),
                             Gb("该企业是否删除").c_str()) != qv::kAnswerYes) {
        return false;
    }
    SzTable->ShowMark = false;
    const bool deleted = qv::DeleteUnit(database_, databaseName_, unit, RunProgress());
    EndProgress();
    SzTable->ShowMark = true;
    if (deleted || !database_.IsOpen()) {
        if (!ReopenOrSay(databaseName_)) {
            Close();
            return false;
        }
    }
    // The old number no longer stands for the deleted unit, so the selection goes back to the
    // first one.
    if (deleted) {
        SzTable->SetTopRow(1);
        SetCurrentUnit(1);
        ListUnits();
    }
    return deleted;
}

// Deleting the last remaining unit can leave no current one, and then there is no code to put in
// the search box.
void TDB_SJ::DELClick() {
    if (DeleteUnit() && CurrentUnit() > 0) WriteSearchBox(SzTable->GetCells(1, SzTable->Row()));
}

void TDB_SJ::XGDMClick() {
    const std::int32_t unit = CurrentUnit();
    if (unit == 0 || protected_) return;
    std::vector<std::uint8_t> record(database_.RecordLength(), 0);
    // The unit is listed, so its record is there: one that did not read is said, not passed over.
    if (database_.ReadRecord(unit, record.data()) <= 0) {
        qv::ShowFileReadFault(databaseName_);
        return;
    }
    const std::int32_t ended = EditUnitCodes(unit, record);
    // The grid only grows here: with 10 rows available and 12 records it gets 12, while with 12
    // rows and 10 records it stays as it is.
    if (database_.RecordCount() > SzTable->AvRow()) SzTable->SetAvRow(database_.RecordCount());
    SetCaptionFor();
    // The editor may end on another unit than it started with, and that one is selected. A result
    // of 0, as when the code structure did not read, leaves the selection alone.
    if (ended > 0) SetCurrentUnit(ended);
    listedTop_ = 0;
    ListUnits();
}

void TDB_SJ::DBFClick() {
    const std::int32_t unit = CurrentUnit();
    if (unit == 0 || protected_) return;
    std::vector<std::uint8_t> record;
    std::vector<qv::FieldDescriptor> fields;
    try {
        record.assign(database_.RecordLength(), 0);
        fields.assign(static_cast<std::size_t>(std::max(database_.FieldCount(), 0)), qv::FieldDescriptor{});
    } catch (const std::bad_alloc&) {
        qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError);
        return;
    }
    // A database without fields skips the field read, as there is no buffer to fill. Either read
    // failing stops before the upload reader opens.
    if ((!fields.empty() && database_.ReadFields(fields.data()) <= 0) || database_.ReadRecord(unit, record.data()) <= 0) {
        qv::ShowFileReadFault(databaseName_);
        return;
    }
    if (!ReadUnitUpload(record, fields)) return;
    // Stored in a work copy of the database, held open meanwhile, put in place whole: the open
    // file is replaced, so it is opened again (the list, its marks and the current unit stay).
    const qv::UploadStored stored = qv::StoreUploadRecord(database_, unit, record);
    database_.Close();
    // The outcome is reported while the database is closed, and every outcome goes on to the
    // reopening below.
    switch (stored) {
    case qv::UploadStored::Stored:
        break;
    case qv::UploadStored::Unread:
        qv::ShowFileReadFault(databaseName_);
        break;
    case qv::UploadStored::NotWritten:
        qv::ShowNotWritten(qv::files::JoinWindowsPath(qv::Context().DataFolder, databaseName_), "(" + databaseName_ + Gb(")数据库写盘失败"));
        break;
    }
    if (const int opened = database_.Open(databaseName_, qv::Context().DataFolder, qv::kAccessUpdate); opened <= 0) {
        qv::ShowFileOpenFault(databaseName_, opened);
        Close();
    }
}

void TDB_SJ::ProtectClick() {
    qv::TGET_FILE_NAME& prompt = KeyPrompt();
    prompt.SetMaxLength(kKeyLength);
    prompt.SetCaption(Gb("数据库保护"));
    prompt.SetPrompt(Gb("请输入密码:"));
    prompt.SetText("");
    prompt.SetMasked(true);
    prompt.ShowModal();
    // The prompt is shared, so masking is switched off again for callers that ask for ordinary
    // text.
    prompt.SetMasked(false);
    std::string key = prompt.AcceptedLength > 0 ? prompt.Text() : std::string();
    // The key does not stay in the shared prompt for its next caller.
    prompt.SetText("");
    bool empty = false;
    const bool matches = qv::ProtectionKeyMatches(key, empty);
    // Wiped once compared, so that the typed key does not linger in this string; the comparison
    // has to come first.
    std::fill(key.begin(), key.end(), '\0');
    if (empty) return;
    if (!matches) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("密码错").c_str());
        return;
    }
    // One command switches protection both ways, so the new state is taken from the result instead
    // of being assumed, and the caption and entry buttons are then brought into line with it.
    const qv::ProtectionToggle toggle = qv::ToggleProtection(database_, databaseName_);
    if (!toggle.Reopened) {
        qv::ShowFileOpenFault(databaseName_, toggle.Opened);
        Close();
        return;
    }
    protected_ = toggle.Protected;
    SetCaptionFor();
    SetEntryButtons();
}

}  // namespace orvenda
