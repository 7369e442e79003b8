#pragma once
// The receiving server's window "拨号传输服务器": it keeps one modem line open for calls,
// answers them automatically or when the user presses "应答", lets the line receive the
// callers' files into the chosen receive folder, shows the call's state and the percentage of
// the file arriving, and waits in the notification area. The receive folders come from the
// in/out folder list (else TEMP); the chosen modem is kept in BHDEV.QV3, whose telephone number
// (the senders') is written back as it was found. The sending programs keep theirs in the same
// file: its bytes are noted when the window shows it, and closing stores nothing over a file
// another program saved or removed since, saying so.

#include <cstdint>
#include <memory>
#include <string>

#include "controls/tray/TrayShell.h"
#include "dialserver/received/ReceiveProgress.h"
#include "exchange/modem/ModemSettings.h"
#include "exchange/modem/ShownModemSettings.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

namespace qv {
class RadioGroup;
class TTrayComp;
}

namespace qv::exchange {
class TTapiDial;
}

namespace qv::dialbrant {

// How long an answered call may take to connect before the line is reset.
inline constexpr int kAnswerWatchdogMs = 30000;
// A line lost while listening (its device gone) is opened again this often, this many times.
inline constexpr int kLineReopenMs = 10000;
inline constexpr int kLineReopenTries = 60;

class TDialUpGet : public ui::TForm {
public:
    // `trayShell`: the notification area (the desktop's own when none is given).
    explicit TDialUpGet(QWidget* parent = nullptr, std::unique_ptr<TrayShell> trayShell = nullptr);
    ~TDialUpGet() override;

    QComboBox* DataPath;
    QComboBox* Device;
    RadioGroup* JSMark;      // 0 "不允许电话拨入", 1 "允许电话拨入"
    RadioGroup* AnswerMode;  // 0 "自动应答", 1 "人工应答"
    QLabel* LineTmp;
    QLabel* JD;
    QPushButton* NoLink;
    QPushButton* OK;
    QPushButton* Exit;
    QPushButton* Link;
    QToolButton* LLFile;
    exchange::TTapiDial* TDial;
    QTimer* Tim;
    QTimer* ReopenTim;  // while a lost line is tried again
    TTrayComp* TrayIcon;

    bool Listening() const { return listening_; }
    bool CallerConnected() const { return connected_; }
    const std::string& InstallRoot() const { return installRoot_; }
    const std::string& TempFolder() const { return tempFolder_; }
    const dialserver::ReceiveProgress& Progress() const { return progress_; }

    // Closes the line when listening and returns to the state before listening.
    bool StopListening();

    // Handlers.
    void OKClick();
    void ExitClick();
    void LinkClick();
    void NoLinkClick();
    void DataPathChange();
    void LLFileClick();
    void TimTimer();
    void ReopenTimTimer();
    void TDialCalling(exchange::TTapiDial* sender, const std::string& value);
    void TDialConnected(exchange::TTapiDial* sender, const std::string& value);
    void TDialDisconnect(exchange::TTapiDial* sender, const std::string& value);
    void TDialBusy(exchange::TTapiDial* sender, const std::string& value);
    void TDialStartComm(exchange::TTapiDial* sender, const std::string& value);
    void TDialTotalByteNum(exchange::TTapiDial* sender, const std::string& fileName, std::int32_t byteNum);
    void TDialSendByteNum(exchange::TTapiDial* sender, std::int32_t byteNum);
    void TDialStopComm(exchange::TTapiDial* sender, bool stopMark);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormKeyPress(char& key) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // The listening state shown in JSMark (activation, deactivation, hiding, "取消").
    void MirrorListening();
    // Sets the answer mode and modem on the line and opens it; true when it is open.
    bool StartListening();
    // Minimises into the notification area ("确定", "取消" while listening).
    void HideToTray();
    void SetStatus(const std::string& gbText);
    // After a call event: false when the line that should be listening is closed, which is then
    // shown and tried again.
    bool LineStillOpen();
    void ShowLineClosed();
    // Notes BHDEV.QV3 and reads it, saying what did not read; the modem it names.
    std::string ReadSettings();
    // Stores the chosen modem beside the number as read; false when another program saved or
    // removed the file since it was read (said, the file read anew, the choice left on screen),
    // and at the first close that stored nothing over a file that did not read (said).
    bool SaveSettings();

    int reopenTries_ = 0;

    std::string installRoot_;
    std::string tempFolder_;
    bool listening_ = false;
    bool connected_ = false;
    dialserver::ReceiveProgress progress_;
    // BHDEV.QV3 as last read: its record 2 is written back unchanged.
    modem::ShownModemSettings settings_;
    bool notStoredSaid_ = false;  // since the settings were read
};

// The answering window, the program's main window.
extern TDialUpGet* DialUpGet;

}  // namespace qv::dialbrant
