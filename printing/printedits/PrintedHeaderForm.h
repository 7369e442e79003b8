#pragma once
// "修改打印横表头": the horizontal header of the table being printed, changed for this print
// only. Label columns move, page ('@') and parallel ('#') breaks are put, taken away or placed
// automatically, numeric columns get one width, and the header is read from another source or
// saved as a block file. It edits a copy of the caller's items through a header page object of
// the calling program (per-unit pages hold 500 items, aggregation pages 1000); each program's
// editor says which page it makes, where 读文件 and 写文件 go and how it speaks.

#include <memory>
#include <string>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "platform/ui/TForm.h"

class QLabel;
class QPushButton;
class QWidget;

namespace qv {

class ColumnHeaderPage;
class ParaEditGrid;
class TMultiBaseEdit;
class TUpDown;

class PrintedHeaderForm : public ui::TForm {
public:
    ~PrintedHeaderForm() override;

    void ShowBlockStatus();
    // Whether the last run was left with 确定.
    bool Confirmed() const { return confirmed_; }

    // Handlers.
    void SzTableModify();
    void SzTableClick();
    void CheckClick();
    void OKClick();
    void ExitClick();
    void GetfileClick();
    void WriteFileClick();
    void UpClick();
    void DownClick();
    void Page_AutoClick();
    void Page_AddClick();
    void Page_DecClick();
    void Page_UpClick();
    void Page_DownClick();
    void LKSetClick();

protected:
    // `itemsPerPage`: where " 每页栏数" starts.
    PrintedHeaderForm(QWidget* parent, int itemsPerPage);

    // Shows the editor modally on the first `count` of `items` with a page of `kind`. Returns the
    // new count when confirmed, the caller's items then replaced (never more than the page's
    // item limit); otherwise the count given, the items untouched.
    int EditItems(int kind, int count, std::vector<HeaderColumnItem>& items);

    // The header page object of the program for the call.
    virtual std::unique_ptr<ColumnHeaderPage> MakePage(int kind) = 0;
    // 读文件: the source dialog over the page's grid; true when items were copied.
    virtual bool PageFromSource(ColumnHeaderPage& page) = 0;
    // 写文件: the page as a block file.
    virtual void PageToBlockFile(ColumnHeaderPage& page) = 0;
    // The program's message box (`style`: 1 stop, 2 information); `gbText` GB2312.
    virtual void Say(int style, const std::string& gbText) = 0;

    void FormCreate() override;

    ColumnHeaderPage* Page() const { return page_.get(); }

private:
    char Structure() const;
    void ShowItems();
    char Attrib(int row) const;
    bool IsLabelRow(int row) const;
    // The label block at row r: a 'W' row with the 'H' row under it, or either alone; false
    // when row r is no label.
    bool LabelBlock(int r, int& first, int& last) const;
    void SwapRows(int a, int b);
    void Changed();
    int PixelsPerInch() const;

    std::unique_ptr<ColumnHeaderPage> page_;
    int startGroupColumns_ = 0;
    bool labelsFirst_ = false;
    bool changed_ = false;
    bool confirmed_ = false;

protected:
    ParaEditGrid* SzTable;
    QPushButton* OK;
    QPushButton* Exit;
    QPushButton* Check;
    QPushButton* Getfile;
    QPushButton* WriteFile;
    QPushButton* Page_Up;
    QPushButton* Page_Down;
    QPushButton* Page_Add;
    QPushButton* Page_Dec;
    QPushButton* Page_Auto;
    QPushButton* Up;
    QPushButton* Down;
    QWidget* LS_Panel;
    TMultiBaseEdit* LS_Edit;
    TUpDown* LS_UpDown;
    QWidget* LK_Panel;
    QPushButton* LKSet;
    TMultiBaseEdit* LK_Edit;
    TUpDown* LK_UpDown;
    QLabel* StatusPanels[3];
};

}  // namespace qv
