/*
 * Runs a two-tab dialogue that makes upload files from the marked units and tables, or reads such
 * files back. ShowUploadFiles fills the lists and shows the form only when they could be read.
 * StartClick then checks the chosen place, asks for a yes and hands the marked rows and the
 * period's result name to the upload functions. The current tab decides the direction throughout:
 * wording, help page, disk handling and which function runs. CheckTarget leaves its result in
 * target_ and floppy_, which both runs read, so it has to come before them.
 */
#include "aggregation/tables/uploadform/TDBSB.h"

#include <array>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/tables/uploadform/UploadLists.h"
#include "aggregation/tables/uploadform/UploadPickFile.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/progress/TSTEP.h"
#include "core/taskmgr/TaskListGrids.h"
#include "exchange/floppy/PromptDisk.h"
#include "exchange/transferform/TransferTargets.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace {

constexpr int kUploadProduceHelp = 22210;
constexpr int kUploadInputHelp = 22220;
constexpr char kUploadEnter = 13;
constexpr char kUploadEscape = 27;
// Widths and titles pair up by index: 36 belongs to the first title and 212 to the second, so the
// two arrays change together.
constexpr std::array<int, 2> kUploadUnitWidths = {36, 212};
constexpr std::array<const char*, 2> kUploadUnitTitles = {"选择", "上报单位"};
constexpr std::array<int, 2> kUploadTableWidths = {36, 275};
constexpr std::array<const char*, 2> kUploadTableTitles = {"选择", "报表名称"};

}  // namespace

TDBSB::TDBSB(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("上报文件管理"));
    SetBorderStyle(ui::bsDialog);
    SetPosition(ui::poScreenCenter);
    SetKeyPreview(true);
    SetHelpContext(kUploadProduceHelp);
    SetClientSize(620, 440);

    Start = ui::AddToolButton(this, "Start", Gb("开始产生"), "", QRect(8, 4, 88, 30), this, &TDBSB::StartClick);
    LLFile = ui::AddToolButton(this, "LLFile", Gb("查看"), Gb("查看或删除报入报出路径下的文件"), QRect(100, 4, 88, 30), this,
                               &TDBSB::LLFileClick);
    Exit = ui::AddToolButton(this, "Exit", Gb("退出 "), "", QRect(192, 4, 88, 30), this, &TDBSB::ExitClick);

    SbCtrl = new TCEOTabControl(this);
    SbCtrl->setObjectName("SbCtrl");
    SbCtrl->setGeometry(4, 40, 612, 396);
    SbCtrl->AddTab(Gb("产生上报文件"));
    SbCtrl->AddTab(Gb("输入上报文件"));
    SbCtrl->UseTabMarks();
    SbCtrl->OnChanging = [this](bool& allow) { ui::Guarded([&] { SbCtrlChanging(allow); }); };
    SbCtrl->OnChange = [this] { ui::Guarded([this] { SbCtrlChange(); }); };

    const ui::TRect page = SbCtrl->DisplayRect();
    // This label and the controls below have the tab control itself as parent, not a page, so one
    // set serves both tabs. SetTabTexts rewords it when the tab changes.
    Label1 = new QLabel(SbCtrl);
    Label1->setObjectName("Label1");
    Label1->setGeometry(page.Left + 8, page.Top + 10, 48, 20);
    TO = new QComboBox(SbCtrl);
    TO->setObjectName("TO");
    TO->setGeometry(page.Left + 60, page.Top + 8, 200, 24);
    YFXZ = new QComboBox(SbCtrl);
    YFXZ->setObjectName("YFXZ");
    YFXZ->setGeometry(page.Left + 270, page.Top + 8, 180, 24);
    QObject::connect(YFXZ, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        // An index of -1, which Qt sends when nothing is chosen, or one past the end of results_
        // gives an empty name instead of reading outside the vector.
        resultName_ = i >= 0 && static_cast<std::size_t>(i) < results_.size() ? results_[static_cast<std::size_t>(i)] : "";
    });
    ProMark = new QCheckBox(SbCtrl);
    ProMark->setObjectName("ProMark");
    ProMark->setGeometry(page.Left + 460, page.Top + 10, 130, 20);

    // Both grids end 4 above the page's bottom. The unit grid covers 4 to 274 across; the table
    // grid starts at 278, and taking 282 from the page width (278 + 4) leaves the same margin of 4
    // on the right.
    const int top = page.Top + 40;
    const int height = page.Bottom - top - 4;
    XZDW = new TMyStringGrid(SbCtrl);
    XZDW->setObjectName("XZDW");
    XZDW->setGeometry(page.Left + 4, top, 270, height);
    XZBB = new TMyStringGrid(SbCtrl);
    XZBB->setObjectName("XZBB");
    XZBB->setGeometry(page.Left + 278, top, page.Right - page.Left - 282, height);

    // Enter and double click mean the same here: on the input tab they start the run, on the
    // produce tab they only move on to the table list, whose own Enter or double click starts it.
    XZDW->OnDblClick = [this] { ui::Guarded([this] { SbCtrl->TabIndex() == kInputTab ? StartClick() : XZBB->setFocus(); }); };
    XZDW->OnKeyPress = [this](char& key) {
        if (key != kUploadEnter) return;
        key = 0;
        ui::Guarded([this] { SbCtrl->TabIndex() == kInputTab ? StartClick() : XZBB->setFocus(); });
    };
    XZBB->OnDblClick = [this] { ui::Guarded([this] { StartClick(); }); };
    XZBB->OnKeyPress = [this](char& key) {
        if (key != kUploadEnter) return;
        key = 0;
        ui::Guarded([this] { StartClick(); });
    };
}

// The controls made with new have this form or SbCtrl as their Qt parent, which deletes them.
TDBSB::~TDBSB() = default;

void TDBSB::FormCreate() {
    orvenda::SetUpListGrid(*XZDW, {kUploadUnitWidths, kUploadUnitTitles, {1}, 1, true});
    orvenda::SetUpListGrid(*XZBB, {kUploadTableWidths, kUploadTableTitles, {1}, 1, true});
    // The tab is set first because SetTabTexts takes its wording from the current index.
    SbCtrl->SetTabIndex(kProduceTab);
    SetTabTexts();
}

void TDBSB::ShowUploadFiles() {
    EnsureCreated();
    if (!FillTargetList() || !FillTableList() || !FillUnitList()) return;
    resultName_.clear();
    // Results that did not list (said) are not offered as none.
    std::optional<std::vector<std::string>> results = FillPeriodEntries(*YFXZ);
    // Only a failed read ends here. A list that was read but is empty still goes on to show the
    // form.
    if (!results) return;
    results_ = std::move(*results);
    ShowModal();
}

void TDBSB::FormShow() {
    unitRow_ = 1;
    unitTop_ = 1;
    // Image 1 marks the tab in front and 0 the other. Both are set here because the change
    // handlers touch only the tab being left and the one being entered.
    SbCtrl->SetImage(kProduceTab, SbCtrl->TabIndex() == kProduceTab ? 1 : 0);
    SbCtrl->SetImage(kInputTab, SbCtrl->TabIndex() == kInputTab ? 1 : 0);
    XZDW->setFocus();
}

// Having no places at all is not a failure: the box stays empty with index -1, true is returned,
// and StartClick is what turns the user away.
bool TDBSB::FillTargetList() {
    TO->clear();
    const std::optional<std::vector<std::string>> targets = ::orvenda::TransferTargets(true);
    if (!targets) return false;  // said: the in/out folder list did not read
    for (const std::string& target : *targets) TO->addItem(ui::ToQString(target));
    TO->setCurrentIndex(TO->count() > 0 ? 0 : -1);
    return true;
}

bool TDBSB::FillTableList() { return FillUploadTables(*XZBB, tables_); }

bool TDBSB::FillUnitList() { return FillUploadUnits(*XZDW, units_); }

void TDBSB::SetTabTexts() {
    const bool produce = SbCtrl->TabIndex() == kProduceTab;
    Label1->setText(ui::ToQString(Gb(produce ? "产生到" : "来源于")));
    ProMark->setText(ui::ToQString(Gb(produce ? "删除软盘文件" : "覆盖原有数据")));
    // The box has a different meaning on each tab. For producing it can be unticked; for input it
    // is ticked and locked. Each tab change ticks it again, so an earlier untick does not last.
    ProMark->setChecked(true);
    ProMark->setEnabled(produce);
    Start->setText(ui::ToQString(Gb(produce ? "开始产生" : "开始报入")));
    SetHelpContext(produce ? kUploadProduceHelp : kUploadInputHelp);
}

// Runs while TabIndex still gives the tab being left, so that one loses its mark. The unit list's
// position is kept for SbCtrlChange to put back.
void TDBSB::SbCtrlChanging(bool& allowChange) {
    allowChange = true;
    unitRow_ = XZDW->Row();
    unitTop_ = XZDW->TopRow();
    SbCtrl->SetImage(SbCtrl->TabIndex(), 0);
}

void TDBSB::SbCtrlChange() {
    SbCtrl->SetImage(SbCtrl->TabIndex(), 1);
    XZDW->ClearMark();
    XZBB->ClearMark();
    SetTabTexts();
    TO->setCurrentIndex(TO->count() > 0 ? 0 : -1);
    // The kept rows are used only if they are still data rows of the grid. The top row comes
    // second, so that it has the last word over any scrolling done by SetRow.
    if (unitRow_ >= XZDW->FixedRows() && unitRow_ < XZDW->RowCount()) XZDW->SetRow(unitRow_);
    if (unitTop_ >= XZDW->FixedRows() && unitTop_ < XZDW->RowCount()) XZDW->SetTopRow(unitTop_);
}

bool TDBSB::CheckTarget() {
    const int kind = ::orvenda::CheckTransferTarget(ui::FromQString(TO->currentText()), 2, target_);
    // Set on a refusal too, so the floppy flag never stays on from an earlier place.
    floppy_ = kind == ::orvenda::kTargetFloppySet ? 1 : 0;
    return kind != ::orvenda::kTargetRefused;
}

std::int64_t TDBSB::CheckFloppy(int drive) {
    DiskPrompt prompt;
    prompt.Set = {drive, ""};
    prompt.Unload = SbCtrl->TabIndex() == kProduceTab;
    // ProMark is ticked on the input tab as well, so the test of Unload is needed: without it,
    // input would ask for a wipe of the disk it is about to read.
    prompt.Wipe = prompt.Unload && ProMark->isChecked();
    prompt.Question = Gb("请将1号盘插入驱动器");
    prompt.ControlFile = false;
    prompt.Say = [](int kind, const std::string& text) { return ShowPrompt(kPromptPlain, kind, "%s", text.c_str()); };
    return PromptDisk(prompt, 1);
}

// A refused place returns with the marks untouched, so another place can be tried. A missing
// place, a No and a finished run all clear the table marks; the unit marks stay. After a No,
// lastOutcome_ still tells of the run before.
void TDBSB::StartClick() {
    if (TO->count() == 0) {
        // No drive A: or B: and no in/out folder: nothing to produce to or read from.
        ShowPrompt(kPromptPlain, kMessageError, "%s", ::orvenda::NoTransferTargetText(true).c_str());
        XZBB->ClearMark();
        return;
    }
    if (!CheckTarget()) return;
    const bool produce = SbCtrl->TabIndex() == kProduceTab;
    if (ShowPrompt(kPromptPlain, kMessageYesNo, "%s", Gb(produce ? "确实要产生上报文件吗" : "确实要输入上报文件吗").c_str()) ==
        kAnswerYes) {
        lastOutcome_ = produce ? ProduceUploadFiles() : InputUploadFiles();
    }
    XZBB->ClearMark();
}

std::vector<UploadUnit> TDBSB::MarkedUnits() const { return MarkedItems(*XZDW, units_); }

std::vector<int> TDBSB::MarkedTables() const { return MarkedItems(*XZBB, tables_); }

UploadOutcome TDBSB::ProduceUploadFiles() {
    const std::vector<UploadUnit> units = MarkedUnits();
    const std::vector<int> tables = MarkedTables();
    const bool floppy = FloppyMode();
    auto progress = ui::NewForm<TSTEP>();
    progress->SetCaption(Gb("产生上报文件"));
    const UploadOutcome outcome =
        ::qv::ProduceUploadFiles(units, tables, resultName_, floppy ? "A:\\" : target_,
                                 [this, floppy] { return !floppy || CheckFloppy(1) >= 0; }, *progress);
    progress->Close();
    return outcome;
}

UploadOutcome TDBSB::InputUploadFiles() {
    const std::vector<UploadUnit> units = MarkedUnits();
    const std::vector<int> tables = MarkedTables();
    // Tested before the floppy dialogue, so nobody is asked for a disk when there is nothing to
    // read.
    if (units.empty() || tables.empty()) return UploadOutcome::Nothing;
    std::string source = target_;
    if (FloppyMode()) {
        if (CheckFloppy(1) < 0) return UploadOutcome::Stopped;
        source = "A:\\";
    }
    auto progress = ui::NewForm<TSTEP>();
    progress->SetCaption(Gb("数据上报"));
    // The count passed is that of all listed units, not of the marked ones: with 2 marked out of
    // 30 it is 30.
    const UploadInput input = ReadUploadSet(source, units, tables, resultName_, static_cast<int>(units_.size()), *progress);
    progress->Close();
    return input.Outcome;
}

// Takes the place as it stands in the box without CheckTarget, so target_ and floppy_ keep what
// the last start put there.
void TDBSB::LLFileClick() { ShowUploadFolder(ui::FromQString(TO->currentText())); }

void TDBSB::ExitClick() { Close(); }

void TDBSB::FormKeyPress(char& key) {
    if (key == kUploadEscape) {
        key = 0;
        ExitClick();
    }
}

QV_REGISTER_FORM(TDBSB)

}  // namespace qv::sumbrant
