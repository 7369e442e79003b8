#pragma once
// The dialog that sends files over a telephone line: the user picks the data modem and types the
// number, the dialog dials through its modem line and closes itself when the call is up; the
// transfer dialog then hands it files to send, and the dialog shows the transfer's progress and
// outcome. It lives for the whole run and keeps the call between sends. The last modem and
// number are kept in BHDEV.QV3 in the install root, which the receiving program reads too: its
// bytes are noted when the dialog shows it, and a close stores nothing over a file another
// program saved or removed since, saying so.
//
// Both sending programs build it; a profile gives each its own border, tab order and message.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QtCore/QPointer>

#include "exchange/modem/ModemSettings.h"
#include "exchange/modem/ShownModemSettings.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {
class TSTEP;
}

namespace qv::exchange {

class TTapiDial;

struct DialUpGetProfile {
    ui::TFormBorderStyle border = ui::bsSingle;  // system menu and minimise button
    bool buttonsFirst = false;                   // tab order "开始", "结束", Device, PhoNumber
    bool systemFont = false;                     // the system font, the Chinese one on the combo boxes
    // Shows "传输成功" (kind kMessageInformation) or "传输失败" (kMessageError), GB2312, in the
    // program's message box; also the settings file that did not read (kMessageError).
    std::function<void(int kind, const std::string& gbText)> showOutcome;
};

// The per-unit program's profile: its information message box.
DialUpGetProfile OrvendaDialUpProfile();

// BHDEV.QV3: a record file of two 200-byte records, the modem's name and the telephone number.
using modem::kModemSettingsFile;
using modem::kModemSettingsLength;
inline constexpr std::size_t kMaxModemSetting = kModemSettingsLength - 1;
inline constexpr std::size_t kNameSlot = 80;  // a name of SendFiles

class TDialUpGet : public ui::TForm {
public:
    explicit TDialUpGet(QWidget* parent = nullptr, DialUpGetProfile profile = OrvendaDialUpProfile());
    ~TDialUpGet() override;  // FormDestroy

    QLabel* Label1;
    QComboBox* Device;
    QComboBox* PhoNumber;
    QLabel* LineTmp;
    QPushButton* OK;
    QPushButton* Exit;
    TTapiDial* TDial;

    // Not connected: clears the status text, shows the dialog modally, true when it closed.
    // Connected: false without showing.
    bool ShowDialog();
    // Sends the files of `count` 80-byte slots in `names` (names without folder) from `folder`,
    // each sent as `prefix` + name; true when a send was started. A file that could not be looked
    // up is said, naming it, and nothing is sent.
    bool SendFiles(int count, const char* names, std::string_view prefix, std::string_view folder);
    // Ends the dialog's call state; with `close` the line is closed when connected or dialling.
    bool ResetLine(bool close);
    // Runs `changed` whenever a call comes up or ends (hung up here, or dropped by the line) for
    // as long as `watcher` lives; a later watch of the same watcher replaces the earlier one.
    void WatchCall(QObject* watcher, std::function<void()> changed);

    bool Connected() const { return connected_; }
    bool Dialling() const { return dialling_; }
    bool Sending() const { return sending_; }
    bool Started() const { return started_; }
    std::uint32_t Total() const { return total_; }
    const std::string& ProgressText() const { return progressText_; }

    // Handlers.
    void OKClick();
    void ExitClick();
    void TDialBusy(TTapiDial* sender, const std::string& value);
    void TDialConnected(TTapiDial* sender, const std::string& value);
    void TDialDisconnect(TTapiDial* sender, const std::string& value);
    void TDialSendByteNum(TTapiDial* sender, std::int32_t byteNum);
    void TDialTotalByteNum(TTapiDial* sender, const std::string& fileName, std::int32_t byteNum);
    void TDialStopComm(TTapiDial* sender, bool stopMark);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    void SetStatus(std::string_view gbText);
    // Says `gbText` when not empty (kMessageError).
    void SayFault(const std::string& gbText) const;
    // Stores the modem and number chosen over BHDEV.QV3 as shown; false when another program
    // changed or removed it since (said, the file read anew, the choice left on screen), and at
    // the first close that stored nothing over a file that did not read (said).
    bool StoreSettings();
    void CallChanged();

    DialUpGetProfile profile_;
    bool connected_ = false;
    bool dialling_ = false;
    bool sending_ = false;
    bool started_ = false;
    modem::ShownModemSettings settings_;  // BHDEV.QV3 as last read
    bool notStoredSaid_ = false;          // since the show
    std::uint32_t total_ = 0;
    std::string progressText_;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> callWatchers_;
};

// The per-unit program's dialog, made at start-up (RegisterModemDialog's entry).
extern TDialUpGet* DialUpGet;
// Fills the main window's entries of the modem dialog: making it at start-up, its connected
// state and ResetLine.
void RegisterModemDialog();

// The progress window of a transfer, one for the program, in front of the window the send was
// started from; null while none is shown.
extern TSTEP* TransferProgress;

}  // namespace qv::exchange
