/*
 * Lists the received files of one folder and deletes the marked ones once the person agrees.
 * SetFolder only stores the path; FormShow runs FillList, which reads the folder into files_ and
 * fills the grid in the same order, so mark i belongs to files_[i]. OKClick collects the marked
 * files, deletes them and runs FillList again, leaving the form open.
 */
#include "core/pickers/TPICKFILE.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/messages/CodedMessage.h"
#include "core/taskmgr/TaskListGrids.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"

namespace qv::dialserver {

using namespace ui;

TPICKFILE* PICKFILE = nullptr;

namespace {

constexpr std::array<int, 5> kPickFileWidths = {40, 211, 93, 75, 69};
constexpr std::array<const char*, 5> kPickFileTitles = {"标志", "文件名", "文件大小", "日期", "时间"};
constexpr std::size_t kQuestionWidth = 50;

}  // namespace

PickFileVariant ReceivingServerPickFile() {
    PickFileVariant variant;
    variant.confirmDelete = [] {
        std::string text = Gb("确实要删除吗");
        // The question takes 12 bytes in GB2312, so 38 blanks are added.
        if (text.size() < kQuestionWidth) text.append(kQuestionWidth - text.size(), ' ');
        return MessageBox(text, Gb("提示信息"), MessageButtons::YesNo, MessageIcon::Question) == mrYes;
    };
    return variant;
}

TPICKFILE::TPICKFILE(QWidget* parent, PickFileVariant variant) : ChoiceForm(parent, false), variant_(std::move(variant)) {
    SetCaption(Gb("查看文件"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(520, 380);

    OK = AddToolButton(this, "OK", Gb("删除"), {}, QRect(8, 6, 64, 28), this, &TPICKFILE::OKClick);
    Exit = AddToolButton(this, "Exit", Gb("退出 "), {}, QRect(76, 6, 64, 28), [this] { ExitClick(); });

    Label1 = new QLabel(ToQString(Gb("报入路径")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(152, 11, 60, 20);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);
    Edit1->setGeometry(214, 8, 298, 24);

    XZDB = new TMyStringGrid(this);
    XZDB->setObjectName("XZDB");
    XZDB->setGeometry(8, 42, 504, 330);
}

void TPICKFILE::FormCreate() {
    orvenda::SetUpListGrid(*XZDB, {kPickFileWidths, kPickFileTitles, {1}, 1, true});
    XZDB->SetScrollBars(ssVertical);
    XZDB->SetAvRow(0);
}

// Takes effect at the next FillList, not at once.
void TPICKFILE::SetFolder(std::string_view folder) { folder_ = std::string(folder); }

void TPICKFILE::FormShow() {
    Edit1->setText(ToQString(folder_));
    FillList(false);
}

void TPICKFILE::FillList(bool afterDelete) {
    // Read before the grid is cleared and filled again, so that the cursor can return to about the
    // same place after a deletion.
    const int remembered = afterDelete ? XZDB->Row() : 0;
    // The new list may be shorter than the old one, and the loop further down writes only as many
    // rows as there are files, so old texts are cleared first.
    for (int row = XZDB->FixedRows(); row < XZDB->RowCount(); ++row) XZDB->GetRows(row).Clear();
    // Deletions go by listed_, so a SetFolder call while the list is up cannot turn the names on
    // screen against another folder.
    listed_ = folder_;
    Edit1->setText(ToQString(listed_));
    const std::vector<ReceivedFile> before = std::exchange(files_, {});
    // A folder that could not be listed leaves files_ empty, and OKClick then returns at once.
    files_ = ListReceivedFiles(listed_).value_or(std::vector<ReceivedFile>{});  // said when it did not list
    const int count = static_cast<int>(files_.size());
    XZDB->SetAvRow(count);
    // With row 5 remembered and 3 files left, the grid starts at row 3.
    XZDB->GridINI(std::min(remembered, count));
    if (afterDelete) {
        // The row marked for the next delete is one the person saw before it: a file made or
        // put in place since shows unmarked, deleted only once the person marks it.
        for (int i = 0; i < count; ++i) {
            const ReceivedFile& file = files_[static_cast<std::size_t>(i)];
            // The name alone is not enough: a file that replaced another under the same name has a
            // different id and counts as new. One whose id was not known before never counts as
            // seen.
            const bool seen = std::any_of(before.begin(), before.end(), [&file](const ReceivedFile& old) {
                return old.diskName == file.diskName && old.id.Known() && old.id == file.id;
            });
            if (XZDB->GetXzMark(i) != 0 && !seen) XZDB->SetXzMark(i, 0);
        }
    }
    for (int i = 0; i < count; ++i) {
        const ReceivedFile& file = files_[static_cast<std::size_t>(i)];
        // Cells are addressed by grid row, below the fixed heading rows, while marks go by data
        // row from 0.
        const int row = XZDB->FixedRows() + i;
        XZDB->SetCells(1, row, file.shownName);
        XZDB->SetCells(2, row, SizeText(file.size));
        XZDB->SetCells(3, row, DateText(file.dosDate));
        XZDB->SetCells(4, row, TimeText(file.dosTime));
    }
    if (variant_.focusGridAfterFill) {
        XZDB->setFocus();
    } else {
        XZDB->update();
    }
}

void TPICKFILE::OKClick() {
    if (files_.empty()) return;
    // A variant that brings no question deletes nothing.
    if (!variant_.confirmDelete || !variant_.confirmDelete()) return;
    std::vector<ReceivedFile> chosen;
    for (int i = 0; i < static_cast<int>(files_.size()); ++i) {
        if (XZDB->GetXzMark(i) != 0) chosen.push_back(files_[static_cast<std::size_t>(i)]);
    }
    if (chosen.empty()) return;
    // All the marked files go, or none: the message says which stopped them.
    const std::string stayed = DeleteReceivedFiles(listed_, chosen);
    // The list is refilled before the message, so it already shows what is left in the folder
    // while the box is up.
    FillList(true);
    if (!stayed.empty()) ShowCodedMessage(kMsgNone, kMessageError, "%s", stayed.c_str());
}

QV_REGISTER_FORM(TPICKFILE)

}  // namespace qv::dialserver
