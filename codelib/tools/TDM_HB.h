#pragma once
// The merge and split form "企业代码合并分离": the units of the chosen code libraries listed
// together (forty rows at a time from the work library CODE\NEW), one column per code field,
// duplicate groups in teal and grey while the list is in main-code order; 排序 by any column,
// the groups visited (上一重户, 下一重户), duplicates dropped from the marks (剔重户), and the
// units saved as one library (挑选存盘) or split by the leading characters of the sort column
// (按位存盘). The work is done by codelib/CodeLibraryMerge.

#include <string>
#include <vector>

#include "codelib/CodeLibraryMerge.h"
#include "controls/lists/MarkPanel.h"
#include "core/progress/ProgressForm.h"
#include "core/store/r_open.h"

class QFrame;
class QLineEdit;
class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace orvenda {

class TDM_HB : public qv::ProgressForm {
public:
    static constexpr int kPageRows = 40;

    explicit TDM_HB(QWidget* parent = nullptr);
    ~TDM_HB() override;

    // Merges `names` (libraries of CODE, in the picker's order), shows the form modally and
    // deletes the work library when it closes; nothing is shown after a refusal or a stop.
    void Execute(const std::vector<std::string>& names);
    // Lists the page from the grid's top row; false after saying that a unit did not read.
    bool ShowPage();
    // 1 when the run went through.
    int SaveUnits(int mode);

    const qv::CodeMerge& Merge() const { return merge_; }

    void ExitClick();
    void TxjkClick();
    void AwjkClick();
    void PxClick();
    void DelCHClick();
    void spdbtnupClick();
    void spdbtndownClick();
    void SzTableChangeXzNum(int marked);
    void SzTableTopLeftChanged();
    void EditDblClick() {}

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    // The current task's code fields as columns; false when its structure did not read (named).
    bool LayoutColumns();
    void ColourSortColumn(bool on);
    // Makes records first..last (from 1) visible, the first current.
    void GoToRun(std::int32_t first, std::int32_t last);
    std::vector<std::uint8_t> Marks() const;

    qv::r_open file_;
    qv::CodeMerge merge_;
    int columns_ = 0;  // code fields shown
    int listedTop_ = 0;

    qv::TMyStringGrid* SzTable;
    QFrame* Panel;
    QLineEdit* Edit;
    qv::MarkPanel MarkButtons;  // "Ctrl+", 全选, 全清
    QPushButton* DelCH;
    QPushButton* spdbtnup;
    QPushButton* spdbtndown;
    QPushButton* Px;
    QPushButton* Txjk;
    QPushButton* Awjk;
    QPushButton* Exit;
};

}  // namespace orvenda
