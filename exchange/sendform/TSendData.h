#pragma once
// "数据库传输" (mode 0) and "代码库传输" (mode 1): the current task's period databases or code
// libraries listed, ticked and sent point to point over a modem call (the modem dialog) or as one
// report mail over the dial-up connection (the logon form and TSMTPPOP). Opened by the main
// window's commands; the calls it makes stay up until hung up here or when the program ends.

#include <string>
#include <vector>

#include "controls/lists/MarkPanel.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace qv {
class TCEOTabControl;
class TMyStringGrid;
}  // namespace qv

namespace orvenda {

class TSendData : public qv::ui::TForm {
public:
    enum Tab : int { kPointToPointTab = 0, kMailTab = 1 };
    static constexpr std::size_t kMaxFiles = 300;

    explicit TSendData(QWidget* parent = nullptr);
    ~TSendData() override;

    qv::TCEOTabControl* TabCtrl;
    qv::TMyStringGrid* XZDB;
    QLabel* Label1;
    QComboBox* TOS;
    QToolButton* Bhwl;
    QToolButton* FFile;
    QToolButton* OK;
    QToolButton* Exit;
    qv::MarkPanel Marks;  // CtMark, AllChiose, AllClear

    // Sets the mode, fills the destinations and the list and shows the dialog modally; without a
    // file to send "没有数据库,不能传输" (or 代码库) and the dialog is not shown.
    void SetModeAndShow(int mode);

    void TabCtrlChanging(bool& allowChange);
    void TabCtrlChange();
    void BhwlClick();
    void OKClick();
    void FFileClick();
    void ExitClick();

    const std::vector<std::string>& ListedNames() const { return names_; }
    int Mode() const { return mode_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    int ListFiles();
    void FillDestinations();
    // The current tab's connection: the modem call or the dial-up networking connection.
    bool TabConnected() const;
    void UpdateDialCaption();
    std::vector<std::string> TickedNames() const;

    int mode_ = 0;
    std::vector<std::string> names_;
    std::string browseFolder_ = "C:\\QV3\\";
};

// Fills the main window's entry of "数据库传输" and "代码库传输".
void RegisterSendData();

}  // namespace orvenda
