#pragma once
// The form "设置当前代码与来源代码的对应关系" (取基础代码库): for each code field of the current
// task the user names the field of the source task that fills it ("k" aligned on the right,
// "k-" cut on the right, 0 or nothing left empty), then 确定 converts one library of the source
// task, chosen in the file picker, into a library of the current task's structure. One form can
// convert several libraries. The conversion itself is codelib/BaseCodeMapping.

#include <string>
#include <vector>

#include "codelib/CodeLibraryLayout.h"
#include "controls/lists/ListGridsFwd.h"
#include "core/context/TaskRecord.h"
#include "core/progress/ProgressForm.h"

class QLabel;
class QPushButton;

namespace orvenda {

class TDM_DYGX : public qv::ProgressForm {
public:
    explicit TDM_DYGX(QWidget* parent = nullptr);
    ~TDM_DYGX() override;

    // Shows the form modally for the source task; 1.
    int Execute(const qv::TaskRecord& source);

    void OKClick();
    void ExitClick();
    void SXDYClick();
    void LY_DMJGClick();

    // The mapping texts of the current fields as they stand in the grid.
    std::vector<std::string> MappingTexts() const;

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;
    void FormKeyDown(qv::ui::Word& key, qv::ui::TShiftState shift) override;

private:
    void FillGrids();
    void FocusMappings();

    qv::TaskRecord source_;
    qv::CodeLibraryLayout current_;
    qv::CodeLibraryLayout sourceLayout_;

    QLabel* HintPanel;
    QLabel* Label1;  // 当前任务代码结构
    QLabel* Label2;  // 来源任务代码结构
    qv::TKvlAutoStringGrid* DQ_DMJG;
    qv::TKvlStringGrid* LY_DMJG;
    QPushButton* SXDY;
    QPushButton* OK;
    QPushButton* Exit;
};

}  // namespace orvenda
