/*
 * Lists the units of one code library and builds empty databases from it in three ways. Execute
 * opens the library, reads its fields and has it audited before the list appears, then closes it
 * when the modal form ends. ShowPage and BuildDatabases both read through that open library, so
 * they depend on Execute being under way. Marks set in the list travel to the builder as one byte
 * a unit, in record order.
 */
#include "codelib/tools/TDB_JK.h"

#include <algorithm>

#include <QtWidgets/QPushButton>

#include "codelib/CodeLibraryAudit.h"
#include "codelib/EmptyDatabases.h"
#include "controls/lists/FileListGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "core/database/MainCodes.h"

namespace orvenda {

using qv::Gb;

TDB_JK::TDB_JK(QWidget* parent) : MarkedListForm(parent, QRect(4, 4, 552, 420), {50, 120, 360}) {
    SetCaption(Gb("建立空数据库"));
    SetKeyPreview(true);
    SetClientSize(560, 520);
    SetFont(qv::ui::MakeFont("宋体", -12));

    // The member pointer is called on this form, so one helper can serve buttons with different
    // handlers.
    auto button = [this](const char* name, const char* caption, const QRect& where, void (TDB_JK::*handler)()) {
        return qv::ui::AddButton(this, name, Gb(caption), where, [this, handler] { (this->*handler)(); });
    };

    Ppjk = button("Ppjk", "匹配建库", QRect(4, 474, 100, 28), &TDB_JK::PpjkClick);
    Txjk = button("Txjk", "挑选建库", QRect(110, 474, 100, 28), &TDB_JK::TxjkClick);
    Awjk = button("Awjk", "按位建库", QRect(216, 474, 100, 28), &TDB_JK::AwjkClick);
    Exit = button("Exit", "退出", QRect(476, 474, 80, 28), &TDB_JK::ExitClick);
}

TDB_JK::~TDB_JK() = default;

void TDB_JK::FormCreate() { qv::TitleFileListGrid(*SzTable, {"标志", "企业主代码", "企  业  名  称"}); }

void TDB_JK::Execute(const std::string& library) {
    EnsureCreated();
    libraryName_ = library;
    if (const int opened = library_.Open(library, qv::Context().CodeFolder, qv::kAccessRead); opened <= 0) {
        qv::ShowFileOpenFault(qv::Context().CodeFolder + library, opened);
        return;
    }
    // A negative field count is raised to 0 first; converted directly to an unsigned size it would
    // ask for an enormous vector.
    fields_.resize(static_cast<std::size_t>(std::max(library_.FieldCount(), 0)));
    if (!fields_.empty() && library_.ReadFields(fields_.data()) <= 0) {
        // Units listed without their fields would show blank codes.
        qv::ShowFileReadFault(library_.Path());
        fields_.clear();
        library_.Close();
        return;
    }
    const std::int32_t units = library_.RecordCount();
    SetCaption(qv::FormatText(Gb("建立空数据库--来源代码库(%s 共%d户)").c_str(), library.c_str(), static_cast<int>(units)));

    const qv::CodeLibraryCheck checked = qv::CheckCodeLibrary(library_, library, RunProgress("产生空数据库"));
    EndProgress();
    if (checked != qv::CodeLibraryCheck::Passed) {
        // Failed gets a closing message here. Another result that is not Passed ends without one,
        // but the library is closed in both cases.
        if (checked == qv::CodeLibraryCheck::Failed) {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("代码库有错误,不能建立空数据库").c_str());
        }
        library_.Close();
        return;
    }
    SzTable->SetAvRow(units);
    SzTable->GridINI(0);
    // -1 matches no real top row, so no page counts as listed until ShowPage records one.
    listedTop_ = -1;
    ShowPage();
    // A first page that did not read offers no list to build from (said by ShowPage).
    if (!pageUnread_) ShowModal();
    library_.Close();
}

void TDB_JK::ShowPage() {
    const int top = SzTable->TopRow();
    listedTop_ = top;
    const std::int32_t count = library_.IsOpen() ? library_.RecordCount() : 0;
    std::vector<std::uint8_t> record(library_.IsOpen() ? library_.RecordLength() : 0);
    pageUnread_ = false;
    // The titles take row 0, so grid row and record number are the same. The second bound ends the
    // last page: with 45 units and top row 41, rows 41 to 45 are read.
    for (int r = top; r < top + kListRows && r <= count; ++r) {
        std::string code;
        std::string name;
        // Anything but a full record counts as unread. The texts stay empty and still go into the
        // cells, so the row cannot keep what an earlier page showed.
        if (library_.ReadRecord(r, record.data()) == static_cast<int>(record.size())) {
            // Field 1 gives the code and field 2 the name; a library with a single field leaves
            // the name blank.
            if (fields_.size() >= 1) code = qv::FieldTextView(fields_[0], record);
            if (fields_.size() >= 2) name = qv::FieldTextView(fields_[1], record);
        } else {
            pageUnread_ = true;
        }
        SzTable->SetCells(1, r, code);
        SzTable->SetCells(2, r, name);
    }
    SzTable->DisplayMark();
    // Rows that did not read show blank: said, not shown as units without codes.
    if (pageUnread_) qv::ShowFileReadFault(library_.Path());
}

// Returns 0 without building when the library is closed, nothing is marked for a chosen build, or
// the prompt comes back empty; otherwise the builder's own result.
int TDB_JK::BuildDatabases(int mode) {
    if (!library_.IsOpen()) return 0;
    std::vector<std::uint8_t> marks;
    if (mode == qv::kBuildChosen) {
        marks.resize(static_cast<std::size_t>(SzTable->AvRow()));
        // Marks count from 0 while records count from 1, so mark 0 belongs to record 1. Nonzero
        // values become 1, the value searched for next.
        for (int i = 0; i < SzTable->AvRow(); ++i) marks[static_cast<std::size_t>(i)] = SzTable->GetXzMark(i) != 0;
        if (std::find(marks.begin(), marks.end(), 1) == marks.end()) {
            qv::ShowCodedMessage(qv::kMsgNothingSelected, qv::kMessageError);
            return 0;
        }
    }
    // Indexed by the distance from kBuildMatching, so the three modes must stay consecutive and in
    // this order.
    const char* captions[] = {"匹配建库", "挑选建库", "按位建库"};
    const std::string typed = qv::AskBlankFreeText(Gb(captions[mode - qv::kBuildMatching]),
                                                   Gb(mode == qv::kBuildByDigits ? "请输入位数：" : "请输入文件名："),
                                                   mode == qv::kBuildByDigits ? 2 : 8);
    if (typed.empty()) return 0;
    const int result = qv::BuildEmptyDatabases(library_, mode, typed, marks, RunProgress("产生空数据库"));
    EndProgress();
    return result;
}

// The result is not looked at: marks are cleared after a cancelled prompt too, so the next build
// starts from a fresh choice.
void TDB_JK::BuildAndClear(int mode) {
    BuildDatabases(mode);
    SzTable->ClearMark();
    SzTable->setFocus();
}

void TDB_JK::PpjkClick() { BuildAndClear(qv::kBuildMatching); }

void TDB_JK::TxjkClick() { BuildAndClear(qv::kBuildChosen); }

void TDB_JK::AwjkClick() { BuildAndClear(qv::kBuildByDigits); }

QV_REGISTER_FORM(TDB_JK)

}  // namespace orvenda
