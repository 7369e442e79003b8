#pragma once
// The dialog "读取代码库": fills a code library of the current task (the code editor's work
// copy) from a task's files: a whole code library of the chosen task, or the code part of one
// of its databases of the current period. The source is the current task or another task of
// the task list whose code structure is the same field for field.

#include <string>
#include <string_view>
#include <vector>

#include "codelib/CodeLibraryLayout.h"
#include "controls/lists/ListGridsFwd.h"
#include "controls/small/SmallControlsFwd.h"
#include "core/context/TaskRecord.h"
#include "core/progress/ProgressForm.h"

class QComboBox;
class QPushButton;

namespace orvenda {

class TREAD_DMK : public qv::ProgressForm {
public:
    enum Tab : int { kLibraryTab = 0, kDatabaseTab = 1 };
    static constexpr int kMaxFiles = 300;

    explicit TREAD_DMK(QWidget* parent = nullptr);
    ~TREAD_DMK() override;

    // Shows the dialog for `target` (a name in the current task's CODE folder) and fills it from
    // the file chosen with 确定. 1 when the target was filled; 0 when cancelled or after the
    // message of a failure (the target then as it was).
    int Execute(std::string_view target);

    void ListSourceFiles();
    int CopySourceLibrary();
    int ExtractFromDatabase();

    void OKClick();
    void ExitClick();
    void LYRWChange();
    void BlockReadChanging(bool& allowChange);
    void BlockReadChange();

    const qv::TaskRecord& SourceTask() const { return source_; }
    const std::vector<std::string>& ListedFiles() const { return names_; }
    qv::TMyStringGrid& Grid() { return *XZDB; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    void SelectSource(int index);

    std::string target_;
    qv::CodeLibraryLayout layout_;
    std::vector<qv::TaskRecord> tasks_;
    qv::TaskRecord source_;
    int sourceIndex_ = 0;
    std::vector<std::string> names_;
    std::string chosen_;
    bool ok_ = false;

    QComboBox* LYRW;
    qv::TCEOTabControl* BlockRead;
    qv::TMyStringGrid* XZDB;
    QPushButton* OK;
    QPushButton* Exit;
};

}  // namespace orvenda
