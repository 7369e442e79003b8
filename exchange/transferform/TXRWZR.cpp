/*
 * Installs a task from a floppy set, or from one package picked in a folder, onto a chosen fixed
 * disk. PrepareAndShow reads the sources before the form is shown, FormShow fills the boxes from
 * them, and FromChange decides whether the package grid is needed. OKClick checks the source again
 * and takes the floppy or the package route. The methods share checked_, the path last checked,
 * and packages_, whose order matches the grid's rows so that a row number finds its package.
 */
#include "exchange/transferform/TXRWZR.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "core/messages/CodedMessage.h"
#include "core/sources/RadioGroup.h"
#include "core/text/FormatText.h"
#include "exchange/transfer/TaskInstall.h"
#include "exchange/transferform/TransferTargets.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

// The public form installs from the per-unit list; a derived form passes another list and help
// topic to the constructor below.
TXRWZR::TXRWZR(QWidget* parent) : TXRWZR(parent, qv::kUnitTaskList, 14100) {}

TXRWZR::TXRWZR(QWidget* parent, int which, int helpContext) : TransferDialog(parent), taskList_(which) {
    SetCaption(Gb("装入新任务"));
    SetClientSize(440, 420);
    SetHelpContext(helpContext);

    auto* heading = new QLabel(ToQString(Gb("装入新任务")), this);
    heading->setObjectName("Heading");
    heading->setGeometry(12, 8, 200, 22);
    auto* subheading = new QLabel(ToQString(Gb("--从软盘装入")), this);
    subheading->setObjectName("SubHeading");
    subheading->setGeometry(212, 8, 200, 22);
    Label1 = new QLabel(ToQString(Gb("来源于")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(12, 40, 60, 20);
    From = new QComboBox(this);
    From->setObjectName("From");
    From->setGeometry(76, 38, 220, 24);
    connect(From, &QComboBox::activated, this, [this] { qv::ui::Guarded([this] { FromChange(); }); });
    Label2 = new QLabel(ToQString(Gb("装入到：")), this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(12, 72, 80, 20);
    TO = new qv::RadioGroup(this, "TO", "");
    TO->setGeometry(12, 92, 200, 110);
    ML = new qv::RadioGroup(this, "ML", "");
    ML->setGeometry(224, 92, 200, 110);
    ML->SetItems({Gb("装入到根目录"), Gb("装入到子目录")});

    XZBB = AddGrid(this, "XZBB", QRect(12, 210, 416, 160), {40, 360});
    XZBB->setVisible(false);

    OK = qv::ui::AddButton(this, "OK", Gb("确定"), QRect(230, 380, 90, 30), this, &TXRWZR::OKClick);
    Exit = qv::ui::AddButton(this, "Exit", Gb("退出"), QRect(330, 380, 90, 30), [this] { ExitClick(); });
}

TXRWZR::~TXRWZR() = default;

void TXRWZR::FormCreate() { ScaleGrid(*XZBB, {"选择", "任务名称--报入报出路径"}); }

// Returns 1 once the form was shown, whether or not a task was installed; Result() tells that.
int TXRWZR::PrepareAndShow() {
    const std::optional<std::vector<std::string>> sources = TransferTargets(true);
    if (!sources) return 0;
    sources_ = *sources;
    ShowModal();
    return 1;
}

// Sets every choice first and calls FromChange last, because that reads the current source.
// Setting the box from code does not emit activated, so without this call the grid would not
// follow the first source.
void TXRWZR::FormShow() {
    result_ = 0;
    {
        const QSignalBlocker quiet(From);
        From->clear();
        for (const std::string& source : sources_) From->addItem(ToQString(source));
        From->setCurrentIndex(From->count() > 0 ? 0 : -1);
    }
    // TO's entries must keep the order of drives_, since TargetDrive finds the letter by the
    // entry's index.
    drives_ = qv::InstallDrives();
    std::vector<std::string> entries;
    for (const char drive : drives_) entries.push_back(qv::FormatText(Gb("装入到硬盘(%c)").c_str(), drive));
    TO->SetItems(entries);
    TO->SetItemIndex(entries.empty() ? -1 : 0);
    ML->SetItemIndex(1);
    FromChange();
}

// With drives_ "CD", TO index 1 gives 'D'. With no fixed disk the index is -1 and the result 0, on
// which OKClick stops.
char TXRWZR::TargetDrive() const {
    const int index = TO->ItemIndex();
    return index >= 0 && static_cast<std::size_t>(index) < drives_.size() ? drives_[static_cast<std::size_t>(index)] : 0;
}

int TXRWZR::CheckSource(int mode) {
    return CheckTransferTarget(qv::ui::FromQString(From->currentText()), mode, checked_);
}

// Lists the folder in checked_, so CheckSource must have run. Package i stands in row i + 1, below
// the captions. At most 300 are shown: 350 packages fill rows 1 to 300, while the return value is
// still 350.
int TXRWZR::ListPackages() {
    packages_ = qv::ListParameterPackages(checked_, qv::ParameterCarriersOf(taskList_));
    XZBB->SetAvRow(static_cast<int>(std::min<std::size_t>(packages_.size(), 300)));
    if (packages_.empty()) XZBB->SetRowCount(2);
    // Row 1 is blanked first, so that an empty folder does not show a name left from the one
    // before.
    for (int c = 0; c < XZBB->ColCount(); ++c) XZBB->SetCells(c, 1, "");
    for (std::size_t i = 0; i < packages_.size() && i < 300; ++i) {
        XZBB->SetCells(1, static_cast<int>(i) + 1, " " + packages_[i].Task.Name);
    }
    XZBB->GridINI(1);
    return static_cast<int>(packages_.size());
}

void TXRWZR::FromChange() {
    if (!From->currentText().isEmpty() && CheckSource(0) == kTargetFolder) {
        XZBB->setVisible(true);
        XZBB->setEnabled(true);
        XZBB->MultiSelect = false;
        ListPackages();
        XZBB->setFocus();
    } else {
        XZBB->MultiSelect = true;
        // With packages_ empty InstallFromPackage returns 0, whatever row the hidden grid stands
        // on.
        packages_.clear();
        XZBB->SetAvRow(0);
        XZBB->setVisible(false);
        XZBB->setEnabled(false);
        OK->setFocus();
    }
}

int TXRWZR::InstallFromFloppies() {
    return qv::InstallFromFloppies(1, TargetDrive(), static_cast<std::int16_t>(ML->ItemIndex()), RunProgress(), taskList_);
}

int TXRWZR::InstallFromPackage() {
    // The caption row is taken off, so row 1 gives index 0. The range check also covers the blank
    // row of an empty folder.
    const int i = XZBB->Row() - XZBB->FixedRows();
    if (i < 0 || static_cast<std::size_t>(i) >= packages_.size()) return 0;
    return qv::InstallFromPackage(checked_, packages_[static_cast<std::size_t>(i)].Name, TargetDrive(),
                                  static_cast<std::int16_t>(ML->ItemIndex()), taskList_);
}

void TXRWZR::OKClick() {
    // Without a fixed disk from C: to F: there is nowhere to install.
    if (TargetDrive() == 0) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("硬盘不存在").c_str());
        return;
    }
    if (From->count() == 0 && From->currentText().trimmed().isEmpty()) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", NoTransferTargetText(true).c_str());
        return;
    }
    // FromChange ran only the check for a change of choice; this is the one before a load. A
    // refusal leaves installed at 0 and the form open.
    const int kind = CheckSource(1);
    int installed = 0;
    if (kind == kTargetFloppySet) {
        installed = InstallFromFloppies();
    } else if (kind == kTargetFolder) {
        installed = InstallFromPackage();
    }
    if (installed == 1) {
        result_ = 1;
        SetModalResult(qv::ui::mrOk);
    }
}

QV_REGISTER_FORM(TXRWZR)

}  // namespace orvenda
