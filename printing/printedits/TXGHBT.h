#pragma once
// "修改打印横表头": the horizontal header of the table being printed, changed for this print
// only. Label columns move, page ('@') and parallel ('#') breaks are put, taken away or placed
// automatically, numeric columns get one width, and the header is read from another source or
// saved as a block file. It edits a copy of the caller's items through the header page object.

#include <memory>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "platform/ui/TForm.h"

class QLabel;
class QPushButton;
class QWidget;

namespace qv {
class FH_HBT;
class ParaEditGrid;
class TMultiBaseEdit;
class TUpDown;
}  // namespace qv

namespace orvenda {

class TXGHBT : public qv::ui::TForm {
public:
    explicit TXGHBT(QWidget* parent = nullptr);
    ~TXGHBT() override;

    // `kind`: 20 or 30 from the preview (30 when the first item is a label), 10 from the
    // worksheet. Returns the new count when confirmed, the caller's items then overwritten (at
    // most kMaxHeaderItems); otherwise the count given, the items untouched.
    int Execute(int kind, int count, std::vector<qv::HeaderColumnItem>& items);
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
    void FormCreate() override;

private:
    char Structure() const;
    void ShowItems();
    // The grid read back and its levels checked; false after "第%d行层次错" with the row selected.
    bool ReadCheckedLevels();
    char Attrib(int row) const;
    bool IsLabelRow(int row) const;
    // The label block at row r: a 'W' row with the 'H' row under it, or either alone; false
    // when row r is no label.
    bool LabelBlock(int r, int& first, int& last) const;
    void SwapRows(int a, int b);
    void Changed();

    std::unique_ptr<qv::FH_HBT> page_;
    int startGroupColumns_ = 0;
    bool labelsFirst_ = false;
    bool changed_ = false;
    bool confirmed_ = false;

    qv::ParaEditGrid* SzTable;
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
    qv::TMultiBaseEdit* LS_Edit;
    qv::TUpDown* LS_UpDown;
    QWidget* LK_Panel;
    QPushButton* LKSet;
    qv::TMultiBaseEdit* LK_Edit;
    qv::TUpDown* LK_UpDown;
    QLabel* StatusPanels[3];
};

}  // namespace orvenda
