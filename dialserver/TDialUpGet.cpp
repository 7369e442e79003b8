/*
 * Runs the window of a server that waits on a modem line for calls and shows the progress of the
 * files received. FormShow fills the folder and modem lists, StartListening opens the line, and
 * the TTapiDial callbacks then drive the status text. listening_ says that calls are wanted, even
 * while a closed line is being reopened; connected_ says that a caller is on. Tim restarts the
 * line when a call rings without connecting, and ReopenTim retries a line that closed. Closing the
 * window stores the settings first and stops the line only if that allows the close.
 */
#include "dialserver/TDialUpGet.h"

#include <optional>
#include <utility>
#include <vector>

#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>

#include "controls/tray/TTrayComp.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/sources/RadioGroup.h"
#include "core/pickers/TPICKFILE.h"
#include "dialserver/received/ReceiveFolders.h"
#include "exchange/modemline/TTapiDial.h"
#include "platform/comm/ModemList.h"
#include "platform/files/DriveTable.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TFont.h"

namespace qv::dialbrant {

using namespace ui;
using exchange::TTapiDial;

TDialUpGet* DialUpGet = nullptr;

namespace {

constexpr int kAnswerRings = 5;

// "C:\QV3\..." on the program's drive.
std::string OnProgramDrive(std::string path) {
    // Only the drive letter is replaced: with the program on D, "C:\QV3\" becomes "D:\QV3\". An
    // empty path stays empty.
    if (!path.empty()) path[0] = files::DriveTable::Instance().ProgramDrive();
    return path;
}

QLabel* AddCaption(QWidget* parent, const char* name, const char* utf8Text, const QRect& where) {
    auto* label = new QLabel(ToQString(Gb(utf8Text)), parent);
    label->setObjectName(name);
    label->setGeometry(where);
    return label;
}

void AddDivider(QWidget* parent, const char* name, int top) {
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setGeometry(8, top, 384, 4);
}

// Two items side by side in a framed group.
RadioGroup* AddTwoColumnGroup(QWidget* parent, const char* name, const char* first, const char* second, const QRect& where) {
    auto* group = new RadioGroup(parent, name, "");
    group->setGeometry(where);
    group->SetItems({Gb(first), Gb(second)});
    // For the groups here, 376 wide, half is 178: the buttons start at 10 and 188 and are 174 wide
    // each.
    const int half = (where.width() - 20) / 2;
    for (int i = 0; i < 2; ++i) {
        // The buttons are looked up by object name, the group's name plus the index, such as
        // JSMark0 and JSMark1. One that is not found keeps the place the group gave it.
        auto* button = group->findChild<QRadioButton*>(QString::fromLatin1(name) + QString::number(i));
        if (button != nullptr) button->setGeometry(10 + i * half, 10, half - 4, 22);
    }
    group->SetItemIndex(0);
    return group;
}

}  // namespace

// Builds the controls, the line object, the timers and the tray icon, but opens no line. A caller
// may pass its own trayShell; null means the system's.
TDialUpGet::TDialUpGet(QWidget* parent, std::unique_ptr<TrayShell> trayShell) : TForm(parent) {
    SetCaption(Gb("拨号传输服务器"));
    SetBorderStyle(bsSingle);
    SetPosition(poScreenCenter);
    // The form must see keys before the focused control does, or FormKeyPress would miss Escape
    // while a list or button has the focus.
    SetKeyPreview(true);
    SetFont(MakeFont("宋体", -12, 0));
    SetClientSize(400, 330);

    auto* icon = new QLabel(this);
    icon->setObjectName("Image1");
    icon->setGeometry(12, 8, 32, 32);
    icon->setPixmap(windowIcon().pixmap(32, 32));
    QLabel* title = AddCaption(this, "Label1", "岚冈泰拨号传输服务器", QRect(52, 10, 300, 26));
    title->setFont(MakeFont("宋体", -16, fsBold).ToQFont());
    title->setStyleSheet("color: red");
    AddDivider(this, "Bevel1", 44);

    AddCaption(this, "Label2", "接收路径", QRect(16, 58, 64, 22));
    DataPath = new QComboBox(this);
    DataPath->setObjectName("DataPath");
    DataPath->setEditable(false);
    DataPath->setGeometry(84, 56, 272, 24);
    LLFile = AddToolButton(this, "LLFile", Gb("查看"), Gb("查看或删除报入报出路径下的文件"), QRect(360, 55, 32, 26), this,
                           &TDialUpGet::LLFileClick);

    AddCaption(this, "Label3", "接收设备", QRect(16, 90, 64, 22));
    Device = new QComboBox(this);
    Device->setObjectName("Device");
    Device->setEditable(false);
    Device->setGeometry(84, 88, 308, 24);

    JSMark = AddTwoColumnGroup(this, "JSMark", "不允许电话拨入", "允许电话拨入", QRect(16, 120, 376, 40));
    AnswerMode = AddTwoColumnGroup(this, "AnswerMode", "自动应答", "人工应答", QRect(16, 164, 376, 40));

    AddCaption(this, "Label4", "连接状态", QRect(16, 214, 64, 22));
    LineTmp = new QLabel(this);
    LineTmp->setObjectName("LineTmp");
    LineTmp->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LineTmp->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LineTmp->setGeometry(84, 212, 248, 24);
    JD = new QLabel(this);
    JD->setObjectName("JD");
    JD->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    JD->setAlignment(Qt::AlignCenter);
    JD->setFont(MakeFont("宋体", -12, fsBold).ToQFont());
    JD->setGeometry(336, 212, 56, 24);
    AddDivider(this, "Bevel2", 244);

    NoLink = AddButton(this, "NoLink", Gb("应答"), QRect(16, 254, 84, 28), this, &TDialUpGet::NoLinkClick);
    OK = AddButton(this, "OK", Gb("确定"), QRect(112, 254, 84, 28), this, &TDialUpGet::OKClick);
    OK->setDefault(true);
    OK->setAutoDefault(true);
    Exit = AddButton(this, "Exit", Gb("取消"), QRect(208, 254, 84, 28), this, &TDialUpGet::ExitClick);
    Link = AddButton(this, "Link", Gb("应用"), QRect(304, 254, 84, 28), this, &TDialUpGet::LinkClick);
    AddDivider(this, "Bevel3", 290);

    QLabel* version = AddCaption(this, "Version", "版本 1.0", QRect(16, 298, 150, 22));
    QLabel* maker = AddCaption(this, "Maker", "数据报送接收端", QRect(200, 298, 192, 22));
    for (QLabel* label : {version, maker}) {
        label->setFont(MakeFont("宋体", -12, fsBold).ToQFont());
        label->setStyleSheet("color: blue");
    }

    connect(DataPath, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { DataPathChange(); }); });
    connect(Device, &QComboBox::currentIndexChanged, this, [this] { Guarded([this] { DataPathChange(); }); });

    TDial = new TTapiDial(this);
    // Only a starting value: StartListening sets it from the AnswerMode group before each opening.
    TDial->AutoAnswer = false;
    TDial->ReadMark = true;
    TDial->SetRingNum(kAnswerRings);
    TDial->OnCalling = [this](TTapiDial* s, const std::string& v) { TDialCalling(s, v); };
    TDial->OnConnected = [this](TTapiDial* s, const std::string& v) { TDialConnected(s, v); };
    TDial->OnDisconnect = [this](TTapiDial* s, const std::string& v) { TDialDisconnect(s, v); };
    // An unexpected close takes the same path as a hang-up, since TDialDisconnect checks through
    // LineStillOpen whether the line has to be reopened.
    TDial->OnUnexpectedClose = [this](TTapiDial* s, const std::string& v) { TDialDisconnect(s, v); };
    TDial->OnBusy = [this](TTapiDial* s, const std::string& v) { TDialBusy(s, v); };
    TDial->OnStartComm = [this](TTapiDial* s, const std::string& v) { TDialStartComm(s, v); };
    TDial->OnTotalByteNum = [this](TTapiDial* s, const std::string& name, std::int32_t n) { TDialTotalByteNum(s, name, n); };
    TDial->OnSendByteNum = [this](TTapiDial* s, std::int32_t n) { TDialSendByteNum(s, n); };
    TDial->OnStopComm = [this](TTapiDial* s, bool ok) { TDialStopComm(s, ok); };

    // The watchdog is started by TDialCalling and stopped when the call connects, ends or is
    // reported busy.
    Tim = new QTimer(this);
    Tim->setObjectName("Tim");
    Tim->setInterval(kAnswerWatchdogMs);
    connect(Tim, &QTimer::timeout, this, [this] { Guarded([this] { TimTimer(); }); });
    ReopenTim = new QTimer(this);
    ReopenTim->setObjectName("ReopenTim");
    ReopenTim->setInterval(kLineReopenMs);
    connect(ReopenTim, &QTimer::timeout, this, [this] { Guarded([this] { ReopenTimTimer(); }); });

    TrayIcon = new TTrayComp(*this, trayShell ? std::move(trayShell) : MakeSystemTrayShell());
    TrayIcon->SetHint(Gb("岚冈泰拨号传输服务器"));
    TrayIcon->SetIcon(windowIcon());
    TrayIcon->RestoreOn = arLeftDblClick;
    TrayIcon->PopupMenuOn = arNone;
}

// The timers stop and the callbacks are emptied before the line is deleted, so nothing that
// happens while it closes can call into a window being destroyed.
TDialUpGet::~TDialUpGet() {
    Tim->stop();
    ReopenTim->stop();
    // The line goes before the window's controls that its events write to.
    TDial->OnCalling = nullptr;
    TDial->OnConnected = nullptr;
    TDial->OnDisconnect = nullptr;
    TDial->OnUnexpectedClose = nullptr;
    TDial->OnBusy = nullptr;
    TDial->OnStartComm = nullptr;
    TDial->OnTotalByteNum = nullptr;
    TDial->OnSendByteNum = nullptr;
    TDial->OnStopComm = nullptr;
    // Deleted here rather than left to the parent's clean-up of its children, which would run only
    // after this class's own members are gone.
    delete TDial;
    TDial = nullptr;
}

// Sets the paths and the idle state, the same one StopListening returns to: answer mode free to
// change, manual answering off.
void TDialUpGet::FormCreate() {
    installRoot_ = OnProgramDrive("C:\\QV3\\");
    tempFolder_ = OnProgramDrive("C:\\QV3\\TEMP\\");
    // The in/out folder list is read from the context's install root.
    Context().InstallRoot = installRoot_;
    Context().TempFolder = tempFolder_;
    listening_ = false;
    connected_ = false;
    progress_.Stop();
    NoLink->setEnabled(false);
    AnswerMode->setEnabled(true);
    JD->clear();
}

void TDialUpGet::SetStatus(const std::string& gbText) { LineTmp->setText(ToQString(gbText)); }

void TDialUpGet::FormShow() {
    // Clearing and filling the boxes would fire currentIndexChanged, and DataPathChange would hand
    // the line passing values such as an empty folder. The signals stay blocked until the method
    // returns, so the folder is passed by hand below.
    const QSignalBlocker quietPaths(DataPath);
    const QSignalBlocker quietDevices(Device);
    DataPath->clear();
    std::string fault;
    const std::vector<std::string> folders = dialserver::ReceiveFolders(tempFolder_, fault);
    for (const std::string& folder : folders) DataPath->addItem(ToQString(folder));
    DataPath->setCurrentIndex(0);
    // front() relies on ReceiveFolders giving at least one folder, also when it reports a fault.
    TDial->SetFilePath(folders.front());
    // Calls then land in TEMP: said, so that nobody looks for them in the folders of the list.
    if (!fault.empty()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s\n%s%s", fault.c_str(), Gb("收到的文件放在").c_str(),
                         folders.front().c_str());
    }

    Device->clear();
    // A modem list that did not read is no machine without modems: said, and the saved modem stays.
    const std::optional<std::vector<std::string>> modems = comm::ListModems();
    if (!modems) ShowFileReadFault(comm::ModemListPath().string());
    for (const std::string& name : modems.value_or(std::vector<std::string>{})) Device->addItem(ToQString(name));
    // The first modem is the fallback; the loop below moves the selection only if the saved name
    // is in the list.
    if (Device->count() > 0) Device->setCurrentIndex(0);
    // Names are compared in upper case, so a saved name that differs only in case still matches.
    // The first match wins.
    const std::string wanted = text::UpperCase(ReadSettings());
    for (int i = 0; i < Device->count(); ++i) {
        if (text::UpperCase(FromQString(Device->itemText(i))) == wanted) {
            Device->setCurrentIndex(i);
            break;
        }
    }
}

// Reads the stored settings and returns the saved modem's name. Clearing notStoredSaid_ gives each
// showing of the window its own first warning in SaveSettings.
std::string TDialUpGet::ReadSettings() {
    notStoredSaid_ = false;
    const std::string fault = settings_.Read(installRoot_);
    // The number the senders dial is not known: said, and nothing stored over it on closing.
    if (!fault.empty()) ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.c_str());
    return modem::RecordText(settings_.Records().device);
}

// Returns whether the window may close. When the store answers NotStored, the first attempt finds
// notStoredSaid_ false, sets it, shows the message and returns false; the second finds it true and
// returns true without a message. The other outcomes leave the flag alone, because the exchange is
// evaluated only for NotStored.
bool TDialUpGet::SaveSettings() {
    // Starts from the records as they were read, so that everything but the modem goes back
    // unchanged.
    modem::ModemSettingsRecords settings = settings_.Records();
    // With no modem listed the saved one stays: it is the line this server is set up for.
    if (Device->count() > 0) settings.device = modem::RecordOf(FromQString(Device->currentText()));
    std::string said;
    const modem::ShownModemSettings::Stored stored = settings_.Store(settings, said);
    // Nothing stored over a file that did not read keeps the window the first time, said; the next
    // close goes without it.
    if (stored == modem::ShownModemSettings::Stored::NotStored && std::exchange(notStoredSaid_, true)) return true;
    // A write that failed leaves the file as it was: said, and the window closes as asked.
    if (!said.empty()) ShowCodedMessage(kMsgNone, kMessageError, "%s", said.c_str());
    if (stored == modem::ShownModemSettings::Stored::NotStored) return false;
    // A refusal is said by the store. The next close stores the choice beside the number as it
    // stands now.
    return stored != modem::ShownModemSettings::Stored::Refused;
}

// When the window gains or loses activation, a choice in JSMark that was not applied falls back to
// the line's real state.
void TDialUpGet::changeEvent(QEvent* event) {
    TForm::changeEvent(event);
    if (event->type() == QEvent::ActivationChange) MirrorListening();
}

void TDialUpGet::hideEvent(QHideEvent* event) {
    TForm::hideEvent(event);
    MirrorListening();
}

// Makes the group show what the line does, not what was last clicked: item 1 while listening_,
// otherwise item 0.
void TDialUpGet::MirrorListening() { JSMark->SetItemIndex(listening_ ? 1 : 0); }

// Escape acts as the cancel button. The key is set to 0 so that it is not handled a second time.
void TDialUpGet::FormKeyPress(char& key) {
    if (key == 27) {
        key = 0;
        ExitClick();
    }
}

void TDialUpGet::FormCloseQuery(bool& canClose) {
    // A close refused changes nothing: the line listens on.
    canClose = SaveSettings();
    if (canClose) StopListening();
}

// Opens the line with the mode and modem now chosen. On failure it returns false with the flags
// and buttons unchanged and the reason in the status, so callers must not hide the window then.
bool TDialUpGet::StartListening() {
    // Item 0 is automatic answering. The group is disabled while listening, so the mode cannot
    // drift from what the line was opened with.
    TDial->AutoAnswer = AnswerMode->ItemIndex() == 0;
    // The modem is read only here, so one chosen while the line is open takes effect at the next
    // StartListening.
    TDial->SetModemName(FromQString(Device->currentText()));
    if (!TDial->Open()) {
        // Calls would go unanswered with nothing to tell why.
        ShowLineClosed();
        return false;
    }
    SetStatus(Gb("正在监视"));
    listening_ = true;
    AnswerMode->setEnabled(false);
    NoLink->setEnabled(true);
    return true;
}

// May be called when nothing is listening: the line is then left alone and only flags and controls
// are reset. ReopenTim stops first, or a pending retry could reopen a line that was closed on
// purpose.
bool TDialUpGet::StopListening() {
    ReopenTim->stop();
    if (listening_) TDial->Close();
    connected_ = false;
    listening_ = false;
    AnswerMode->setEnabled(true);
    NoLink->setEnabled(false);
    LineTmp->clear();
    return true;
}

// With calls not allowed this closes the window, and FormCloseQuery then stops the line. With
// calls allowed it makes sure the line listens and hides the window.
void TDialUpGet::OKClick() {
    if (JSMark->ItemIndex() == 0) {
        Close();
        return;
    }
    // A line already listening is not restarted. If opening fails, the window stays so that the
    // reason in the status can be read.
    if (!listening_ && !StartListening()) return;
    if (!TrayIcon->Visible()) TrayIcon->SetVisible(true);
    HideToTray();
}

void TDialUpGet::HideToTray() {
    // Without a notification area the window stays: it is the only way back to the open line.
    if (TrayIcon->Visible()) TrayIcon->Minimize();
}

void TDialUpGet::ExitClick() {
    // Mirrored first, so that the choice below follows the line and not an unapplied click:
    // cancelling while listening hides the window and the line goes on.
    MirrorListening();
    if (JSMark->ItemIndex() == 0) {
        Close();
    } else {
        HideToTray();
    }
}

// Brings the line to the state chosen in JSMark and does nothing if it is there already. TimTimer
// relies on this too, calling it after StopListening to open the line again.
void TDialUpGet::LinkClick() {
    if (JSMark->ItemIndex() == 1) {
        if (listening_) return;
        if (StartListening()) TrayIcon->SetVisible(true);
        return;
    }
    if (listening_) {
        StopListening();
        TrayIcon->SetVisible(false);
    }
}

void TDialUpGet::NoLinkClick() {
    // Ignored while a caller is connected, as there is no new call to answer.
    if (!connected_) TDial->Answer();
}

// A new folder goes to the line at once, without waiting for the apply button.
void TDialUpGet::DataPathChange() { TDial->SetFilePath(FromQString(DataPath->currentText())); }

void TDialUpGet::LLFileClick() {
    dialserver::TPICKFILE* list = dialserver::PICKFILE;
    // The list window is created after this one at start-up, so the pointer can still be null.
    if (list == nullptr) return;
    list->SetFolder(FromQString(DataPath->currentText()));
    if (list->isVisible()) {
        // The list always shows, and deletes in, the folder chosen now.
        list->FillList(false);
        list->raise();
        list->activateWindow();
    } else {
        list->Show();
    }
}

// Runs when an automatically answered call did not connect in time. StopListening clears
// listening_, so LinkClick sees a line that is not listening and, with calls allowed, opens it
// afresh.
void TDialUpGet::TimTimer() {
    StopListening();
    LinkClick();
    // Calls are still wanted; a line that would not open again is shown and tried again.
    if (!listening_ && JSMark->ItemIndex() == 1) {
        // listening_ is set although the line is closed: LineStillOpen looks for a closed line
        // only while calls are wanted, and starts ReopenTim when it finds one.
        listening_ = true;
        AnswerMode->setEnabled(false);
        NoLink->setEnabled(true);
        LineStillOpen();
    }
}

void TDialUpGet::ShowLineClosed() {
    const std::string why = TDial->LastError();
    SetStatus(Gb("线路已关闭") + (why.empty() ? std::string() : "(" + why + ")"));
}

// False means that the line should be open but is not; the reason is then in the status, and
// callers must not write over it. True also covers a window that is not listening.
bool TDialUpGet::LineStillOpen() {
    if (!listening_ || TDial->LineOpen()) return true;
    ShowLineClosed();
    JD->clear();
    // The tries are counted from zero only when retrying begins. Further events while the timer
    // runs must not reset the count, or the retries might never end.
    if (!ReopenTim->isActive()) {
        reopenTries_ = 0;
        ReopenTim->start();
    }
    return false;
}

void TDialUpGet::ReopenTimTimer() {
    // Nothing is left to do once listening has ended or the line is open again by another way.
    if (!listening_ || TDial->LineOpen()) {
        ReopenTim->stop();
        return;
    }
    // The answer mode, modem and folder are those the line listened with.
    if (TDial->Open()) {
        ReopenTim->stop();
        SetStatus(Gb("正在监视"));
        return;
    }
    ShowLineClosed();
    // With a limit of 3, the first two failures return here and wait for the next tick; the third
    // makes the count 3 and goes on to give up.
    if (++reopenTries_ < kLineReopenTries) return;
    // Given up: not listening, as the window shows; "应用" with calls allowed tries again.
    ReopenTim->stop();
    listening_ = false;
    connected_ = false;
    AnswerMode->setEnabled(true);
    NoLink->setEnabled(false);
    MirrorListening();
}

// The watchdog runs only for automatic answering, since a person may take any time to press the
// answer button. A further call event starts its interval anew.
void TDialUpGet::TDialCalling(TTapiDial*, const std::string& value) {
    SetStatus(value);
    if (TDial->AutoAnswer) Tim->start();
}

// Stopping the watchdog keeps TimTimer from closing the line under the caller, and connected_
// turns off manual answering.
void TDialUpGet::TDialConnected(TTapiDial*, const std::string&) {
    SetStatus(Gb("有一个用户拨入"));
    connected_ = true;
    Tim->stop();
}

void TDialUpGet::TDialDisconnect(TTapiDial*, const std::string&) {
    connected_ = false;
    Tim->stop();
    // The monitoring text appears only if the line is still open; otherwise LineStillOpen has
    // written why it closed and started the retries.
    if (LineStillOpen()) SetStatus(Gb("正在监视"));
}

void TDialUpGet::TDialBusy(TTapiDial*, const std::string& value) {
    Tim->stop();
    // As after a hang-up, the reason for a closed line takes precedence over the busy text.
    if (LineStillOpen()) SetStatus(value);
}

void TDialUpGet::TDialStartComm(TTapiDial*, const std::string& value) { SetStatus(value); }

void TDialUpGet::TDialTotalByteNum(TTapiDial*, const std::string& fileName, std::int32_t byteNum) {
    SetStatus(Gb("正在接收 ") + fileName);
    // Start takes the announced size of the file, against which TDialSendByteNum reports the
    // blocks that follow.
    JD->setText(ToQString(progress_.Start(byteNum)));
}

void TDialUpGet::TDialSendByteNum(TTapiDial*, std::int32_t byteNum) {
    // The label is written only when Block returns a text; otherwise it keeps the last one.
    if (const std::optional<std::string> shown = progress_.Block(byteNum)) JD->setText(ToQString(*shown));
}

void TDialUpGet::TDialStopComm(TTapiDial* dial, bool stopMark) {
    // A received file that could not be written is named: the line is not to blame.
    const std::string fault = stopMark || dial == nullptr ? std::string() : dial->SendFault();
    // A named fault comes before the failure text, separated by a blank; without one the result
    // alone is shown.
    SetStatus(fault.empty() ? Gb(stopMark ? "接收成功" : "接收失败") : fault + " " + Gb("接收失败"));
    progress_.Stop();
    JD->clear();
}

QV_REGISTER_FORM(TDialUpGet)

}  // namespace qv::dialbrant
