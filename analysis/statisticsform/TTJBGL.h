#pragma once
// "统计报表管理": the statistics results of the current task. Five tabs over one list: 产生 lists
// the period's databases and produces a result from the marked ones, 编辑 opens the result of the
// current row in the statistics table editor, 合并 sums the marked results into a new one, 打印
// prints chosen tables of the result of the current row, and 传递 writes it into one unit of a
// database. Only 产生 is open until a result exists.

#include <string>
#include <vector>

#include "controls/lists/ListFormControls.h"
#include "controls/lists/MarkPanel.h"
#include "platform/ui/TForm.h"

namespace qv {
class Progress;
}  // namespace qv

namespace orvenda {

class TTJBGL : public qv::ui::TForm {
public:
    enum Tab : int { kProduceTab = 0, kEditTab, kMergeTab, kPrintTab, kTransferTab, kTabCount };

    explicit TTJBGL(QWidget* parent = nullptr);
    ~TTJBGL() override;

    // Mode 60 lists the results (JSTJ\*.TJB), mode 0 the period's databases; with `refill` the
    // grid shows them (marking several or one), else they are only counted. The number of files.
    int ListStatisticsFiles(int mode, bool multiSelect, bool refill);
    void MergeStatisticsResults(const std::vector<std::string>& results);
    void PrintStatisticsResult(const std::string& result);

    int CurrentTab() const;
    qv::TMyStringGrid& List() { return *XZDB; }
    const std::vector<std::string>& ListedFiles() const { return files_; }
    // The production's progress (a window of its own when none is given).
    void SetProgress(qv::Progress* progress) { progress_ = progress; }

    void TjTabChanging(bool& allowChange);
    void TjTabChange();
    void OKClick();
    void ExitClick();
    void XZDBDblClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    void ShowTab(int tab);
    std::vector<std::string> MarkedFiles() const;
    std::string CurrentFile() const;

    std::vector<std::string> files_;
    int savedRow_ = 1;
    int savedTop_ = 1;
    qv::Progress* progress_ = nullptr;

    qv::TCEOTabControl* TjTab;
    qv::TMyStringGrid* XZDB;
    QPushButton* OK;
    QPushButton* Exit;
    qv::MarkPanel marks_;
};

// Fills the main window's entry for 数据统计 with this form.
void RegisterStatisticsManager();

}  // namespace orvenda
