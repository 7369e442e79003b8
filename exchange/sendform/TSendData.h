#pragma once
// "数据库传输" (mode 0) and "代码库传输" (mode 1): the current task's period databases or code
// libraries listed, ticked and sent point to point over a modem call (the modem dialog) or as one
// report mail over the dial-up connection (the logon form and TSMTPPOP). Opened by the main
// window's commands; the calls it makes stay up until hung up here or when the program ends.
//
// Both programs' transfer dialogs are this one: the two tabs, the destinations, the dial, browse
// and close buttons and their rules. A profile gives each program its frame, modem dialog and
// message box; the aggregation program replaces the file list by its own lists and upload set.

#include <functional>
#include <string>
#include <vector>

#include <QtCore/QRect>

#include "controls/lists/ListFormControls.h"
#include "controls/lists/MarkPanel.h"
#include "platform/ui/TForm.h"

namespace qv {
namespace exchange {
class TDialUpGet;
}
}  // namespace qv

namespace orvenda {

struct SendDataProfile {
    qv::ui::TFormBorderStyle border = qv::ui::bsSizeToolWin;
    int width = 520;  // the client area's; 440 high
    QRect tabs{8, 42, 504, 348};
    int labelWidth = 56;                  // "传输到"
    int destinationLeft = 68;             // TOS, from the page's left
    int destinationWidth = 280;
    bool fileList = true;                 // XZDB and its mark buttons
    std::string browseFolder = "C:\\QV3\\";  // where 浏览文件 starts
    // Whether 浏览文件 works from the mail tab too (it still sends only over a modem call).
    bool browseFromMailTab = false;
    // Leaving the point-to-point tab: false says only the first refusal (a send running, then
    // no network settings); true says each one, the missing settings first.
    bool everyRefusal = false;
    // The program's modem dialog (may be null).
    std::function<qv::exchange::TDialUpGet*()> modem;
    // Shows `gbText` as a message of `kind` (qv::kMessageError, kMessageYesNo); the answer.
    std::function<int(int kind, const std::string& gbText)> say;
};

// The per-unit program's profile: its modem dialog and coded message box.
SendDataProfile OrvendaSendProfile();

class TSendData : public qv::ui::TForm {
public:
    enum Tab : int { kPointToPointTab = 0, kMailTab = 1 };
    static constexpr std::size_t kMaxFiles = 300;

    explicit TSendData(QWidget* parent = nullptr, SendDataProfile profile = OrvendaSendProfile());
    ~TSendData() override;

    qv::TCEOTabControl* TabCtrl;
    qv::TMyStringGrid* XZDB = nullptr;  // without a file list, null
    QLabel* Label1;
    QComboBox* TOS;
    QToolButton* Bhwl;
    QToolButton* FFile;
    QToolButton* OK;
    QToolButton* Exit;
    qv::MarkPanel Marks;  // CtMark, AllChiose, AllClear

    // Keeps the mode, fills the destinations and the lists and shows the dialog modally. The
    // file list: without a file to send "没有数据库,不能传输" (or 代码库) and the dialog is not shown.
    void SetModeAndShow(int mode);
    void FillDestinations();

    void TabCtrlChanging(bool& allowChange);
    void TabCtrlChange();
    void BhwlClick();
    void OKClick();
    void FFileClick();
    void ExitClick();

    // The names ticked, sent over the modem call under the task's transfer mark from the mode's
    // folder, or as one report mail of the mode.
    virtual void SendByModem(const std::vector<std::string>& names);
    virtual void SendByMail(const std::vector<std::string>& names);

    const std::vector<std::string>& ListedNames() const { return names_; }
    int Mode() const { return mode_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

    // The lists: titled at creation, filled before showing (false: the dialog is not shown),
    // reset at each showing, and the names 开始传输 sends.
    virtual void SetUpLists();
    virtual bool FillLists();
    virtual void ShowLists();
    virtual std::vector<std::string> NamesToSend();

    qv::exchange::TDialUpGet* Modem() const { return profile_.modem ? profile_.modem() : nullptr; }
    int Say(int kind, const char* utf8Text) const;
    // One report mail of `mailMode` (exchange/netsettings/TransferMail.h) with `names` to the
    // destination chosen (taken from `folder`, or the mode's folder when empty); its outcome
    // said in the program's own box. True when it went.
    bool SendReportMail(int mailMode, const std::vector<std::string>& names, const std::string& folder = {});

    int mode_ = 0;

private:
    int ListFiles();  // the files shown; -1 when the folder did not list (said)
    // The current tab's connection: the modem call or the dial-up networking connection.
    bool TabConnected() const;
    void UpdateDialCaption();

    SendDataProfile profile_;
    std::vector<std::string> names_;
    std::string browseFolder_;
};

// Fills the main window's entry of "数据库传输" and "代码库传输".
void RegisterSendData();

}  // namespace orvenda
