#include "aggregation/core/sendform/TSendData.h"

#include <algorithm>
#include <array>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/shell/TDialUpGet.h"
#include "aggregation/tables/uploadform/UploadLists.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/taskmgr/TaskListGrids.h"
#include "exchange/netform/TDialUpNet.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "exchange/netsettings/TransferMail.h"
#include "exchange/sendform/SendRoutes.h"
#include "exchange/sendform/TSMTPPOP.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace {

constexpr std::array<int, 2> kSendUnitWidths = {36, 212};
constexpr std::array<const char*, 2> kSendUnitTitles = {"选择", "上报单位"};
constexpr std::array<int, 2> kSendTableWidths = {36, 275};
constexpr std::array<const char*, 2> kSendTableTitles = {"选择", "报表名称"};

bool SendNetConnected() { return exchange::NetRouteUp(); }
bool SendModemConnected() { return exchange::ModemRouteUp(DialUpGet); }

void SayStop(const char* utf8) { ShowPrompt(kPromptPlain, kMessageError, "%s", Gb(utf8).c_str()); }

}  // namespace

TSendData::TSendData(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("汇总数据传输"));
    SetBorderStyle(ui::bsToolWindow);
    SetPosition(ui::poScreenCenter);
    SetHelpContext(70100);
    SetClientSize(600, 440);

    Bhwl = ui::AddToolButton(this, "Bhwl", Gb("电话拨号"), Gb("电话拨号传输数据"), QRect(8, 4, 96, 32), this, &TSendData::BhwlClick);
    FFile = ui::AddToolButton(this, "FFile", Gb("浏览文件"), Gb("传输其他文件"), QRect(108, 4, 96, 32), this, &TSendData::FFileClick);
    OK = ui::AddToolButton(this, "OK", Gb("开始传输"), "", QRect(208, 4, 96, 32), this, &TSendData::OKClick);
    Exit = ui::AddToolButton(this, "Exit", Gb("退出 "), "", QRect(308, 4, 96, 32), this, &TSendData::ExitClick);

    TabCtrl = new TCEOTabControl(this);
    TabCtrl->setObjectName("TabCtrl");
    TabCtrl->setGeometry(4, 40, 592, 396);
    TabCtrl->AddTab(Gb("点对点传输"));
    TabCtrl->AddTab(Gb("电子信箱"));
    TabCtrl->UseTabMarks();
    TabCtrl->OnChanging = [this](bool& allow) { ui::Guarded([&] { TabCtrlChanging(allow); }); };
    TabCtrl->OnChange = [this] { ui::Guarded([this] { TabCtrlChange(); }); };

    const ui::TRect page = TabCtrl->DisplayRect();
    Label1 = new QLabel(ui::ToQString(Gb("传输到")), TabCtrl);
    Label1->setObjectName("Label1");
    Label1->setGeometry(page.Left + 8, page.Top + 10, 48, 20);
    TOS = new QComboBox(TabCtrl);
    TOS->setObjectName("TOS");
    TOS->setGeometry(page.Left + 60, page.Top + 8, 260, 24);
    YFXZ = new QComboBox(TabCtrl);
    YFXZ->setObjectName("YFXZ");
    YFXZ->setGeometry(page.Left + 330, page.Top + 8, 180, 24);
    // A statistics result chosen here gives the fixed tables' values, as in the upload manager.
    QObject::connect(YFXZ, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int i) {
        resultName_ = i >= 0 && static_cast<std::size_t>(i) < results_.size() ? results_[static_cast<std::size_t>(i)] : "";
    });

    const int top = page.Top + 40;
    const int height = page.Bottom - top - 4;
    XZDW = new TMyStringGrid(TabCtrl);
    XZDW->setObjectName("XZDW");
    XZDW->setGeometry(page.Left + 4, top, 260, height);
    XZBB = new TMyStringGrid(TabCtrl);
    XZBB->setObjectName("XZBB");
    XZBB->setGeometry(page.Left + 268, top, page.Right - page.Left - 272, height);
}

TSendData::~TSendData() = default;

void TSendData::FormCreate() {
    orvenda::SetUpListGrid(*XZDW, {kSendUnitWidths, kSendUnitTitles, {1}, 1, false});
    orvenda::SetUpListGrid(*XZBB, {kSendTableWidths, kSendTableTitles, {1}, 1, true});
    TabCtrl->SetTabIndex(kPointToPointTab);
}

void TSendData::SetModeAndShow(int mode) {
    EnsureCreated();
    mode_ = mode;
    Bhwl->setText(ui::ToQString(Gb("电话拨号")));
    FillDestinations();
    FillTables();
    FillUnits();
    resultName_.clear();
    results_ = FillPeriodEntries(*YFXZ);
    ShowModal();
}

void TSendData::FormShow() {
    TabCtrl->SetImage(kPointToPointTab, TabCtrl->TabIndex() == kPointToPointTab ? 1 : 0);
    TabCtrl->SetImage(kMailTab, TabCtrl->TabIndex() == kMailTab ? 1 : 0);
    XZDW->GridINI(0);
    XZDW->setFocus();
    exchange::FollowModemRoute(DialUpGet, this, [this] { UpdateDialCaption(); });
    UpdateDialCaption();
}

void TSendData::FillDestinations() {
    TOS->clear();
    TOS->setEnabled(false);
    if (TabCtrl->TabIndex() == kPointToPointTab) {
        TOS->addItem(ui::ToQString(Gb("拨通电话的计算机")));
        TOS->setEnabled(true);
    } else if (exchange::DialUpNet != nullptr && exchange::DialUpNet->Settings().Flag(exchange::net::kUseMail)) {
        for (const std::string& to : exchange::DialUpNet->Settings().Recipients()) TOS->addItem(ui::ToQString(to));
        TOS->setEnabled(TOS->count() > 0);
    }
    TOS->setCurrentIndex(TOS->count() > 0 ? 0 : -1);
}

void TSendData::FillTables() { tables_ = FillUploadTables(*XZBB); }

void TSendData::FillUnits() {
    units_ = FillUploadUnits(*XZDW);
    XZDW->GridINI(0);
}

bool TSendData::TabConnected() const { return TabCtrl->TabIndex() == kMailTab ? SendNetConnected() : SendModemConnected(); }

void TSendData::UpdateDialCaption() { Bhwl->setText(ui::ToQString(Gb(TabConnected() ? "挂断电话" : "电话拨号"))); }

void TSendData::TabCtrlChanging(bool& allowChange) {
    const int old = TabCtrl->TabIndex();
    allowChange = true;
    if (old == kPointToPointTab) {
        if (exchange::DialUpNet == nullptr || !exchange::DialUpNet->SettingsLoaded()) {
            SayStop("没有进行网络设置,不能使用电子信箱");
            allowChange = false;
        }
        if (DialUpGet != nullptr && DialUpGet->Sending()) {
            SayStop("不能改变传输方式");
            allowChange = false;
        }
    } else if (SendNetConnected()) {
        SayStop("不能改变传输方式");
        allowChange = false;
    }
    if (allowChange) TabCtrl->SetImage(old, 0);
}

void TSendData::TabCtrlChange() {
    TabCtrl->SetImage(TabCtrl->TabIndex(), 1);
    FillDestinations();
    UpdateDialCaption();
}

void TSendData::BhwlClick() {
    exchange::DialOrHangUp(TabCtrl->TabIndex(), DialUpGet);
    UpdateDialCaption();
}

std::vector<std::string> TSendData::PrepareUploadSet() {
    names_.clear();
    const std::vector<int> marked = MarkedItems(*XZBB, tables_);
    const int row = orvenda::CurrentDataRow(*XZDW);
    if (marked.empty() || row < 0 || static_cast<std::size_t>(row) >= units_.size()) return names_;
    return BuildUploadSet(units_[static_cast<std::size_t>(row)], marked);
}

std::vector<std::string> TSendData::BuildUploadSet(const UploadUnit& unit, const std::vector<int>& tables) {
    const std::string staging = UploadStagingFolder();
    const UploadSet set = ::qv::BuildUploadSet(staging, {unit}, tables, resultName_);
    if (!set.LeftOut.empty()) {
        std::string list;
        for (const std::string& name : set.LeftOut) list += (list.empty() ? "" : " ") + name;
        ShowPrompt(kPromptPlain, kMessageError, "(%s)%s", list.c_str(), Gb("文件名错").c_str());
    }
    if (set.Stopped || set.Names.empty()) {
        if (!set.Stopped) SayStop("上报文件没有数据");
        const StagingFolder emptied(staging);
        names_.clear();
        return names_;
    }
    names_ = set.Names;
    return names_;
}

void TSendData::SendByModem(const std::vector<std::string>& names) {
    if (DialUpGet == nullptr || names.empty()) return;
    const std::vector<char> nameSlots = exchange::ModemNameSlots(names);
    DialUpGet->SendFiles(static_cast<int>(names.size()), nameSlots.data(), "", UploadStagingFolder());
}

void TSendData::SendByMail(const std::vector<std::string>& names) {
    if (names.empty()) return;
    ::orvenda::TSMTPPOP mail;
    mail.SendMail(exchange::kMailAggregatedData, ui::FromQString(TOS->currentText()), names);
}

void TSendData::OKClick() {
    if (!TabConnected()) BhwlClick();
    if (!TabConnected()) return;
    const std::vector<std::string> names = PrepareUploadSet();
    if (names.empty()) return;
    if (TabCtrl->TabIndex() == kMailTab) {
        SendByMail(names);
    } else {
        SendByModem(names);
    }
}

void TSendData::FFileClick() {
    ui::FileDialogSpec spec;
    spec.title = Gb("选择要传输的文件");
    spec.folder = browseFolder_;
    spec.defaultExt = "*.*";
    const std::optional<std::string> chosen = ui::Seam().RunFileDialog(ui::FileDialogKind::Open, spec);
    if (!chosen) return;
    const std::string path = text::UpperCase(*chosen);
    const std::size_t cut = path.find_last_of('\\');
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    browseFolder_ = folder;
    if (!SendModemConnected()) BhwlClick();
    if (!SendModemConnected()) return;
    const std::vector<char> nameSlots = exchange::ModemNameSlots({name});
    DialUpGet->SendFiles(1, nameSlots.data(), "", folder);
}

void TSendData::ExitClick() { Close(); }

void TSendData::FormCloseQuery(bool& canClose) {
    canClose = exchange::HangUpBeforeClose(DialUpGet, [](const std::string& question) {
        return ShowPrompt(kPromptPlain, kMessageYesNo, "%s", question.c_str()) == kAnswerYes;
    });
}

void RegisterAggSendData() {
    Forms().SendData = [](int mode) { ui::NewForm<TSendData>()->SetModeAndShow(mode); };
}

QV_REGISTER_FORM(TSendData)

}  // namespace qv::sumbrant
