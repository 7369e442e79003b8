#pragma once
// The form of databases (mode 0), code libraries (mode 1) and statistics results (mode 60):
// the marked files of the current task unloaded to a floppy set on A: or copied to a folder
// under the task's transfer mark, loaded back from either, or deleted. The work is done by
// exchange/transfer.

#include <string>
#include <vector>

#include "controls/lists/MarkPanel.h"
#include "exchange/transfer/FileTransfer.h"
#include "exchange/transferform/TransferTabsForm.h"

namespace orvenda {

class TSJKZX : public TransferTabsForm {
public:
    explicit TSJKZX(QWidget* parent = nullptr);
    ~TSJKZX() override;

    // Sets the mode's texts and help, fills the targets, lists the task folder and shows the
    // form; 1.
    int SetModeAndShow(int mode);

    // 0: the task folder; 1: the checked folder. Returns the rows.
    int ListFileGrid(int source);

    int UnloadToFloppies();
    int LoadFromFloppies();
    int CopyWithFolder();

    void TOSChange();
    void TOSExit();
    void ProMarkClick();

    const std::vector<std::string>& ListedNames() const { return names_; }

protected:
    int ListRows(int source) override { return ListFileGrid(source); }
    int TaskRowCount() const override { return static_cast<int>(names_.size()); }
    int HelpOf(int tab) const override;
    void Unload(int kind) override;
    int Load(int kind) override;
    void AfterLoad() override;
    bool DeleteMarked() override;
    void GridStateChanged() override;
    bool NothingMarked() const override { return MarkedNames().empty(); }

private:
    std::vector<std::string> MarkedNames() const;

    qv::TransferMode mode_;
    std::vector<std::string> names_;

    QComboBox* const TOS;
    qv::TMyStringGrid* const XZDB;
    qv::MarkPanel marks_;
};

}  // namespace orvenda
