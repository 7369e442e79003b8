/*
 * Merges the records of the chosen databases into a work file and lets the user pick the ones to
 * save. MergeAndShow builds work_ and the file behind file_, runs the form and deletes the file
 * afterwards; the page, the searches and the saving read through these two and need the file open.
 * Duplicate records carry a Group above 0, which sets the row colours and is what the two search
 * buttons look for. SaveRecords refuses a choice with a duplicate code, and DelCHClick thins the
 * marks to avoid that.
 */
#include "tables/dbmanageform/TDB_HB.h"

#include <algorithm>

#include <QtWidgets/QPushButton>

#include "controls/lists/FileListGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "core/messages/PageMessages.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/messages/CodedMessage.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TColor.h"
#include "core/database/MainCodes.h"

namespace orvenda {

using qv::Gb;

TDB_HB::TDB_HB(QWidget* parent) : MarkedListForm(parent, QRect(4, 4, 632, 420), {50, 116, 328, 84}) {
    SetCaption(Gb("数据库合并分离"));
    SetHelpContext(11210);
    SetKeyPreview(true);
    SetClientSize(640, 520);
    SetFont(qv::ui::MakeFont("宋体", -12));

    auto button = [this](const char* name, const char* caption, const QRect& where, void (TDB_HB::*handler)()) {
        return qv::ui::AddButton(this, name, Gb(caption), where, [this, handler] { (this->*handler)(); });
    };

    DelCH = button("DelCH", "剔除重户", QRect(290, 430, 100, 28), &TDB_HB::DelCHClick);
    sbtnBefore = button("sbtnBefore", "上一重户企业", QRect(394, 430, 116, 28), &TDB_HB::sbtnBeforeClick);
    sbtnNext = button("sbtnNext", "下一重户企业", QRect(514, 430, 116, 28), &TDB_HB::sbtnNextClick);
    Txjk = button("Txjk", "挑选存盘", QRect(4, 474, 100, 28), &TDB_HB::TxjkClick);
    Awjk = button("Awjk", "按位存盘", QRect(110, 474, 100, 28), &TDB_HB::AwjkClick);
    Exit = button("Exit", "退出", QRect(556, 474, 80, 28), &TDB_HB::ExitClick);
    for (QPushButton* b : {DelCH, sbtnBefore, sbtnNext}) b->setEnabled(false);
}

TDB_HB::~TDB_HB() {
    if (file_.IsOpen()) {
        file_.Close();
        qv::DeleteFiles(qv::kMergeWorkFile, qv::Context().DataFolder);
    }
}

void TDB_HB::FormCreate() { qv::TitleFileListGrid(*SzTable, {"标志", "企业主代码", "企  业  名  称", "来源数据库"}); }

// The build, the open and the first page can each end the call before the form shows; from the
// open on, the work file is deleted on each way out. Rows are read on demand, so file_ stays open
// throughout ShowModal().
void TDB_HB::MergeAndShow(const std::vector<std::string>& names) {
    EnsureCreated();
    const qv::MergeBuild built = qv::BuildMergeWork(names, RunProgress(), work_);
    EndProgress();
    if (built != qv::MergeBuild::Built) return;
    if (const int opened = file_.Open(qv::kMergeWorkFile, qv::Context().DataFolder, qv::kAccessRead); opened <= 0) {
        qv::ShowFileOpenFault(qv::Context().DataFolder + std::string(qv::kMergeWorkFile), opened);
        qv::DeleteFiles(qv::kMergeWorkFile, qv::Context().DataFolder);
        return;
    }
    SzTable->SetAvRow(work_.Count);
    SzTable->GridINI(0);
    listedTop_ = 0;
    ShowPage();
    for (QPushButton* b : {DelCH, sbtnBefore, sbtnNext}) b->setEnabled(work_.Groups > 0);
    // A first page that did not read offers no list to save from (said by ShowPage).
    if (!pageUnread_) ShowModal();
    file_.Close();
    qv::DeleteFiles(qv::kMergeWorkFile, qv::Context().DataFolder);
}

void TDB_HB::ShowPage() {
    const int top = SzTable->TopRow();
    listedTop_ = top;
    const std::vector<qv::MergeRow> rows =
        qv::ReadMergeRows(file_, work_, top - SzTable->FixedRows() + 1, kListRows);
    // Rows that did not read show blank: said, not shown as units without codes.
    pageUnread_ = std::any_of(rows.begin(), rows.end(), [](const qv::MergeRow& r) { return !r.Read; });
    if (pageUnread_) qv::ShowFileReadFault(qv::Context().DataFolder + std::string(qv::kMergeWorkFile));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = top + static_cast<int>(i);
        const qv::MergeRow& r = rows[i];
        SzTable->SetCells(1, row, r.Code);
        SzTable->SetCells(2, row, r.Name);
        SzTable->SetCells(3, row, r.Source);
        // The old colour is taken off first, as a row of group 0 gets none of its own. Groups
        // alternate, 1 teal, 2 gray, 3 teal, so that two groups in a row can be told apart.
        SzTable->ResetColorRow(row);
        if (r.Group > 0) SzTable->SetColorRow(row, r.Group % 2 == 1 ? qv::ui::clTeal : qv::ui::clGray);
    }
    SzTable->DisplayMark();
}

// Takes a data row counted from 0 and asks for record i + 1. An empty answer becomes a row with
// Read false, so callers have a single kind of failure to test.
qv::MergeRow TDB_HB::RowRecord(int i) {
    std::vector<qv::MergeRow> rows = qv::ReadMergeRows(file_, work_, i + 1, 1);
    if (!rows.empty()) return rows[0];
    qv::MergeRow none;
    none.Read = false;
    return none;
}

bool TDB_HB::SayUnread(const qv::MergeRow& row) {
    if (row.Read) return false;
    qv::ShowFileReadFault(qv::Context().DataFolder + std::string(qv::kMergeWorkFile));
    return true;
}

// Takes marks off and removes no record. Among marked rows of the same code the first keeps its
// mark: A, A, B, B, B, all marked, leave the first A and the first B. Unmarked rows are passed
// over. Each code is compared with the last one kept, so equal codes have to stand together.
void TDB_HB::DelCHClick() {
    bool first = true;
    std::string previous;
    for (int i = 0; i < SzTable->AvRow(); ++i) {
        if (SzTable->GetXzMark(i) == 0) continue;
        const qv::MergeRow row = RowRecord(i);
        // A code that did not read compares with none: the marks would be taken off wrongly.
        if (!row.Read) {
            qv::ShowFileReadFault(qv::Context().DataFolder + std::string(qv::kMergeWorkFile));
            break;
        }
        const std::string& code = row.Code;
        if (!first && qv::SameMainCode(code, previous)) {
            SzTable->SetXzMark(i, 0);
        } else {
            previous = code;
        }
        first = false;
    }
    SzTable->DisplayMark();
    SzTable->MyChangeXzNum();
    SzTable->setFocus();
}

// Brings the group into view, its start before its end if both do not fit. For data rows 50 to 53
// under one fixed row it goes to row 54, moves the top up to 51 if it was below that, and ends on
// row 51.
void TDB_HB::GoToGroup(int first, int last) {
    const int fixed = SzTable->FixedRows();
    SzTable->SetRow(last + fixed);
    if (SzTable->TopRow() > first + fixed) SzTable->SetTopRow(first + fixed);
    SzTable->SetRow(first + fixed);
    ShowPage();
    SzTable->setFocus();
}

// The searches stop at a row that did not read (said): its code and group are none to compare,
// and the list stays where it was.
void TDB_HB::sbtnNextClick() {
    const int count = SzTable->AvRow();
    int i = SzTable->Row() - SzTable->FixedRows();
    if (i < 0 || i >= count) return;
    // Past the records that share the current one's code, then to the next group.
    qv::MergeRow row = RowRecord(i);
    if (SayUnread(row)) return;
    // The first loop leaves the current code, the second passes rows of group 0. With codes A A B
    // C C in groups 1 1 0 2 2 and index 0 current, they stop at 2 and 3; last then grows to 4, and
    // GoToGroup(3, 4) follows. An unread row ends each loop and stays in row for SayUnread.
    const std::string code = row.Code;
    while (i < count && (row = RowRecord(i)).Read && qv::SameMainCode(row.Code, code)) ++i;
    while (i < count && row.Read && (row = RowRecord(i)).Read && row.Group == 0) ++i;
    if (i < count && SayUnread(row)) return;
    if (i >= count) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb("重户查找完毕,下面已经没有重户！").c_str());
        return;
    }
    const int group = row.Group;
    int last = i;
    while (last + 1 < count && (row = RowRecord(last + 1)).Read && row.Group == group) ++last;
    if (SayUnread(row)) return;
    GoToGroup(i, last);
}

void TDB_HB::sbtnBeforeClick() {
    const int count = SzTable->AvRow();
    int i = SzTable->Row() - SzTable->FixedRows();
    if (i < 0 || i >= count) return;
    qv::MergeRow row = RowRecord(i);
    if (SayUnread(row)) return;
    // The mirror of sbtnNextClick: i comes to rest on the last row of the group above, and first
    // then walks up to its start. With groups 1 1 0 2 2 and index 3 current, i stops at 1 and
    // first at 0.
    const std::string code = row.Code;
    while (i >= 0 && (row = RowRecord(i)).Read && qv::SameMainCode(row.Code, code)) --i;
    while (i >= 0 && row.Read && (row = RowRecord(i)).Read && row.Group == 0) --i;
    if (i >= 0 && SayUnread(row)) return;
    if (i < 0) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb("重户查找完毕,上面已经没有重户！").c_str());
        return;
    }
    const int group = row.Group;
    int first = i;
    while (first > 0 && (row = RowRecord(first - 1)).Read && row.Group == group) --first;
    if (SayUnread(row)) return;
    GoToGroup(first, i);
}

int TDB_HB::SaveRecords(int mode) {
    std::vector<std::int32_t> taken;
    for (int i = 0; i < SzTable->AvRow(); ++i) {
        // Saving by digits takes all rows whatever their marks. Records count from 1, so marked
        // indexes 0 and 4 give 1 and 5.
        if (mode == qv::kSaveByDigits || SzTable->GetXzMark(i) != 0) taken.push_back(i + 1);
    }
    if (taken.empty()) {
        qv::ShowCodedMessage(qv::kMsgNothingSelected, qv::kMessageError);
        return 0;
    }
    std::string duplicate;
    switch (qv::FindTakenDuplicate(file_, work_, taken, duplicate)) {
        case qv::TakenDuplicate::None:
            break;
        case qv::TakenDuplicate::Found:
            qv::ShowCodedMessage(qv::kMsgDuplicateCodes, qv::kMessageError, "%s", duplicate.c_str());
            return 0;
        case qv::TakenDuplicate::Unread:
            qv::ShowFileReadFault(qv::Context().DataFolder + std::string(qv::kMergeWorkFile));
            return 0;
    }
    const std::string typed = qv::AskBlankFreeText(Gb(mode == qv::kSaveChosen ? "挑选存盘" : "按位存盘"),
                                                   Gb(mode == qv::kSaveChosen ? "请输入文件名：" : "请输入位数："),
                                                   mode == qv::kSaveChosen ? 8 : 2);
    // An empty answer saves nothing and returns 0, as a refused choice does.
    if (typed.empty()) return 0;
    const int result = qv::SaveMergeRecords(file_, work_, taken, mode, typed, RunProgress());
    EndProgress();
    return result;
}

void TDB_HB::TxjkClick() {
    // The marks choose the records here, so they are cleared after the saving and not before.
    SaveRecords(qv::kSaveChosen);
    SzTable->ClearMark();
    SzTable->setFocus();
}

void TDB_HB::AwjkClick() {
    SaveRecords(qv::kSaveByDigits);
    SzTable->ClearMark();
    SzTable->setFocus();
}

QV_REGISTER_FORM(TDB_HB)

}  // namespace orvenda
