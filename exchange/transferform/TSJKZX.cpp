#include "exchange/transferform/TSJKZX.h"

#include <functional>

#include <QtCore/QSignalBlocker>
#include <QtGui/QFocusEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/picklists/FilePickList.h"
#include "core/progress/TSTEP.h"
#include "exchange/transferform/TransferTargets.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

// The texts and help contexts of a mode.
struct ModeTexts {
    const char* caption;
    const char* tabs[3];
    int help[3];
    const char* taskColumn;
    const char* folderColumn;
};

ModeTexts TextsOf(int mode) {
    switch (mode) {
        case qv::kTransferCodeLibraries:
            return {"代码库卸出、装入与删除", {"代码库卸出", "代码库装入", "代码库删除"}, {14410, 14420, 14430},
                    "代码库名", "代码库-报入路径"};
        case qv::kTransferStatistics:
            return {"统计结果卸出、装入与删除", {"统计结果卸出", "统计结果装入", "统计结果删除"},
                    {14710, 14720, 14730}, "统计结果名", "统计结果-报入路径"};
        default:
            return {"数据库卸出、装入与删除", {"数据库卸出", "数据库装入", "数据库删除"}, {14310, 14320, 14330},
                    "数据库名", "数据库-报入路径"};
    }
}

constexpr const char* kOkCaption[] = {"开始卸出", "开始装入", "开始删除"};
constexpr const char* kMarkCaption[] = {"删除软盘文件", "覆盖老文件", "放入回收站"};

// Runs `left` when a person moves the focus out of the watched control. Only a person moving
// on counts: not its list dropping down, a message box taking the window, or the form moving
// the focus itself.
class LeaveFilter : public QObject {
public:
    LeaveFilter(QWidget* watched, std::function<void()> left) : QObject(watched), left_(std::move(left)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::MouseFocusReason) left_();
        }
        return false;
    }

private:
    std::function<void()> left_;
};

}  // namespace

TSJKZX::TSJKZX(QWidget* parent) : TForm(parent) {
    SetBorderStyle(qv::ui::bsDialog);
    SetPosition(qv::ui::poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(520, 400);
    SetFont(qv::ui::MakeFont("宋体", -12));

    ZxCtrl = new qv::TCEOTabControl(this);
    ZxCtrl->setObjectName("ZxCtrl");
    ZxCtrl->setGeometry(8, 8, 504, 340);
    for (int tab = 0; tab < 3; ++tab) ZxCtrl->AddTab(Gb(TextsOf(0).tabs[tab]));
    ZxCtrl->UseTabMarks();
    ZxCtrl->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { ZxCtrlChanging(allow); }); };
    ZxCtrl->OnChange = [this] { qv::ui::Guarded([this] { ZxCtrlChange(); }); };

    const qv::ui::TRect page = ZxCtrl->DisplayRect();
    Label1 = new QLabel(ToQString(Gb("卸出到")), ZxCtrl);
    Label1->setObjectName("Label1");
    Label1->setGeometry(page.Left + 8, page.Top + 10, 50, 20);
    TOS = new QComboBox(ZxCtrl);
    TOS->setObjectName("TOS");
    TOS->setEditable(true);
    TOS->setGeometry(page.Left + 60, page.Top + 8, 220, 24);
    connect(TOS, &QComboBox::activated, this, [this] { qv::ui::Guarded([this] { TOSChange(); }); });
    connect(TOS->lineEdit(), &QLineEdit::returnPressed, this, [this] { qv::ui::Guarded([this] { TOSExit(); }); });
    // The person leaving the box (by Tab or the mouse) runs its exit handler.
    new LeaveFilter(TOS, [this] {
        if (!TOS->currentText().isEmpty()) qv::ui::Guarded([this] { TOSExit(); });
    });
    ProMark = new QCheckBox(ToQString(Gb(kMarkCaption[kUnloadTab])), ZxCtrl);
    ProMark->setObjectName("ProMark");
    ProMark->setGeometry(page.Left + 300, page.Top + 10, 140, 20);
    ProMark->setChecked(true);
    connect(ProMark, &QCheckBox::clicked, this, [this] { qv::ui::Guarded([this] { ProMarkClick(); }); });

    XZDB = new qv::TMyStringGrid(ZxCtrl);
    XZDB->setObjectName("XZDB");
    XZDB->setGeometry(page.Left + 4, page.Top + 40, page.Right - page.Left - 8, page.Bottom - page.Top - 44);
    XZDB->SetColCount(5);
    XZDB->SetFixedRows(1);
    XZDB->SetFixedCols(1);
    XZDB->SetRowCount(2);
    const int widths[] = {40, 130, 100, 90, 70};
    for (int c = 0; c < 5; ++c) XZDB->SetColWidths(c, widths[c]);
    XZDB->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine, qv::goRowSelect,
                      qv::goDrawFocusSelected});

    marks_ = qv::MakeMarkPanel(this, *XZDB, {QRect(8, 362, 60, 24), QRect(74, 360, 60, 28), QRect(140, 360, 60, 28)},
                               [this](bool) { XZDB->setFocus(); });

    auto button = [this](const char* name, const char* caption, int x, void (TSJKZX::*handler)()) {
        auto* b = new QPushButton(ToQString(Gb(caption)), this);
        b->setObjectName(name);
        b->setGeometry(x, 360, 90, 30);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        return b;
    };
    OK = button("OK", kOkCaption[kUnloadTab], 320, &TSJKZX::OKClick);
    Exit = button("Exit", "退出 ", 420, &TSJKZX::ExitClick);
}

TSJKZX::~TSJKZX() = default;

void TSJKZX::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int ppi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : qv::ui::kPixelsPerInch;
    XZDB->ModifyScaled(ppi, qv::ui::ssBoth);
    const char* titles[] = {"选择", "数据库名", "文件大小", "日期", "时间"};
    for (int col = 0; col < 5; ++col) XZDB->SetCells(col, 0, Gb(titles[col]));
}

int TSJKZX::SetModeAndShow(int mode) {
    EnsureCreated();
    mode_ = qv::TransferModeOf(mode);
    const ModeTexts texts = TextsOf(mode_.Mode);
    SetCaption(Gb(texts.caption));
    for (int tab = 0; tab < 3; ++tab) ZxCtrl->TabBar()->setTabText(tab, ToQString(Gb(texts.tabs[tab])));
    SetHelpContext(texts.help[kUnloadTab]);
    FillTargets();
    SelectFirstTarget();
    ListFileGrid(0);
    ShowModal();
    return 1;
}

void TSJKZX::FormShow() {
    for (int tab = 0; tab < ZxCtrl->TabCount(); ++tab) ZxCtrl->SetImage(tab, 0);
    if (names_.empty()) {
        ShowLoadTab();
    } else {
        ZxCtrl->SetTabIndex(kUnloadTab);
        ZxCtrlChange();
    }
}

void TSJKZX::ShowLoadTab() {
    ZxCtrl->SetTabIndex(kLoadTab);
    ZxCtrlChange();
}

void TSJKZX::FormKeyPress(char& key) {
    if (key == 27) {
        key = 0;
        ExitClick();
    }
}

void TSJKZX::ExitClick() { Close(); }

void TSJKZX::ProMarkClick() {
    if (XZDB->isEnabled()) {
        XZDB->setFocus();
    } else {
        OK->setFocus();
    }
}

void TSJKZX::FillTargets() {
    const QSignalBlocker quiet(TOS);
    TOS->clear();
    for (const std::string& target : TransferTargets(mode_.InOutPaths)) TOS->addItem(ToQString(target));
}

void TSJKZX::SelectFirstTarget() {
    const QSignalBlocker quiet(TOS);
    TOS->setCurrentIndex(TOS->count() > 0 ? 0 : -1);
}

int TSJKZX::ListFileGrid(int source) {
    const std::vector<qv::FileFindRecord> files = qv::ListTransferFiles(mode_, source == 0 ? std::string() : checked_);
    const ModeTexts texts = TextsOf(mode_.Mode);
    XZDB->SetCells(1, 0, Gb(source == 0 ? texts.taskColumn : texts.folderColumn));
    names_.clear();
    // The grid shows the first 300 files; the lists themselves have no fixed room.
    const std::size_t shown = std::min<std::size_t>(files.size(), 300);
    XZDB->SetAvRow(static_cast<int>(shown));
    if (shown == 0) XZDB->SetRowCount(2);
    for (int c = 0; c < XZDB->ColCount(); ++c) XZDB->SetCells(c, 1, "");
    for (std::size_t i = 0; i < shown; ++i) {
        names_.push_back(files[i].name);
        const auto texts4 = qv::FileRowTexts(files[i]);
        for (int c = 0; c < 4; ++c) XZDB->SetCells(c + 1, static_cast<int>(i) + 1, texts4[static_cast<std::size_t>(c)]);
    }
    XZDB->GridINI(0);
    return static_cast<int>(shown);
}

int TSJKZX::CheckTarget(int mode) {
    checkedKind_ = CheckTransferTarget(qv::ui::FromQString(TOS->currentText()), mode, checked_);
    return checkedKind_;
}

qv::Progress& TSJKZX::RunProgress() {
    if (progress_ != nullptr) return *progress_;
    ownProgress_ = qv::ui::NewForm<qv::TSTEP>();
    return *ownProgress_;
}

std::vector<std::string> TSJKZX::MarkedNames() const {
    std::vector<std::string> marked;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (XZDB->GetXzMark(static_cast<int>(i)) != 0) marked.push_back(names_[i]);
    }
    return marked;
}

int TSJKZX::UnloadToFloppies() {
    return qv::UnloadFilesToFloppies(mode_, 1, ProMark->isChecked(), MarkedNames(), RunProgress());
}

int TSJKZX::LoadFromFloppies() { return qv::LoadFilesFromFloppies(mode_, 1, ProMark->isChecked(), RunProgress()); }

int TSJKZX::CopyWithFolder() {
    if (ZxCtrl->TabIndex() == kUnloadTab) return qv::CopyFilesToFolder(mode_, MarkedNames(), checked_);
    return qv::CopyFilesFromFolder(mode_, MarkedNames(), checked_, ProMark->isChecked());
}

void TSJKZX::ZxCtrlChanging(bool& allowChange) {
    const int old = ZxCtrl->TabIndex();
    if (old == kLoadTab && ListFileGrid(0) == 0) {
        allowChange = false;  // a task without such files can only load
        return;
    }
    savedRow_ = XZDB->Row();
    savedTop_ = XZDB->TopRow();
    ZxCtrl->SetImage(old, 0);
    if (old == kLoadTab) XZDB->setEnabled(true);
}

void TSJKZX::ZxCtrlChange() {
    const int tab = ZxCtrl->TabIndex();
    ZxCtrl->SetImage(tab, 1);
    XZDB->ClearMark();
    if (savedRow_ >= XZDB->FixedRows() && savedRow_ < XZDB->RowCount()) XZDB->SetRow(savedRow_);
    if (savedTop_ >= XZDB->FixedRows() && savedTop_ < XZDB->RowCount()) XZDB->SetTopRow(savedTop_);
    SetHelpContext(TextsOf(mode_.Mode).help[tab]);
    OK->setText(ToQString(Gb(kOkCaption[tab])));
    ProMark->setText(ToQString(Gb(kMarkCaption[tab])));
    ProMark->setChecked(true);
    const bool targets = tab != kDeleteTab;
    TOS->setVisible(targets);
    Label1->setVisible(targets);
    XZDB->setEnabled(tab != kLoadTab);
    if (targets) {
        Label1->setText(ToQString(Gb(tab == kUnloadTab ? "卸出到" : "来源于")));
        FillTargets();
        SelectFirstTarget();
    }
    if (tab == kLoadTab) {
        OK->setFocus();
        TOSChange();  // a first entry that is a folder lists its files at once
    } else {
        XZDB->setFocus();
    }
    for (QWidget* control : {static_cast<QWidget*>(marks_.CtMark), static_cast<QWidget*>(marks_.AllChiose),
                             static_cast<QWidget*>(marks_.AllClear)}) {
        control->setEnabled(XZDB->isEnabled());
    }
}

void TSJKZX::TOSChange() {
    if (ZxCtrl->TabIndex() != kLoadTab) return;
    if (!TOS->currentText().isEmpty() && CheckTarget(0) == kTargetFolder) {
        XZDB->setEnabled(true);
        ListFileGrid(1);
    } else {
        ListFileGrid(0);
        XZDB->setEnabled(false);
    }
    for (QWidget* control : {static_cast<QWidget*>(marks_.CtMark), static_cast<QWidget*>(marks_.AllChiose),
                             static_cast<QWidget*>(marks_.AllClear)}) {
        control->setEnabled(XZDB->isEnabled());
    }
}

void TSJKZX::TOSExit() {
    std::string checked;
    if (CheckTransferTarget(qv::ui::FromQString(TOS->currentText()), 0, checked) == kTargetRefused) {
        TOS->setFocus();
        return;
    }
    {
        const QSignalBlocker quiet(TOS);
        int index = TOS->findText(ToQString(checked));
        if (index < 0) {
            TOS->addItem(ToQString(checked));
            index = TOS->count() - 1;
        }
        TOS->setCurrentIndex(index);
    }
    TOSChange();
}

void TSJKZX::OKClick() {
    switch (ZxCtrl->TabIndex()) {
        case kUnloadTab: {
            const int kind = CheckTarget(2);
            if (kind == kTargetFloppySet) {
                UnloadToFloppies();
            } else if (kind == kTargetFolder) {
                CopyWithFolder();
            }
            XZDB->ClearMark();
            break;
        }
        case kLoadTab: {
            const int kind = CheckTarget(1);
            int loaded = 0;
            if (kind == kTargetFloppySet) {
                loaded = LoadFromFloppies();
            } else if (kind == kTargetFolder) {
                loaded = CopyWithFolder();
            }
            if (loaded >= 1) {
                SelectFirstTarget();
                ListFileGrid(0);
                XZDB->ClearMark();
            }
            break;
        }
        case kDeleteTab: {
            const std::vector<std::string> marked = MarkedNames();
            if (marked.empty()) break;
            qv::DeleteTransferFiles(mode_, marked, ProMark->isChecked());
            if (ListFileGrid(0) == 0) {
                ZxCtrl->SetImage(kDeleteTab, 0);
                ShowLoadTab();
            }
            break;
        }
    }
}

QV_REGISTER_FORM(TSJKZX)

}  // namespace orvenda
