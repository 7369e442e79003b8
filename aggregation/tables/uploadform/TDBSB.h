#pragma once
// "上报文件管理": on its first tab the marked running units' tables made into upload files and
// copied to a floppy in A: or a folder; on its second tab such files read back into the units'
// data. 查看 lists the chosen place's files with the file viewer. The work is done by
// aggregation/tables/upload.

#include <string>
#include <vector>

#include "aggregation/tables/upload/UploadSet.h"
#include "controls/lists/ListFormControls.h"
#include "platform/ui/TForm.h"

namespace qv::sumbrant {

class TDBSB : public ui::TForm {
public:
    enum Tab : int { kProduceTab = 0, kInputTab = 1 };

    explicit TDBSB(QWidget* parent = nullptr);
    ~TDBSB() override;

    TCEOTabControl* SbCtrl;
    QLabel* Label1;
    QComboBox* TO;
    QComboBox* YFXZ;
    QCheckBox* ProMark;
    TMyStringGrid* XZDW;
    TMyStringGrid* XZBB;
    QToolButton* Start;
    QToolButton* LLFile;
    QToolButton* Exit;

    // Fills the places, the tables, the units and the periods and shows the form modally; not
    // shown after the in/out folder list, the tables or the units did not read (said).
    void ShowUploadFiles();

    // False when the in/out folder list did not read (said, naming it): the form is not shown.
    bool FillTargetList();
    bool FillTableList();
    bool FillUnitList();

    void SbCtrlChanging(bool& allowChange);
    void SbCtrlChange();
    void StartClick();
    void LLFileClick();
    void ExitClick();

    // The chosen place checked (CheckTargetPath, mode 2): false after its message. A: makes the
    // floppy mode.
    bool CheckTarget();
    // The floppy dialogue for drive `drive`: its free bytes, -1 when the person gave up.
    std::int64_t CheckFloppy(int drive);

    UploadOutcome ProduceUploadFiles();
    UploadOutcome InputUploadFiles();
    // How the last 开始产生 or 开始报入 ended (Nothing before the first).
    UploadOutcome LastOutcome() const { return lastOutcome_; }

    const std::string& ResultName() const { return resultName_; }
    const std::string& CheckedTarget() const { return target_; }
    bool FloppyMode() const { return floppy_ == 1; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    std::vector<UploadUnit> MarkedUnits() const;
    std::vector<int> MarkedTables() const;
    void SetTabTexts();

    std::vector<UploadUnit> units_;
    std::vector<int> tables_;                 // by table row - 1: the table number
    std::vector<std::string> results_;        // by period entry: the result name
    std::string resultName_;
    std::string target_;
    int floppy_ = 0;
    UploadOutcome lastOutcome_ = UploadOutcome::Nothing;
    int unitRow_ = 1;
    int unitTop_ = 1;
};

}  // namespace qv::sumbrant
