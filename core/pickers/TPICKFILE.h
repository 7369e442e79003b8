#pragma once
// The received-file list "查看文件": the files of one folder with their sizes, dates and times,
// the marked ones deleted on request. The receiving server makes it once and shows it beside its
// answering window; the aggregation program shows it modally for its upload folder. What differs
// between the two is a construction parameter.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/picklists/ReceivedFileList.h"
#include "platform/ui/ChoiceForm.h"

class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {
class TMyStringGrid;
}

namespace qv::dialserver {

struct PickFileVariant {
    // Asks whether to delete the marked files; true for Yes.
    std::function<bool()> confirmDelete;
    // After every filling the grid takes the keyboard focus (else it is only repainted).
    bool focusGridAfterFill = false;
};

// The receiving server's: the application's message box "确实要删除吗" padded to 50 characters,
// titled "提示信息", with a question icon and Yes and No.
PickFileVariant ReceivingServerPickFile();

class TPICKFILE : public ui::ChoiceForm {
public:
    explicit TPICKFILE(QWidget* parent = nullptr, PickFileVariant variant = ReceivingServerPickFile());

    QLabel* Label1;
    QLineEdit* Edit1;
    TMyStringGrid* XZDB;
    QToolButton* OK;
    QToolButton* Exit;

    // The folder to list (ending in a backslash; longer than 199 bytes lists nothing).
    void SetFolder(std::string_view folder);
    const std::string& Folder() const { return folder_; }
    // The folder the list shows: deletes act there only.
    const std::string& ListedFolder() const { return listed_; }
    const std::vector<ReceivedFile>& Files() const { return files_; }

    // Fills the list for the folder: the first filling puts the cursor on the first row and
    // marks nothing; after a delete the cursor keeps its row number (or goes to the last row)
    // and that row is marked.
    void FillList(bool afterDelete);

    // 删除: the marked files.
    void OKClick() override;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    PickFileVariant variant_;
    std::string folder_;
    std::string listed_;
    std::vector<ReceivedFile> files_;
};

// The receiving server's list, made at start-up.
extern TPICKFILE* PICKFILE;

}  // namespace qv::dialserver
