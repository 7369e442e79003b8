/*
 * Sets up the aggregation program's transfer dialog on top of the shared one and turns its
 * selections into files to send. The unit under the cursor, the marked tables and the chosen
 * statistics result go into an upload set, built in a work folder that staging_ owns. The two send
 * methods take the names of that set and read its files from the same folder, so a build has to
 * come before a send. Mail gives the folder up when its call returns; a modem send that starts
 * moves it to sent_, where it stays while the files are read.
 */
#include "aggregation/core/sendform/TSendData.h"

#include <array>
#include <memory>

#include <QtWidgets/QComboBox>

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/shell/TDialUpGet.h"
#include "aggregation/tables/uploadform/UploadLists.h"
#include "core/context/TaskContext.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/messages/CodedMessage.h"
#include "core/taskmgr/TaskListGrids.h"
#include "exchange/netsettings/TransferMail.h"
#include "exchange/sendform/SendRoutes.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace {

constexpr std::array<int, 2> kSendUnitWidths = {36, 212};
constexpr std::array<const char*, 2> kSendUnitTitles = {"选择", "上报单位"};
constexpr std::array<int, 2> kSendTableWidths = {36, 275};
constexpr std::array<const char*, 2> kSendTableTitles = {"选择", "报表名称"};

// The text goes through "%s", so a percent sign in it is not taken for a format.
void SayStop(const char* utf8) { ShowPrompt(kPromptPlain, kMessageError, "%s", Gb(utf8).c_str()); }

}  // namespace

::orvenda::SendDataProfile SumbrantSendProfile() {
    ::orvenda::SendDataProfile profile;
    profile.border = ui::bsToolWindow;
    profile.width = 600;
    profile.tabs = QRect(4, 40, 592, 396);
    profile.labelWidth = 48;
    profile.destinationLeft = 60;
    profile.destinationWidth = 260;
    profile.fileList = false;
    profile.browseFolder = "C:\\";
    profile.browseFromMailTab = true;
    profile.everyRefusal = true;
    // Looks DialUpGet up at each call, so a dialog created or closed after the profile was made is
    // seen; the result can be null.
    profile.modem = []() -> exchange::TDialUpGet* { return DialUpGet; };
    profile.say = [](int kind, const std::string& gbText) { return ShowPrompt(kPromptPlain, kind, "%s", gbText.c_str()); };
    return profile;
}

TSendData::TSendData(QWidget* parent) : ::orvenda::TSendData(parent, SumbrantSendProfile()) {
    SetCaption(Gb("汇总数据传输"));

    const ui::TRect page = TabCtrl->DisplayRect();
    // The base constructor must have made TabCtrl already, as these controls are its children and
    // are placed from its display area.
    YFXZ = new QComboBox(TabCtrl);
    YFXZ->setObjectName("YFXZ");
    YFXZ->setGeometry(page.Left + 330, page.Top + 8, 180, 24);
    // A statistics result chosen here gives the fixed tables' values, as in the upload manager.
    QObject::connect(YFXZ, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        // Index -1, or one beyond results_, gives the empty name.
        resultName_ = i >= 0 && static_cast<std::size_t>(i) < results_.size() ? results_[static_cast<std::size_t>(i)] : "";
    });

    const int top = page.Top + 40;
    const int height = page.Bottom - top - 4;
    XZDW = new TMyStringGrid(TabCtrl);
    XZDW->setObjectName("XZDW");
    XZDW->setGeometry(page.Left + 4, top, 260, height);
    XZBB = new TMyStringGrid(TabCtrl);
    XZBB->setObjectName("XZBB");
    // The left list ends at 4 + 260 = 264, this one starts at 268, and taking 272 off the page
    // width leaves 4 pixels free at the right edge.
    XZBB->setGeometry(page.Left + 268, top, page.Right - page.Left - 272, height);
}

void TSendData::SetUpLists() {
    orvenda::SetUpListGrid(*XZDW, {kSendUnitWidths, kSendUnitTitles, {1}, 1, false});
    orvenda::SetUpListGrid(*XZBB, {kSendTableWidths, kSendTableTitles, {1}, 1, true});
}

bool TSendData::FillLists() {
    // Lists that did not read (said) are not offered as no tables, units or results.
    if (!FillTables() || !FillUnits()) return false;
    resultName_.clear();
    std::optional<std::vector<std::string>> results = FillPeriodEntries(*YFXZ);
    if (!results) return false;
    results_ = std::move(*results);
    return true;
}

void TSendData::ShowLists() {
    XZDW->GridINI(0);
    XZDW->setFocus();
}

bool TSendData::FillTables() { return FillUploadTables(*XZBB, tables_); }

bool TSendData::FillUnits() {
    // units_ is filled along with the grid and later indexed by the grid's data row, so the two
    // must stay in the same order.
    const bool read = FillUploadUnits(*XZDW, units_);
    XZDW->GridINI(0);
    return read;
}

std::vector<std::string> TSendData::PrepareUploadSet() {
    // Cleared first, so the early return below hands back an empty list and not the names of an
    // earlier set.
    names_.clear();
    const std::vector<int> marked = MarkedItems(*XZBB, tables_);
    const int row = orvenda::CurrentDataRow(*XZDW);
    if (marked.empty() || row < 0 || static_cast<std::size_t>(row) >= units_.size()) return names_;
    return BuildUploadSet(units_[static_cast<std::size_t>(row)], marked);
}

std::vector<std::string> TSendData::BuildUploadSet(const UploadUnit& unit, const std::vector<int>& tables) {
    // Staged under a work name: a run ended before the send does leaves nothing the next start
    // takes for data. The folder a modem send still reads stays until that send ends.
    if (sent_ && (DialUpGet == nullptr || !DialUpGet->Sending())) sent_.reset();
    // Replacing the pointer drops a set that was built earlier but never sent.
    staging_ = std::make_unique<files::WorkFolder>(Context().DataFolder);
    // The leading ::qv:: picks the free function; inside this class the plain name finds the
    // member.
    const UploadSet set = ::qv::BuildUploadSet(staging_->Path(), {unit}, tables, resultName_);
    if (!set.LeftOut.empty()) {
        // Names left out are reported together, as "(A B)" before the message, and the files that
        // were made still go on.
        std::string list;
        for (const std::string& name : set.LeftOut) list += (list.empty() ? "" : " ") + name;
        ShowPrompt(kPromptPlain, kMessageError, "(%s)%s", list.c_str(), Gb("文件名错").c_str());
    }
    if (set.Stopped || set.Names.empty()) {
        // The no-data message is for a build that ran through and made nothing; a stopped one adds
        // no message here.
        if (!set.Stopped) SayStop("上报文件没有数据");
        staging_.reset();
        names_.clear();
        return names_;
    }
    names_ = set.Names;
    return names_;
}

void TSendData::SendByModem(const std::vector<std::string>& names) {
    if (DialUpGet == nullptr || names.empty() || !staging_) return;
    const std::vector<char> nameSlots = exchange::ModemNameSlots(names);
    // The send reads the files as it goes: they stay until it ends.
    if (DialUpGet->SendFiles(static_cast<int>(names.size()), nameSlots.data(), "", staging_->Path())) {
        // The call is still reading, so the folder changes owner instead of being removed. The
        // next build lets it go once Sending() is false.
        sent_ = std::move(staging_);
    } else {
        // The send did not start, so the files go now and another try needs a new build.
        staging_.reset();
    }
}

void TSendData::SendByMail(const std::vector<std::string>& names) {
    if (names.empty() || !staging_) return;
    SendReportMail(exchange::kMailAggregatedData, names, staging_->Path());
    // Removed whatever the outcome of the mail call, so SendReportMail must be done with the files
    // when it returns.
    staging_.reset();
}

void RegisterAggSendData() {
    Forms().SendData = [](int mode) { ui::NewForm<TSendData>()->SetModeAndShow(mode); };
}

QV_REGISTER_FORM(TSendData)

}  // namespace qv::sumbrant
