/*
 * Takes the person from a list of files to a send over one of two routes. SetModeAndShow fixes the
 * mode, fills the destinations and the list, and goes modal only if the filling succeeds; OKClick
 * then gathers the ticked names, brings up the open tab's connection and hands them to the modem
 * dialog or to a TSMTPPOP. The open tab decides which connection counts, what the destinations are
 * and which sender runs, so a tab change refreshes them. Ticks are matched to names_ by index, so
 * grid and names_ must be filled together.
 */
#include "exchange/sendform/TSendData.h"

#include <algorithm>
#include <utility>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/picklists/FilePickList.h"
#include "core/shell/FormEntries.h"
#include "core/store/RecordFileCheck.h"
#include "exchange/modemform/TDialUpGet.h"
#include "exchange/modemline/TTapiDial.h"
#include "exchange/netform/TDialUpNet.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "exchange/sendform/SendRoutes.h"
#include "exchange/sendform/TSMTPPOP.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::FromQString;
using qv::ui::ToQString;
using qv::exchange::DialUpNet;

namespace {

bool NetConnected() { return qv::exchange::NetRouteUp(); }

constexpr const char* kCannotChange = "不能改变传输方式";
constexpr const char* kNoSettings = "没有进行网络设置,不能使用电子信箱";

}  // namespace

SendDataProfile OrvendaSendProfile() {
    SendDataProfile profile;
    // The global is read at each call, not once here, so a modem dialog made or dropped later is
    // still seen correctly.
    profile.modem = [] { return qv::exchange::DialUpGet; };
    profile.say = [](int kind, const std::string& gbText) {
        // The text goes in as an argument of "%s", so a percent sign in a file name is not taken
        // for a format.
        return qv::ShowCodedMessage(qv::kMsgNone, kind, "%s", gbText.c_str());
    };
    return profile;
}

// browseFolder_ copies from the member profile_, as the parameter has been moved from by then.
// This needs profile_ declared before browseFolder_ in the class.
TSendData::TSendData(QWidget* parent, SendDataProfile profile)
    : TForm(parent), profile_(std::move(profile)), browseFolder_(profile_.browseFolder) {
    SetBorderStyle(profile_.border);
    SetPosition(qv::ui::poScreenCenter);
    SetHelpContext(70100);
    SetClientSize(profile_.width, 440);

    Bhwl = qv::ui::AddToolButton(this, "Bhwl", Gb("电话拨号"), Gb("电话拨号传输数据"), QRect(8, 4, 96, 32), this, &TSendData::BhwlClick);
    FFile = qv::ui::AddToolButton(this, "FFile", Gb("浏览文件"), Gb("传输其他文件"), QRect(108, 4, 96, 32), this, &TSendData::FFileClick);
    OK = qv::ui::AddToolButton(this, "OK", Gb("开始传输"), "", QRect(208, 4, 96, 32), this, &TSendData::OKClick);
    Exit = qv::ui::AddToolButton(this, "Exit", Gb("退出 "), "", QRect(308, 4, 96, 32), this, &TSendData::ExitClick);

    TabCtrl = new qv::TCEOTabControl(this);
    TabCtrl->setObjectName("TabCtrl");
    TabCtrl->setGeometry(profile_.tabs);
    TabCtrl->AddTab(Gb("点对点传输"));
    TabCtrl->AddTab(Gb("电子信箱"));
    TabCtrl->UseTabMarks();
    TabCtrl->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { TabCtrlChanging(allow); }); };
    TabCtrl->OnChange = [this] { qv::ui::Guarded([this] { TabCtrlChange(); }); };

    const qv::ui::TRect page = TabCtrl->DisplayRect();
    Label1 = new QLabel(ToQString(Gb("传输到")), TabCtrl);
    Label1->setObjectName("Label1");
    Label1->setGeometry(page.Left + 8, page.Top + 10, profile_.labelWidth, 20);
    TOS = new QComboBox(TabCtrl);
    TOS->setObjectName("TOS");
    TOS->setEditable(false);
    TOS->setGeometry(page.Left + profile_.destinationLeft, page.Top + 8, profile_.destinationWidth, 24);

    // XZDB stays null from here on. SetUpLists, FillLists, ShowLists and NamesToSend as written
    // below all reach it, so a profile without a file list needs a class that overrides all four.
    if (!profile_.fileList) return;
    // The grid starts 40 below the page's top, clear of the destination box, which ends at 8 + 24
    // = 32. Taking 8 off the width and 44 off the height leaves a margin of 4 at the left, right
    // and bottom.
    XZDB = qv::MakeRowListGrid(TabCtrl, "XZDB",
                               QRect(page.Left + 4, page.Top + 40, page.Right - page.Left - 8, page.Bottom - page.Top - 44),
                               {40, 132, 83, 81, 69});

    Marks = qv::MakeMarkPanel(this, *XZDB, {QRect(8, 402, 60, 24), QRect(74, 400, 60, 28), QRect(140, 400, 60, 28)},
                              [this](bool) { XZDB->setFocus(); });
}

TSendData::~TSendData() = default;

// For UTF-8 literals of this source. Text that is already GB2312 goes to profile_.say directly, or
// it would be converted twice.
int TSendData::Say(int kind, const char* utf8Text) const { return profile_.say(kind, Gb(utf8Text)); }

void TSendData::FormCreate() {
    SetUpLists();
    TabCtrl->SetTabIndex(kPointToPointTab);
}

void TSendData::SetUpLists() {
    const char* titles[] = {"选择", "数据库名", "文件大小", "日期", "时间"};
    for (int col = 0; col < 5; ++col) XZDB->SetCells(col, 0, Gb(titles[col]));
}

void TSendData::SetModeAndShow(int mode) {
    EnsureCreated();
    mode_ = mode;
    Bhwl->setText(ToQString(Gb("电话拨号")));
    FillDestinations();
    if (!FillLists()) return;
    ShowModal();
}

bool TSendData::FillLists() {
    // Any mode but the code libraries becomes the databases, so the two-way choices on mode_ that
    // follow need no third case.
    mode_ = mode_ == qv::kPickCodeLibraries ? qv::kPickCodeLibraries : qv::kPickDatabases;
    SetCaption(Gb(mode_ == qv::kPickDatabases ? "数据库传输" : "代码库传输"));
    SetHelpContext(mode_ == qv::kPickDatabases ? 70100 : 70200);
    const int listed = ListFiles();
    // Three outcomes: 3 files give 3 and the dialog opens; an empty folder gives 0 and is reported
    // below; a failed listing gives -1 and has already been reported.
    if (listed > 0) return true;
    if (listed < 0) return false;  // said
    Say(qv::kMessageError, mode_ == qv::kPickDatabases ? "没有数据库,不能传输" : "没有代码库,不能传输");
    return false;
}

void TSendData::FormShow() {
    TabCtrl->SetImage(kPointToPointTab, TabCtrl->TabIndex() == kPointToPointTab ? 1 : 0);
    TabCtrl->SetImage(kMailTab, TabCtrl->TabIndex() == kMailTab ? 1 : 0);
    ShowLists();
    qv::exchange::FollowModemRoute(Modem(), this, [this] { UpdateDialCaption(); });
    // A call may already be up when the dialog opens, so the caption is set at once and not just
    // when the route changes.
    UpdateDialCaption();
}

void TSendData::ShowLists() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Qt gives a null primary screen when there is none, hence the fallback. The cast drops any
    // fraction: 120.5 becomes 120.
    const int ppi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : qv::ui::kPixelsPerInch;
    XZDB->ModifyScaled(ppi, qv::ui::ssBoth);
    XZDB->ClearMark();
    XZDB->setFocus();
}

int TSendData::ListFiles() {
    XZDB->SetCells(1, 0, Gb(mode_ == qv::kPickDatabases ? "数据库名" : "代码库名"));
    const std::optional<std::vector<qv::FileFindRecord>> listed = qv::ListPickFilesOrSay(mode_, 0);
    if (!listed) return -1;
    const std::vector<qv::FileFindRecord>& files = *listed;
    // With 305 files found, 300 are shown, and names_ stops at the same 300, so no tick can point
    // past it.
    const std::size_t shown = std::min(files.size(), kMaxFiles);
    names_.clear();
    XZDB->SetAvRow(static_cast<int>(shown));
    // An empty list keeps two rows, the titles and one data row, which the next loop blanks so
    // that no earlier file stays in view.
    if (shown == 0) XZDB->SetRowCount(2);
    for (int c = 0; c < XZDB->ColCount(); ++c) XZDB->SetCells(c, 1, "");
    for (std::size_t i = 0; i < shown; ++i) {
        names_.push_back(files[i].name);
        const auto texts = qv::FileRowTexts(files[i]);
        // Column 0 is left for the tick and row 0 for the titles, so file 0 has its name,
        // texts[0], in column 1 of row 1.
        for (int c = 0; c < 4; ++c) XZDB->SetCells(c + 1, static_cast<int>(i) + 1, texts[static_cast<std::size_t>(c)]);
    }
    XZDB->GridINI(0);
    return static_cast<int>(shown);
}

void TSendData::FillDestinations() {
    TOS->clear();
    // Disabled first, so a mail tab without a logon form, with mail switched off or without
    // recipients ends with an empty, disabled box.
    TOS->setEnabled(false);
    if (TabCtrl->TabIndex() == kPointToPointTab) {
        TOS->addItem(ToQString(Gb("拨通电话的计算机")));
        TOS->setEnabled(true);
    } else if (DialUpNet != nullptr && DialUpNet->Settings().Flag(qv::exchange::net::kUseMail)) {
        for (const std::string& to : DialUpNet->Settings().Recipients()) TOS->addItem(ToQString(to));
        TOS->setEnabled(TOS->count() > 0);
    }
    // An index of -1 is Qt's "nothing selected"; currentText is then empty.
    TOS->setCurrentIndex(TOS->count() > 0 ? 0 : -1);
}

// The tab index doubles as the route number here and in BhwlClick, so the Tab values must keep
// matching what RouteUp and DialOrHangUp expect.
bool TSendData::TabConnected() const { return qv::exchange::RouteUp(TabCtrl->TabIndex(), Modem()); }

void TSendData::UpdateDialCaption() { Bhwl->setText(ToQString(Gb(TabConnected() ? "挂断电话" : "电话拨号"))); }

void TSendData::TabCtrlChanging(bool& allowChange) {
    // TabIndex still gives the tab being left. The mail tab is held while its connection is up
    // because the dial button acts on the open tab's route: from the other tab it could not hang
    // this one up.
    const int old = TabCtrl->TabIndex();
    std::vector<const char*> refusals;
    if (old == kMailTab) {
        if (NetConnected()) refusals.push_back(kCannotChange);
    } else {
        const bool sending = Modem() != nullptr && Modem()->Sending();
        const bool noSettings = DialUpNet == nullptr || !DialUpNet->SettingsLoaded();
        if (profile_.everyRefusal) {
            if (noSettings) refusals.push_back(kNoSettings);
            if (sending) refusals.push_back(kCannotChange);
        } else if (sending) {
            refusals.push_back(kCannotChange);
        } else if (noSettings) {
            refusals.push_back(kNoSettings);
        }
    }
    for (const char* refusal : refusals) Say(qv::kMessageError, refusal);
    allowChange = refusals.empty();
    // The mark is taken off only when the change goes ahead, so a refused change leaves the old
    // tab marked. TabCtrlChange marks the new one.
    if (allowChange) TabCtrl->SetImage(old, 0);
}

void TSendData::TabCtrlChange() {
    TabCtrl->SetImage(TabCtrl->TabIndex(), 1);
    FillDestinations();
    UpdateDialCaption();
}

void TSendData::BhwlClick() {
    qv::exchange::DialOrHangUp(TabCtrl->TabIndex(), Modem());
    // The caption is worked out from the connection afresh, as a dial can fail or be given up.
    UpdateDialCaption();
}

std::vector<std::string> TSendData::NamesToSend() {
    std::vector<std::string> ticked;
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (XZDB->GetXzMark(static_cast<int>(i)) != 0) ticked.push_back(names_[i]);
    return ticked;
}

void TSendData::SendByModem(const std::vector<std::string>& names) {
    const qv::TaskContext& context = qv::Context();
    const std::string& folder = mode_ == qv::kPickCodeLibraries ? context.CodeFolder : context.DataFolder;
    const std::vector<char> nameSlots = qv::exchange::ModemNameSlots(names);
    // Modem() is not checked, so call this only with the modem route up, as OKClick does. The mark
    // goes before the name at the receiver: with BJ, QY.04Y arrives as BJQY.04Y.
    Modem()->SendFiles(static_cast<int>(names.size()), nameSlots.data(), context.CurrentTask.TransferMark, folder);
}

void TSendData::SendByMail(const std::vector<std::string>& names) { SendReportMail(mode_, names); }

bool TSendData::SendReportMail(int mailMode, const std::vector<std::string>& names, const std::string& folder) {
    // The mail object lives for this call alone, so the mail is over when SendMail returns; a
    // modem send runs on after SendFiles.
    TSMTPPOP mail(profile_.say);
    return mail.SendMail(mailMode, FromQString(TOS->currentText()), names, folder);
}

void TSendData::OKClick() {
    // The listed databases or code libraries are looked at before dialling: a file that cannot
    // go should not cost a call, and a damaged one is sent by neither route.
    if (profile_.fileList) {
        const std::vector<std::string> ticked = NamesToSend();
        const qv::TaskContext& context = qv::Context();
        const std::string& folder = mode_ == qv::kPickCodeLibraries ? context.CodeFolder : context.DataFolder;
        if (const std::string refusal = qv::RefuseUnwholeRecordFiles(folder, ticked, Gb("传送")); !refusal.empty()) {
            profile_.say(qv::kMessageError, refusal);
            return;
        }
    }
    if (!TabConnected()) BhwlClick();
    // Asked again because dialling may not have brought the connection up; without it nothing is
    // sent.
    if (!TabConnected()) return;
    // Fetched outside the check above, since a dialog without the file list skips that check and
    // supplies its names through its own override.
    const std::vector<std::string> names = NamesToSend();
    if (names.empty()) return;
    if (TabCtrl->TabIndex() == kMailTab) {
        SendByMail(names);
    } else {
        SendByModem(names);
    }
}

void TSendData::FFileClick() {
    // Orvenda's mail route sends the task's listed files only.
    if (!profile_.browseFromMailTab && TabCtrl->TabIndex() != kPointToPointTab) return;
    qv::ui::FileDialogSpec spec;
    spec.title = Gb("选择要传输的文件");
    spec.folder = browseFolder_;
    spec.defaultExt = "*.*";
    const std::optional<std::string> chosen = qv::ui::Seam().RunFileDialog(qv::ui::FileDialogKind::Open, spec);
    if (!chosen) return;
    // A file outside the machine's drives comes as a host path: it is sent all the same.
    const qv::exchange::BrowsedFile file = qv::exchange::SplitBrowsedPath(*chosen);
    // Kept before the file is checked, so the next browse opens in this folder even if the file is
    // refused. A cancelled choice leaves the old folder.
    browseFolder_ = file.folder;
    // Said before dialling: a file that cannot go should not cost a call.
    if (const std::string problem = qv::exchange::BrowsedFileProblem(file); !problem.empty()) {
        profile_.say(qv::kMessageError, problem);
        return;
    }
    if (!qv::exchange::ModemRouteUp(Modem())) BhwlClick();
    if (!qv::exchange::ModemRouteUp(Modem())) return;
    const std::vector<char> nameSlots = qv::exchange::ModemNameSlots({file.name});
    // The count must match the names in nameSlots, here one. The transfer mark is empty, unlike
    // for the listed files. True means the send was taken on, not that it has finished.
    if (Modem()->SendFiles(1, nameSlots.data(), "", file.folder)) return;
    // The line refused the send (a transfer still running, the call gone): say why.
    const std::string why = Modem()->TDial->LastError();
    // The line's reason is added without conversion, so it has to be GB2312 already; with no
    // reason the message is "传输失败" alone.
    profile_.say(qv::kMessageError, Gb("传输失败") + (why.empty() ? std::string() : ": " + why));
}

void TSendData::ExitClick() { Close(); }

void TSendData::FormCloseQuery(bool& canClose) {
    canClose = qv::exchange::HangUpBeforeClose(Modem(), [this](const std::string& question) {
        // Any answer but kAnswerYes counts as no, which keeps the dialog and its connection as
        // they are.
        return profile_.say(qv::kMessageYesNo, question) == qv::kAnswerYes;
    });
}

void RegisterSendData() {
    // Each opening makes a new form, which lives until the modal SetModeAndShow returns. Ticks and
    // the last browsed folder therefore do not carry over to the next opening.
    qv::orvenda::Forms().SendFiles = [](int mode) { qv::ui::NewForm<TSendData>()->SetModeAndShow(mode); };
}

QV_REGISTER_FORM(TSendData)

}  // namespace orvenda
