#pragma once
// The form of databases (mode 0), code libraries (mode 1) and statistics results (mode 60):
// the marked files of the current task unloaded to a floppy set on A: or copied to a folder
// under the task's transfer mark, loaded back from either, or deleted. The work is done by
// exchange/transfer.

#include <memory>
#include <string>
#include <vector>

#include "controls/lists/MarkPanel.h"
#include "core/progress/Progress.h"
#include "exchange/transfer/FileTransfer.h"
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

class TSJKZX : public qv::ui::TForm {
public:
    enum Tab : int { kUnloadTab = 0, kLoadTab = 1, kDeleteTab = 2 };

    explicit TSJKZX(QWidget* parent = nullptr);
    ~TSJKZX() override;

    // Sets the mode's texts and help, fills the targets, lists the task folder and shows the
    // form; 1.
    int SetModeAndShow(int mode);

    void FillTargets();
    // 0: the task folder; 1: the checked folder. Returns the rows.
    int ListFileGrid(int source);
    int CheckTarget(int mode);

    int UnloadToFloppies();
    int LoadFromFloppies();
    int CopyWithFolder();

    void ZxCtrlChanging(bool& allowChange);
    void ZxCtrlChange();
    void TOSChange();
    void TOSExit();
    void OKClick();
    void ExitClick();
    void ProMarkClick();

    const std::vector<std::string>& ListedNames() const { return names_; }
    void SetProgress(qv::Progress* progress) { progress_ = progress; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    qv::Progress& RunProgress();
    std::vector<std::string> MarkedNames() const;
    void SelectFirstTarget();
    void ShowLoadTab();

    qv::TransferMode mode_;
    std::string checked_;
    int checkedKind_ = 0;
    std::vector<std::string> names_;
    int savedRow_ = 1;
    int savedTop_ = 1;
    qv::Progress* progress_ = nullptr;
    std::unique_ptr<qv::Progress> ownProgress_;

    qv::TCEOTabControl* ZxCtrl;
    QLabel* Label1;
    QComboBox* TOS;
    QCheckBox* ProMark;
    qv::TMyStringGrid* XZDB;
    qv::MarkPanel marks_;
    QPushButton* OK;
    QPushButton* Exit;
};

}  // namespace orvenda
