#pragma once
// The source dialogs that also read block files: an overwrite box ("覆盖方式写入"), a tab of the
// block files in TEMP and a button that browses for a block file elsewhere.

#include <string>
#include <vector>

#include "core/sources/SourceDialog.h"

class QCheckBox;

namespace qv {

class BlockSourceDialog : public SourceDialog {
public:
    // `extension` names the blocks listed (".BLK", ".LST"); the browse dialog gets `gbFilter`
    // and `gbTitle`; `blockWidths` are the widths of the block tab's five columns.
    BlockSourceDialog(QWidget* parent, const std::vector<std::pair<int, const char*>>& tabs, int listWidth,
                      std::string_view extension, std::string gbFilter, std::string gbTitle,
                      std::vector<int> blockWidths);

    QCheckBox* Mode;
    QPushButton* FindFile;

    void FindFileClick();

protected:
    // Clears the OK and browse marks before a show.
    void StartChoice();
    // The chosen block: the browsed file's whole path, else the name of list row `row`.
    std::string ChosenBlock(int row) const;
    // The block tab's list: five columns, one row per block file.
    void FillBlockList();
    // Entering and leaving the block tab: the list's columns, the overwrite box and the button.
    void EnterBlockTab();
    void LeaveBlockTab();
    // The list of the other tabs: two columns.
    void SetTwoColumns();

    bool browsed_ = false;

private:
    std::string extension_;
    std::string filter_;
    std::string title_;
    std::vector<int> twoWidths_;
    std::vector<int> blockWidths_;
    std::string browsedPath_;
    std::vector<std::string> blockNames_;
};

}  // namespace qv
