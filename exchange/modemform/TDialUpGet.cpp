#include "exchange/modemform/TDialUpGet.h"

#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/TSTEP.h"
#include "exchange/modem/TWriteThread.h"
#include "exchange/modemline/TTapiDial.h"
#include "platform/comm/ModemList.h"
#include "platform/files/DirectorySearch.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TFont.h"

namespace qv::exchange {

using namespace ui;

TSTEP* TransferProgress = nullptr;

DialUpGetProfile OrvendaDialUpProfile() {
    DialUpGetProfile profile;
    profile.showOutcome = [](int kind, const std::string& gbText) { ShowCodedMessage(kMsgNone, kind, "%s", gbText.c_str()); };
    return profile;
}

namespace {

// Cut to at most `n` bytes without splitting a character.
std::string CutTo(std::string_view gb, std::size_t n) {
    std::size_t end = 0;
    while (end < gb.size()) {
        const std::size_t next = end + text::CharLength(gb, end);
        if (next > n) break;
        end = next;
    }
    return std::string(gb.substr(0, end));
}

}  // namespace

TDialUpGet::TDialUpGet(QWidget* parent, DialUpGetProfile profile) : TForm(parent), profile_(std::move(profile)) {
    SetCaption(Gb("连接到"));
    SetBorderStyle(profile_.border);
    SetPosition(poScreenCenter);
    SetClientSize(330, 206);

    Label1 = new QLabel(ToQString(Gb("拨号电话数据传输")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(16, 10, 298, 24);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(MakeFont("宋体", -16, fsBold).ToQFont());
    Label1->setStyleSheet("color: red");

    auto caption = [this](const char* name, const char* text, int top) {
        auto* label = new QLabel(ToQString(Gb(text)), this);
        label->setObjectName(name);
        label->setGeometry(16, top, 72, 22);
    };
    caption("Label2", "发送设备", 46);
    caption("Label3", "电话号码", 78);
    caption("Label4", "连接状态", 110);

    Device = new QComboBox(this);
    Device->setObjectName("Device");
    Device->setGeometry(92, 44, 222, 24);
    Device->setEditable(false);

    PhoNumber = new QComboBox(this);
    PhoNumber->setObjectName("PhoNumber");
    PhoNumber->setGeometry(92, 76, 222, 24);
    PhoNumber->setEditable(true);
    PhoNumber->lineEdit()->setMaxLength(static_cast<int>(kMaxModemSetting));
    if (profile_.systemFont) {
        const QFont chinese = MakeFont("宋体", -12, 0).ToQFont();
        Device->setFont(chinese);
        PhoNumber->setFont(chinese);
    }

    LineTmp = new QLabel(this);
    LineTmp->setObjectName("LineTmp");
    LineTmp->setGeometry(92, 108, 222, 26);
    LineTmp->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    LineTmp->setAlignment(Qt::AlignCenter);

    OK = AddButton(this, "OK", Gb("开始"), QRect(72, 156, 80, 28), this, &TDialUpGet::OKClick);
    OK->setDefault(true);
    OK->setAutoDefault(true);
    Exit = AddButton(this, "Exit", Gb("结束"), QRect(178, 156, 80, 28), this, &TDialUpGet::ExitClick);
    if (profile_.buttonsFirst) {
        setTabOrder(OK, Exit);
        setTabOrder(Exit, Device);
        setTabOrder(Device, PhoNumber);
    } else {
        setTabOrder(Device, PhoNumber);
        setTabOrder(PhoNumber, OK);
        setTabOrder(OK, Exit);
    }

    TDial = new TTapiDial(this);
    TDial->OnCalling = [this](TTapiDial* s, const std::string& v) { TDialBusy(s, v); };
    TDial->OnBusy = [this](TTapiDial* s, const std::string& v) { TDialBusy(s, v); };
    TDial->OnConnected = [this](TTapiDial* s, const std::string& v) { TDialConnected(s, v); };
    TDial->OnDisconnect = [this](TTapiDial* s, const std::string& v) { TDialDisconnect(s, v); };
    TDial->OnUnexpectedClose = [this](TTapiDial* s, const std::string& v) { TDialDisconnect(s, v); };
    TDial->OnSendByteNum = [this](TTapiDial* s, std::int32_t n) { TDialSendByteNum(s, n); };
    TDial->OnTotalByteNum = [this](TTapiDial* s, const std::string& name, std::int32_t n) { TDialTotalByteNum(s, name, n); };
    TDial->OnStopComm = [this](TTapiDial* s, bool ok) { TDialStopComm(s, ok); };
}

TDialUpGet::~TDialUpGet() {
    // FormDestroy: the call ends with the dialog.
    callWatchers_.clear();
    LineTmp->clear();
    ResetLine(true);
    if (TransferProgress != nullptr) {
        delete TransferProgress;
        TransferProgress = nullptr;
    }
}

void TDialUpGet::FormCreate() {
    connected_ = dialling_ = sending_ = started_ = false;
    TransferProgress = nullptr;
}

void TDialUpGet::SetStatus(std::string_view gbText) { LineTmp->setText(ToQString(gbText)); }

// ---------------------------------------------------------------- BHDEV.QV3

void TDialUpGet::SayFault(const std::string& gbText) const {
    if (!gbText.empty() && profile_.showOutcome) profile_.showOutcome(kMessageError, gbText);
}

bool TDialUpGet::StoreSettings() {
    modem::ModemSettingsRecords records = settings_.Records();
    // With no modem listed the one in the file stays: the receiving program reads it too.
    if (Device->count() > 0) records.device = modem::RecordOf(FromQString(Device->currentText()));
    records.number = modem::RecordOf(FromQString(PhoNumber->currentText()));
    std::string said;
    const modem::ShownModemSettings::Stored stored = settings_.Store(records, said);
    // Nothing stored over a file that did not read keeps the window the first time, said, so the
    // choice is not taken for kept; the next close goes without it.
    if (stored == modem::ShownModemSettings::Stored::NotStored) {
        if (std::exchange(notStoredSaid_, true)) return true;
        SayFault(said);
        return false;
    }
    SayFault(said);
    // A refusal is said by the store; the next close stores the choice over the file as it is now.
    return stored != modem::ShownModemSettings::Stored::Refused;
}

// ---------------------------------------------------------------- handlers

void TDialUpGet::FormShow() {
    Device->clear();
    // A modem list that did not read is no machine without modems: said, and the stored modem stays.
    const std::optional<std::vector<std::string>> modems = comm::ListModems();
    if (!modems) SayFault(FileReadFaultText(comm::ModemListPath().string()));
    for (const std::string& name : modems.value_or(std::vector<std::string>{})) Device->addItem(ToQString(name));
    if (Device->count() > 0) Device->setCurrentIndex(0);
    notStoredSaid_ = false;
    SayFault(settings_.Read(Context().InstallRoot));
    const std::string wanted = text::UpperCase(CutTo(modem::RecordText(settings_.Records().device), kMaxModemSetting));
    for (int i = 0; i < Device->count(); ++i) {
        if (text::UpperCase(FromQString(Device->itemText(i))) == wanted) {
            Device->setCurrentIndex(i);
            break;
        }
    }
    PhoNumber->setEditText(ToQString(CutTo(modem::RecordText(settings_.Records().number), kMaxModemSetting)));
}

void TDialUpGet::OKClick() {
    if (connected_) return;
    LineTmp->clear();
    const std::string number = FromQString(PhoNumber->currentText());
    if (number.empty()) return;
    TDial->SetPhoneNumber(number);
    TDial->SetModemName(FromQString(Device->currentText()));
    dialling_ = true;
    if (!TDial->Open() || TDial->Dial() == 0) {
        // The component keeps why; the dialog shows it and stays open.
        if (!TDial->LastError().empty()) SetStatus(TDial->LastError());
    }
}

void TDialUpGet::ExitClick() {
    if (connected_ || dialling_) ResetLine(true);
    dialling_ = false;
    connected_ = false;
    Close();
}

void TDialUpGet::FormCloseQuery(bool& canClose) {
    // A call that came up closes the dialog all the same: the send waits on it.
    canClose = StoreSettings() || connected_;
}

void TDialUpGet::TDialBusy(TTapiDial*, const std::string& value) { SetStatus(value); }

void TDialUpGet::TDialConnected(TTapiDial*, const std::string& value) {
    SetStatus(value);
    connected_ = true;
    started_ = false;
    Close();
    CallChanged();
}

void TDialUpGet::TDialDisconnect(TTapiDial*, const std::string& value) {
    ResetLine(false);
    started_ = false;
    // After ResetLine, which clears the status: the user sees why the call ended.
    SetStatus(value);
}

void TDialUpGet::TDialSendByteNum(TTapiDial*, std::int32_t byteNum) {
    if (TransferProgress != nullptr) TransferProgress->AdvanceProgress(byteNum);
}

void TDialUpGet::TDialTotalByteNum(TTapiDial*, const std::string& fileName, std::int32_t) {
    if (TransferProgress != nullptr) TransferProgress->SetProgressText(fileName);
}

void TDialUpGet::TDialStopComm(TTapiDial*, bool stopMark) {
    sending_ = false;
    started_ = false;
    if (TransferProgress != nullptr) {
        TSTEP* progress = TransferProgress;
        TransferProgress = nullptr;
        progress->Close();
        progress->deleteLater();
    }
    // A failure is said with the stop icon: the information icon reads as if all went well.
    if (!profile_.showOutcome) return;
    if (stopMark) {
        profile_.showOutcome(kMessageInformation, Gb("传输成功"));
    } else {
        // A file that did not read is named: the line is not to blame.
        const std::string& fault = TDial->SendFault();
        profile_.showOutcome(kMessageError, (fault.empty() ? "" : fault + "\n") + Gb("传输失败"));
    }
}

// ---------------------------------------------------------------- operations

bool TDialUpGet::ShowDialog() {
    if (connected_) return false;
    LineTmp->clear();
    ShowModal();
    return true;
}

bool TDialUpGet::ResetLine(bool close) {
    const bool wasConnected = connected_;
    sending_ = false;
    if (close && (connected_ || dialling_)) TDial->Close();
    connected_ = false;
    sending_ = false;
    dialling_ = false;
    LineTmp->clear();
    if (wasConnected) CallChanged();
    return true;
}

void TDialUpGet::WatchCall(QObject* watcher, std::function<void()> changed) {
    std::erase_if(callWatchers_, [watcher](const auto& w) { return w.first.isNull() || w.first == watcher; });
    callWatchers_.emplace_back(watcher, std::move(changed));
}

void TDialUpGet::CallChanged() {
    std::erase_if(callWatchers_, [](const auto& w) { return w.first.isNull(); });
    const auto watchers = callWatchers_;  // a watcher may watch again while it is told
    for (const auto& [watcher, changed] : watchers) {
        if (!watcher.isNull() && changed) changed();
    }
}

bool TDialUpGet::SendFiles(int count, const char* names, std::string_view prefix, std::string_view folder) {
    sending_ = true;
    TDial->SetFileNamePrefix(std::string(prefix));
    TDial->SetFilePath(std::string(folder));
    std::vector<std::string> taken;
    std::uint64_t total = 0;
    std::string first;
    for (int i = 0; i < count; ++i) {
        const char* slot = names + static_cast<std::size_t>(i) * kNameSlot;
        const std::string name(slot, strnlen(slot, kNameSlot));
        if (i == 0) first = name;
        if (name.empty() || name.find_first_of("*?\\/:") != std::string::npos) continue;
        const files::DirListing found = files::ListDirectory(std::string(folder) + name);
        if (found.Failed()) {
            // A file that could not be looked up may well be there: named, and nothing goes.
            sending_ = false;
            if (profile_.showOutcome) profile_.showOutcome(kMessageError, modem::UnreadFileText(name));
            return false;
        }
        if (found.entries.empty() || found.entries.front().isDirectory || found.entries.front().size == 0) continue;
        taken.push_back(name);
        total += found.entries.front().size;
    }
    if (taken.empty()) {
        sending_ = false;
        return false;
    }
    progressText_ = taken.size() == 1 ? first : first + " ...";
    total_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(total, 0x7FFFFFFF));
    sending_ = true;
    started_ = TDial->SandFile(taken);
    if (!started_) {
        // Nothing went out: the caller may unlock its controls again.
        sending_ = false;
        return false;
    }
    // Owned by the window in front, the modal transfer dialog: a window of its own would open
    // beneath that dialog and show nothing until the outcome.
    QWidget* front = QApplication::activeModalWidget();
    if (front == this) front = nullptr;
    if (TransferProgress != nullptr && TransferProgress->parentWidget() != front) {
        delete TransferProgress;
        TransferProgress = nullptr;
    }
    if (TransferProgress == nullptr) {
        TSTEP* progress = new TSTEP(front);
        TransferProgress = progress;
        // It goes with its owner when that closes during a send.
        QObject::connect(progress, &QObject::destroyed, [progress] {
            if (TransferProgress == progress) TransferProgress = nullptr;
        });
    }
    TransferProgress->SetCaption(Gb("数据传输"));
    TransferProgress->StartProgress(progressText_, static_cast<int>(total_), false);
    TransferProgress->repaint();
    return true;
}

QV_REGISTER_FORM(TDialUpGet)

}  // namespace qv::exchange
