/*
 * Runs one dial-up call from a form and keeps the network settings in memory between showings. 连接
 * starts the call and then stores or removes the password; a socket notifier on the call's event
 * handle pumps its events on the window thread, and the callbacks set in the constructor turn them
 * into status text and the connected flag. Three flags steer closing: connected_ outlives a
 * showing, while dialStarted_ and closingWhenConnected_ start afresh with each one and decide
 * whether closing hangs up.
 */
#include "exchange/netform/TDialUpNet.h"

#include <string>

#include <QtCore/QSocketNotifier>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "exchange/netform/SettingsEdits.h"
#include "platform/comm/TDialUp.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::exchange {

using namespace ui;

TDialUpNet* DialUpNet = nullptr;

TDialUpNet::TDialUpNet(QWidget* parent) : TForm(parent), DialUp(std::make_unique<comm::TDialUp>()) {
    SetCaption(Gb("连接到"));
    SetBorderStyle(bsToolWindow);
    SetPosition(poScreenCenter);
    SetClientSize(330, 262);

    UserName = new QLabel(ToQString(Gb("拨号网络数据传输")), this);
    UserName->setObjectName("UserName");
    UserName->setGeometry(16, 10, 298, 24);
    UserName->setAlignment(Qt::AlignCenter);

    AddCaption(this, "Label1", Gb("用户名"), QRect(16, 46, 72, 22));
    UserId = AddTextEdit(this, "UserId", QRect(96, 44, 218, 24), net::kUserId.MaxBytes());
    AddCaption(this, "Label2", Gb("密  码"), QRect(16, 78, 72, 22));
    PassWord = AddTextEdit(this, "PassWord", QRect(96, 76, 218, 24), net::kPassword.MaxBytes());
    PassWord->setEchoMode(QLineEdit::Password);
    AddCaption(this, "Label3", Gb("电话号码"), QRect(16, 110, 72, 22));
    PhoNumber = AddTextEdit(this, "PhoNumber", QRect(96, 108, 218, 24), net::kPhoneNumber.MaxBytes());
    MMCheck = new QCheckBox(ToQString(Gb("保存密码")), this);
    MMCheck->setObjectName("MMCheck");
    MMCheck->setGeometry(96, 140, 218, 22);

    Status = new QLabel(this);
    Status->setObjectName("Status");
    Status->setGeometry(16, 172, 298, 26);
    Status->setAlignment(Qt::AlignCenter);
    Status->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    OK = AddButton(this, "OK", Gb("连接"), QRect(72, 218, 80, 28), this, &TDialUpNet::OKClick);
    OK->setDefault(true);
    OK->setAutoDefault(true);
    Exit = AddButton(this, "Exit", Gb("取消"), QRect(178, 218, 80, 28), this, &TDialUpNet::ExitClick);
    SetCancelButton(Exit);

    // These callbacks capture the form itself, so they must not outlive it; the destructor clears
    // them.
    DialUp->OnDialing = [this](comm::TDialUp*) { DialUpDialing(); };
    DialUp->OnNotConnected = [this](comm::TDialUp*, int code, const std::string& text) { DialUpNotConnected(code, text); };
    DialUp->OnAsyncEvent = [this](comm::TDialUp*, int state, int error, const std::string& text) { DialUpAsyncEvent(state, error, text); };
    DialUp->OnError = [this](comm::TDialUp*, int code, const std::string& text) { DialUpError(code, text); };
}

TDialUpNet::~TDialUpNet() {
    // The pointer is cleared only when it names this form, so destroying another instance leaves
    // the program's form reachable.
    if (DialUpNet == this) DialUpNet = nullptr;
    delete notifier_;
    notifier_ = nullptr;
    // Cleared before HangUp below, so nothing the hang-up reports can run a handler on a form that
    // is being destroyed.
    DialUp->OnDialing = nullptr;
    DialUp->OnNotConnected = nullptr;
    DialUp->OnAsyncEvent = nullptr;
    DialUp->OnError = nullptr;
    DialUp->HangUp();
}

void TDialUpNet::FormCreate() {
    connected_ = false;
    // Nothing said at start-up: a form that shows or stores them says it.
    (void)settings_.Read(Context().InstallRoot);
}

void TDialUpNet::CatchUpSettings() const {
    // Anything but a successful read is tried again at each call, and after a success the copy in
    // memory is used. It can run in const getters because settings_ is mutable.
    if (settings_.HowRead() != SettingsRead::Read) (void)settings_.Read(Context().InstallRoot);
}

bool TDialUpNet::SettingsLoaded() const {
    CatchUpSettings();
    return settings_.HowRead() == SettingsRead::Read;
}

const NetworkSettingsRecord& TDialUpNet::Settings() const {
    CatchUpSettings();
    return settings_.Shown();
}

void TDialUpNet::SetSettings(const NetworkSettingsRecord& settings) {
    // The settings form stored them just now: the file as it stands holds them.
    settings_.StoredBeside(Context().InstallRoot, settings);
}

void TDialUpNet::SetStatus(const std::string& gbText) { Status->setText(ToQString(gbText)); }

// Shows the copy in memory without trying to read it again, so FormShow calls CatchUpSettings
// first. With false, the password edit and the box keep what the user put there.
void TDialUpNet::ShowSettings(bool password) {
    const NetworkSettingsRecord& settings = settings_.Shown();
    UserId->setText(ToQString(settings.Text(net::kUserId)));
    PhoNumber->setText(ToQString(settings.Text(net::kPhoneNumber)));
    if (!password) return;
    const std::string kept = settings.Text(net::kPassword);
    PassWord->setText(ToQString(kept));
    // No separate flag for the box is read: a kept password ticks it, an empty one clears it.
    MMCheck->setChecked(!kept.empty());
}

void TDialUpNet::FormShow() {
    // Reset at each showing; a true value left by an earlier connection would make FormCloseQuery
    // skip the hang-up of a new, unfinished dial.
    closingWhenConnected_ = false;
    dialStarted_ = false;
    CatchUpSettings();
    ShowSettings(true);
    Status->clear();
}

void TDialUpNet::OKClick() {
    const std::string user = FromQString(UserId->text());
    const std::string password = FromQString(PassWord->text());
    const std::string number = FromQString(PhoNumber->text());
    // Checked before dialling, so a password too long for its field is neither dialled with nor
    // stored.
    if (password.size() > net::kPassword.MaxBytes()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("密码太长").c_str());
        return;
    }
    // Set before Dial and whatever it returns, so closing the form ends an attempt that has not
    // connected.
    dialStarted_ = true;
    if (DialUp->Dial(user, password, number)) WatchCall();
    // Stored after the dial and independently of its result: a failed call still keeps or removes
    // the password.
    StorePassword(password);
}

void TDialUpNet::StorePassword(const std::string& password) {
    // The saved password follows the box: kept when ticked, removed when not.
    const bool keep = MMCheck->isChecked();
    // Box clear and no password stored: there is nothing to remove, so the file is not written.
    if (!keep && Settings().Text(net::kPassword).empty()) return;
    // Settings that are there but did not read are said, and not replaced by an empty copy.
    if (const std::string fault = settings_.Fault(); !fault.empty()) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.c_str());
        return;
    }
    // The whole record is written, so the change is made on a copy of the settings as read and the
    // other fields go back unchanged.
    NetworkSettingsRecord settings = settings_.Shown();
    settings.SetText(net::kPassword, keep ? password : std::string());
    std::string said;
    switch (settings_.Store(settings, said)) {
    case Shown::Stored::Yes:
        break;
    case Shown::Stored::Failed:
        ShowCodedMessage(kMsgNone, kMessageError, "%s\n%s", Gb("网络设置不能存盘").c_str(), said.c_str());
        break;
    case Shown::Stored::NotStored:  // said before the store: not met here
        ShowCodedMessage(kMsgNone, kMessageError, "%s", said.c_str());
        break;
    case Shown::Stored::Refused:
        // Said by the store, and read anew: the settings another program stored are shown and
        // dialled next, the password typed and the box left for the next 连接 to store over them.
        // What did not read is said, and nothing of it shown.
        if (said.empty()) {
            ShowSettings(false);
        } else {
            ShowCodedMessage(kMsgNone, kMessageError, "%s", said.c_str());
        }
        break;
    }
}

void TDialUpNet::WatchCall() {
    // A notifier of an earlier call is dropped first, so at most one is held, and it watches the
    // current handle.
    delete notifier_;
    notifier_ = nullptr;
    if (DialUp->EventHandle() < 0) return;
    notifier_ = new QSocketNotifier(DialUp->EventHandle(), QSocketNotifier::Read, this);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this] {
        Guarded([this] {
            DialUp->Pump();
            // The call ended: nothing more to watch.
            if (DialUp->EventHandle() < 0 && notifier_ != nullptr) {
                // This runs inside the notifier's own signal, where deleting it at once would
                // destroy the sender while it is still emitting. It is switched off now and
                // deleted from the event loop. The null test above covers HangUp having already
                // dropped it.
                notifier_->setEnabled(false);
                notifier_->deleteLater();
                notifier_ = nullptr;
            }
        });
    });
}

void TDialUpNet::ExitClick() {
    connected_ = false;
    Close();
}

void TDialUpNet::FormCloseQuery(bool& canClose) {
    // Hangs up only a dial begun in this showing that has not connected. When DialUpAsyncEvent
    // closes the form, closingWhenConnected_ is true and the line stays up; when 连接 was not
    // pressed, the line is left alone.
    if (!closingWhenConnected_ && dialStarted_) {
        HangUp();
    }
    canClose = true;
}

void TDialUpNet::HangUp() {
    if (notifier_ != nullptr) {
        // Deferred deletion again, since HangUp may be reached from a handler running inside the
        // notifier's signal. The watch stops before the call ends, so it is not left on a handle
        // that is no longer in use.
        notifier_->setEnabled(false);
        notifier_->deleteLater();
        notifier_ = nullptr;
    }
    DialUp->HangUp();
    connected_ = false;
}

void TDialUpNet::DialUpDialing() { SetStatus(Gb("正在连接 ...")); }

void TDialUpNet::DialUpNotConnected(int, const std::string&) { SetStatus(Gb("连接出错")); }

void TDialUpNet::DialUpError(int, const std::string& errorMessage) { SetStatus(errorMessage); }

void TDialUpNet::DialUpAsyncEvent(int state, int, const std::string& messageText) {
    SetStatus(messageText);
    if (state == comm::TDialUp::kStateDisconnected) connected_ = false;
    if (state != comm::TDialUp::kStateConnected) return;
    connected_ = true;
    // Must be set before Close, which asks FormCloseQuery: with the flag still false, the
    // connection just made would be hung up.
    closingWhenConnected_ = true;
    if (isVisible()) Close();
}

QV_REGISTER_FORM(TDialUpNet)

}  // namespace qv::exchange
