#pragma once
// The form "基层参数卸出、装入与删除": the current task's parameters (its PARA folder) unloaded to
// a floppy set on A: or a package in any other target, loaded back from either, or deleted.
// The work is done by exchange/transfer.

#include <memory>
#include <string>
#include <vector>

#include "core/progress/Progress.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "platform/ui/TForm.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace qv {
class TCEOTabControl;
class TMyStringGrid;
}  // namespace qv

namespace orvenda {

class TJCCSZX : public qv::ui::TForm {
public:
    enum Tab : int { kUnloadTab = 0, kLoadTab = 1, kDeleteTab = 2 };

    explicit TJCCSZX(QWidget* parent = nullptr);
    ~TJCCSZX() override;

    // Fills the targets, lists the tables and shows the form; 1.
    int PrepareAndShow();

    void FillTargets();
    // 0: the task's tables; 1: the packages of the checked folder. Returns the rows.
    int ListTables(int source);
    // The target checked in `mode`: 0 refused, 1 the floppy set on A:, 2 a package's folder.
    int CheckTarget(int mode);

    int UnloadParameters();
    int LoadParameters();
    int PackParameters();
    int LoadPackage();
    int DeleteParameters();

    void ZxCtrlChanging(bool& allowChange);
    void ZxCtrlChange();
    void TOChange();
    void OKClick();
    void ExitClick();

    // The copies report here instead of a progress window of their own; nullptr for the window.
    void SetProgress(qv::Progress* progress) { progress_ = progress; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    qv::Progress& RunProgress();
    void SelectFirstTarget();

    std::string checked_;
    int checkedKind_ = 0;
    std::vector<qv::ParameterPackage> packages_;
    int tableCount_ = 0;
    int savedRow_ = 1;
    int savedTop_ = 1;
    qv::Progress* progress_ = nullptr;
    std::unique_ptr<qv::Progress> ownProgress_;

    qv::TCEOTabControl* ZxCtrl;
    QLabel* Label1;
    QComboBox* TO;
    QCheckBox* ProMark;
    qv::TMyStringGrid* XZBB;
    QPushButton* OK;
    QPushButton* Exit;
};

}  // namespace orvenda
