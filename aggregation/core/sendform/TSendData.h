#pragma once
// "汇总数据传输": one running unit's aggregation tables (the fixed ones of the period entry chosen)
// made into upload files in a work folder of DATA (never taken for data, should the program end
// before the send does) and sent point to point over a modem call (Sumbrant's modem dialog,
// every file under its own name) or as one report mail over the dial-up connection (the shared
// mail sender, HZBDATA). A single other file can be sent over the call too. The calls it makes
// stay up until hung up here.
//
// The shared transfer dialog with the aggregation program's profile, its lists in place of the
// file list.

#include <memory>
#include <string>
#include <vector>

#include "aggregation/tables/upload/UploadSet.h"
#include "exchange/sendform/TSendData.h"
#include "platform/files/WorkFolder.h"

namespace qv::sumbrant {

::orvenda::SendDataProfile SumbrantSendProfile();

class TSendData : public ::orvenda::TSendData {
public:
    explicit TSendData(QWidget* parent = nullptr);

    TMyStringGrid* XZDW;
    TMyStringGrid* XZBB;
    QComboBox* YFXZ;

    // False (said, naming the file) when BT.HZB or YXDW.QVH did not read.
    bool FillTables();
    bool FillUnits();

    // Builds the upload set of the unit under the cursor and the marked tables (nothing, and
    // nothing said, without a marked table); the names made.
    std::vector<std::string> PrepareUploadSet();
    // The names made, after "上报文件没有数据" (the staging folder removed) when there are none.
    // The set is staged in a work folder of DATA, kept until it is sent.
    std::vector<std::string> BuildUploadSet(const UploadUnit& unit, const std::vector<int>& tables);
    void SendByModem(const std::vector<std::string>& names) override;
    void SendByMail(const std::vector<std::string>& names) override;

    const std::string& ResultName() const { return resultName_; }
    const std::vector<std::string>& UploadNames() const { return names_; }

protected:
    void SetUpLists() override;
    bool FillLists() override;
    void ShowLists() override;
    std::vector<std::string> NamesToSend() override { return PrepareUploadSet(); }

private:
    std::vector<UploadUnit> units_;
    std::vector<int> tables_;
    std::vector<std::string> results_;
    std::string resultName_;
    std::vector<std::string> names_;
    std::unique_ptr<files::WorkFolder> staging_;  // the set last built, not yet handed on
    std::unique_ptr<files::WorkFolder> sent_;     // the set a modem send reads, kept until it ends
};

// Fills the main window's entry of 汇总数据传输.
void RegisterAggSendData();

}  // namespace qv::sumbrant
