#pragma once
// The form "装入新任务": a per-unit task installed from a parameter set on A: or a parameter
// package in a folder, onto a fixed disk from C: to F:, in the drive's root or under the
// install root. The work is done by exchange/transfer. The aggregation program's install is this
// form over its task family (TaskFamily: "QH3PARA" sets, ".HPR" packages, CONFIG.QVH).

#include <string>
#include <vector>

#include "exchange/transfer/ParameterTransfer.h"
#include "exchange/transferform/TransferTabsForm.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {
class RadioGroup;
}  // namespace qv

namespace orvenda {

class TXRWZR : public TransferDialog {
public:
    explicit TXRWZR(QWidget* parent = nullptr);
    ~TXRWZR() override;

    // Reads the sources (TransferTargets) and shows the form; 0, the form not shown, when the
    // in/out folder list did not read (said, naming it).
    int PrepareAndShow();

    // The source checked in `mode` (0 a change, 1 on OK): 0 refused, 1 drive A:, 2 a folder.
    int CheckSource(int mode);
    int ListPackages();
    int InstallFromFloppies();
    int InstallFromPackage();

    void FromChange();
    void OKClick();

    // 1 after a task was installed.
    int Result() const { return result_; }

protected:
    // The install of list `which` (kUnitTaskList, kAggTaskList) with its help topic.
    TXRWZR(QWidget* parent, int which, int helpContext);

    void FormCreate() override;
    void FormShow() override;

private:
    // The drive of the chosen TO entry; 0 when none can be chosen.
    char TargetDrive() const;

    int taskList_;
    std::vector<std::string> sources_;
    std::string checked_;
    std::string drives_;
    std::vector<qv::ParameterPackage> packages_;
    int result_ = 0;

    QLabel* Label1;
    QComboBox* From;
    QLabel* Label2;
    qv::RadioGroup* TO;
    qv::RadioGroup* ML;
    qv::TMyStringGrid* XZBB;
    QPushButton* OK;
    QPushButton* Exit;
};

}  // namespace orvenda
