#pragma once
// The forms that list units forty rows at a time and take several marks (建立空数据库, 数据库合并
// 分离): the file-mode grid "SzTable" filled a page at a time as it scrolls, the count of marked
// rows "Edit" and the mark panel under it, Esc and 退出 closing the form. A form places the grid,
// gives its columns and fills a page.

#include <initializer_list>

#include <QtCore/QRect>

#include "controls/lists/MarkPanel.h"
#include "core/progress/ProgressForm.h"

class QLineEdit;

namespace qv {

class TMyStringGrid;

class MarkedListForm : public ProgressForm {
public:
    static constexpr int kListRows = 40;

    // Fills the page of the list from its top row.
    virtual void ShowPage() = 0;

    void ExitClick();
    void SzTableChangeXzNum(int marked);
    void SzTableTopLeftChanged();

protected:
    MarkedListForm(QWidget* parent, const QRect& gridPlace, std::initializer_list<int> widths);
    ~MarkedListForm() override;

    void FormShow() override;
    void FormKeyPress(char& key) override;

    int listedTop_ = -1;  // the top row of the page shown; -1 before the first

    TMyStringGrid* SzTable;
    QLineEdit* Edit;
    MarkPanel Marks;  // "Ctrl+", 全选, 全清
};

}  // namespace qv
