#pragma once
// "汇总数据传输": one running unit's aggregation tables (the fixed ones of the period entry chosen)
// made into upload files in DATA\DATA\ and
// sent point to point over a modem call (Sumbrant's modem dialog, every file under its own name)
// or as one report mail over the dial-up connection (the shared mail sender, HZBDATA). A single
// other file can be sent over the call too. The calls it makes stay up until hung up here.

#include <string>
#include <vector>

#include "aggregation/tables/upload/UploadSet.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace qv {
class TCEOTabControl;
class TMyStringGrid;
}  // namespace qv

namespace qv::sumbrant {

class TSendData : public ui::TForm {
public:
    enum Tab : int { kPointToPointTab = 0, kMailTab = 1 };

    explicit TSendData(QWidget* parent = nullptr);
    ~TSendData() override;

    TCEOTabControl* TabCtrl;
    QLabel* Label1;
    QComboBox* TOS;
    TMyStringGrid* XZDW;
    TMyStringGrid* XZBB;
    QComboBox* YFXZ;
    QToolButton* Bhwl;
    QToolButton* FFile;
    QToolButton* OK;
    QToolButton* Exit;

    // The entry; `mode` is kept and changes nothing. Fills the destinations, tables, units and
    // periods and shows the dialog modally.
    void SetModeAndShow(int mode);
    void FillDestinations();
    void FillTables();
    void FillUnits();

    void TabCtrlChanging(bool& allowChange);
    void TabCtrlChange();
    void BhwlClick();
    void OKClick();
    void FFileClick();
    void ExitClick();

    // Builds the upload set of the unit under the cursor and the marked tables (nothing, and
    // nothing said, without a marked table); the names made.
    std::vector<std::string> PrepareUploadSet();
    // The names made, after "上报文件没有数据" (the staging folder removed) when there are none.
    std::vector<std::string> BuildUploadSet(const UploadUnit& unit, const std::vector<int>& tables);
    void SendByModem(const std::vector<std::string>& names);
    void SendByMail(const std::vector<std::string>& names);

    const std::string& ResultName() const { return resultName_; }
    const std::vector<std::string>& UploadNames() const { return names_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    bool TabConnected() const;
    void UpdateDialCaption();

    int mode_ = 0;
    std::vector<UploadUnit> units_;
    std::vector<int> tables_;
    std::vector<std::string> results_;
    std::string resultName_;
    std::vector<std::string> names_;
    std::string browseFolder_ = "C:\\";
};

// Fills the main window's entry of 汇总数据传输.
void RegisterAggSendData();

}  // namespace qv::sumbrant
