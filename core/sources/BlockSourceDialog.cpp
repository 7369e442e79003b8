/*
 * Adds block files to the source dialog, either picked from a tab's list or browsed for on disk.
 * Both ways set okFlag_ and close the form; afterwards browsed_ tells ChosenBlock which of them
 * was used. StartChoice has to run before each show, or a path browsed for earlier would still win
 * over the selected row.
 */
#include "core/sources/BlockSourceDialog.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "core/blocks/SourceTasks.h"
#include "core/context/TaskContext.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using namespace ui;

namespace {

const std::vector<const char*> kTwoColumnTitles = {"标志", "报表名称"};
const std::vector<const char*> kBlockColumnTitles = {"标志", "文件名", "文件大小", "日期", "时间"};
// The form is at least 220 + 84 + 8 + 190 = 502 wide, which puts OK at 502 - 190 = 312, 8 pixels
// past this button's right edge at 304.
constexpr int kFindFileLeft = 220;
constexpr int kFindFileWidth = 84;

}  // namespace

BlockSourceDialog::BlockSourceDialog(QWidget* parent, const std::vector<std::pair<int, const char*>>& tabs,
                                     int listWidth, std::string_view extension, std::string gbFilter,
                                     std::string gbTitle, std::vector<int> blockWidths)
    : SourceDialog(parent, tabs, listWidth),
      extension_(extension),
      filter_(std::move(gbFilter)),
      title_(std::move(gbTitle)),
      twoWidths_{40, listWidth - 40},
      blockWidths_(std::move(blockWidths)) {
    // The base form is 330 high with its buttons at 292; the extra height makes room for the
    // overwrite box at 290 and moves the button row below it.
    SetClientSize(ClientWidth(), 366);
    OK->move(OK->x(), 330);
    Exit->move(Exit->x(), 330);
    // 浏览文件 stands beside 确定 and 取消 on the block tab: the form leaves it room there.
    Widen(kFindFileLeft + kFindFileWidth + 8 + 190);

    Mode = new QCheckBox(ToQString(Gb("覆盖方式写入")), this);
    Mode->setObjectName("Mode");
    Mode->setGeometry(220, 290, 120, 22);
    Mode->setChecked(true);

    FindFile = new QPushButton(ToQString(Gb("浏览文件")), this);
    FindFile->setObjectName("FindFile");
    FindFile->setGeometry(kFindFileLeft, 330, kFindFileWidth, 28);
    FindFile->setAutoDefault(false);
    FindFile->hide();
    connect(FindFile, &QPushButton::clicked, this, [this] { Guarded([this] { FindFileClick(); }); });

    SetTwoColumns();
}

void BlockSourceDialog::StartChoice() {
    okFlag_ = false;
    browsed_ = false;
    browsedPath_.clear();
}

std::string BlockSourceDialog::ChosenBlock(int row) const {
    if (browsed_) return browsedPath_;
    // Rows count from 1, so row 1 is blockNames_[0]. Row 0 or a row past the end falls through to
    // an empty name.
    if (row >= 1 && row <= static_cast<int>(blockNames_.size())) return blockNames_[static_cast<std::size_t>(row - 1)];
    return {};
}

void BlockSourceDialog::FillBlockList() {
    std::vector<std::vector<std::string>> rows;
    blockNames_.clear();
    for (BlockListRow& row : BlockListRows(extension_)) {
        // Filled in step with the rows, since ChosenBlock finds the name by row position alone.
        blockNames_.push_back(row.Name);
        rows.push_back(std::move(row.Cells));
    }
    FillList(rows);
}

void BlockSourceDialog::SetTwoColumns() { SetListColumns(twoWidths_, kTwoColumnTitles, true); }

void BlockSourceDialog::EnterBlockTab() {
    // Set on entering and again on leaving, so a tick the user changed does not outlive a change
    // of tab.
    Mode->setChecked(false);
    SetListColumns(blockWidths_, kBlockColumnTitles, false);
    FindFile->show();
}

void BlockSourceDialog::LeaveBlockTab() {
    SetTwoColumns();
    FindFile->hide();
    Mode->setChecked(true);
}

void BlockSourceDialog::FindFileClick() {
    FileDialogSpec spec;
    spec.title = title_;
    spec.folder = Context().TempFolder;
    spec.filter = filter_;
    const std::optional<std::string> path = OpenDialog(spec);
    // Cancelling leaves the marks untouched and the form open, so a list row can still be chosen.
    if (!path) return;
    browsed_ = true;
    browsedPath_ = *path;
    okFlag_ = true;
    Close();
}

}  // namespace qv
