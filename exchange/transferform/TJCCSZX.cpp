#include "exchange/transferform/TJCCSZX.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/picklists/TablePickList.h"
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

constexpr int kHelp[] = {14210, 14220, 14230};
constexpr const char* kOkCaption[] = {"开始卸出", "开始装入", "开始删除"};
constexpr const char* kMarkCaption[] = {"删除软盘内容", "覆盖原有文件", "放入回收站"};

}  // namespace

TJCCSZX::TJCCSZX(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("基层参数卸出、装入与删除"));
    SetBorderStyle(qv::ui::bsDialog);
    SetPosition(qv::ui::poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(460, 380);
    SetFont(qv::ui::MakeFont("宋体", -12));
    SetHelpContext(kHelp[kUnloadTab]);

    ZxCtrl = new qv::TCEOTabControl(this);
    ZxCtrl->setObjectName("ZxCtrl");
    ZxCtrl->setGeometry(8, 8, 444, 324);
    for (const char* tab : {"基层参数卸出", "基层参数装入", "基层参数删除"}) ZxCtrl->AddTab(Gb(tab));
    ZxCtrl->UseTabMarks();
    ZxCtrl->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { ZxCtrlChanging(allow); }); };
    ZxCtrl->OnChange = [this] { qv::ui::Guarded([this] { ZxCtrlChange(); }); };

    const qv::ui::TRect page = ZxCtrl->DisplayRect();
    Label1 = new QLabel(ToQString(Gb("卸出到")), ZxCtrl);
    Label1->setObjectName("Label1");
    Label1->setGeometry(page.Left + 8, page.Top + 10, 50, 20);
    TO = new QComboBox(ZxCtrl);
    TO->setObjectName("TO");
    TO->setEditable(false);
    TO->setGeometry(page.Left + 60, page.Top + 8, 200, 24);
    connect(TO, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { TOChange(); }); });
    ProMark = new QCheckBox(ToQString(Gb(kMarkCaption[kUnloadTab])), ZxCtrl);
    ProMark->setObjectName("ProMark");
    ProMark->setGeometry(page.Left + 276, page.Top + 10, 140, 20);
    ProMark->setChecked(true);

    XZBB = new qv::TMyStringGrid(ZxCtrl);
    XZBB->setObjectName("XZBB");
    XZBB->setGeometry(page.Left + 4, page.Top + 40, page.Right - page.Left - 8, page.Bottom - page.Top - 44);
    XZBB->SetColCount(2);
    XZBB->SetFixedRows(1);
    XZBB->SetFixedCols(1);
    XZBB->SetRowCount(2);
    XZBB->SetColWidths(0, 40);
    XZBB->SetColWidths(1, 380);
    XZBB->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine, qv::goRowSelect,
                      qv::goDrawFocusSelected});

    auto button = [this](const char* name, const char* caption, int x, void (TJCCSZX::*handler)()) {
        auto* b = new QPushButton(ToQString(Gb(caption)), this);
        b->setObjectName(name);
        b->setGeometry(x, 342, 90, 30);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        return b;
    };
    OK = button("OK", kOkCaption[kUnloadTab], 250, &TJCCSZX::OKClick);
    Exit = button("Exit", "退出 ", 350, &TJCCSZX::ExitClick);
}

TJCCSZX::~TJCCSZX() = default;

void TJCCSZX::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int ppi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : qv::ui::kPixelsPerInch;
    XZBB->ModifyScaled(ppi, qv::ui::ssBoth);
    XZBB->SetCells(0, 0, Gb("选择"));
    XZBB->SetCells(1, 0, Gb("报 表 名 称"));
}

int TJCCSZX::PrepareAndShow() {
    EnsureCreated();
    FillTargets();
    SelectFirstTarget();
    ListTables(0);
    ShowModal();
    return 1;
}

void TJCCSZX::FormShow() {
    for (int tab = 0; tab < ZxCtrl->TabCount(); ++tab) ZxCtrl->SetImage(tab, 0);
    const int tab = tableCount_ > 0 ? kUnloadTab : kLoadTab;
    ZxCtrl->SetTabIndex(tab);
    ZxCtrlChange();
}

void TJCCSZX::FormKeyPress(char& key) {
    if (key == 27) {
        key = 0;
        ExitClick();
    }
}

void TJCCSZX::ExitClick() { Close(); }

void TJCCSZX::FillTargets() {
    const QSignalBlocker quiet(TO);
    TO->clear();
    for (const std::string& target : TransferTargets(true)) TO->addItem(ToQString(target));
}

void TJCCSZX::SelectFirstTarget() {
    const QSignalBlocker quiet(TO);
    TO->setCurrentIndex(TO->count() > 0 ? 0 : -1);
}

int TJCCSZX::ListTables(int source) {
    std::vector<std::string> rows;
    if (source == 0) {
        const qv::TableList tables = qv::ListTables(qv::kPickBaseTables, false);
        tableCount_ = tables.tableCount;
        rows = tables.entries;
        packages_.clear();
    } else {
        packages_ = qv::ListParameterPackages(checked_);
        for (const qv::ParameterPackage& package : packages_) rows.push_back(" " + package.Task.Name);
    }
    XZBB->SetAvRow(static_cast<int>(rows.size()));
    if (rows.empty()) XZBB->SetRowCount(2);
    for (int c = 0; c < XZBB->ColCount(); ++c) XZBB->SetCells(c, 1, "");
    // The grid shows the first 300 rows; the lists themselves have no fixed room.
    for (std::size_t i = 0; i < rows.size() && i < 300; ++i) XZBB->SetCells(1, static_cast<int>(i) + 1, rows[i]);
    XZBB->GridINI(source == 0 ? 0 : 1);
    return static_cast<int>(rows.size());
}

int TJCCSZX::CheckTarget(int mode) {
    checkedKind_ = CheckTransferTarget(qv::ui::FromQString(TO->currentText()), mode, checked_);
    return checkedKind_;
}

qv::Progress& TJCCSZX::RunProgress() {
    if (progress_ != nullptr) return *progress_;
    ownProgress_ = qv::ui::NewForm<qv::TSTEP>();
    return *ownProgress_;
}

int TJCCSZX::UnloadParameters() { return qv::UnloadParameters(1, ProMark->isChecked(), RunProgress()); }

int TJCCSZX::LoadParameters() { return qv::LoadParameters(1, ProMark->isChecked(), RunProgress()); }

int TJCCSZX::PackParameters() { return qv::PackParameters(checked_); }

int TJCCSZX::LoadPackage() {
    const int i = XZBB->Row() - XZBB->FixedRows();
    if (i < 0 || static_cast<std::size_t>(i) >= packages_.size()) return 0;
    const qv::ParameterPackage& package = packages_[static_cast<std::size_t>(i)];
    return qv::LoadParameterPackage(checked_, package.Name, " " + package.Task.Name);
}

int TJCCSZX::DeleteParameters() { return qv::DeleteParameters(ProMark->isChecked()); }

void TJCCSZX::ZxCtrlChanging(bool& allowChange) {
    const int old = ZxCtrl->TabIndex();
    if (old == kLoadTab && ListTables(0) == 0) {
        allowChange = false;  // a task without parameters can only load
        return;
    }
    savedRow_ = XZBB->Row();
    savedTop_ = XZBB->TopRow();
    ZxCtrl->SetImage(old, 0);
    if (old == kUnloadTab || old == kLoadTab) XZBB->MultiSelect = true;
    if (old == kDeleteTab) {
        TO->setVisible(true);
        Label1->setVisible(true);
    }
}

void TJCCSZX::ZxCtrlChange() {
    const int tab = ZxCtrl->TabIndex();
    ZxCtrl->SetImage(tab, 1);
    XZBB->MultiSelect = true;
    XZBB->setEnabled(true);
    XZBB->ClearMark();
    if (savedRow_ >= XZBB->FixedRows() && savedRow_ < XZBB->RowCount()) XZBB->SetRow(savedRow_);
    if (savedTop_ >= XZBB->FixedRows() && savedTop_ < XZBB->RowCount()) XZBB->SetTopRow(savedTop_);
    SetHelpContext(kHelp[tab]);
    OK->setText(ToQString(Gb(kOkCaption[tab])));
    ProMark->setText(ToQString(Gb(kMarkCaption[tab])));
    ProMark->setChecked(true);
    const bool targets = tab != kDeleteTab;
    TO->setVisible(targets);
    Label1->setVisible(targets);
    if (targets) {
        Label1->setText(ToQString(Gb(tab == kUnloadTab ? "卸出到" : "来源于")));
        FillTargets();
        SelectFirstTarget();
    }
    if (tab == kLoadTab) {
        // The grid only shows the tables until a folder of packages is chosen; a first entry
        // that is a folder lists its packages at once.
        XZBB->setEnabled(false);
        OK->setFocus();
        TOChange();
    } else {
        XZBB->setFocus();
    }
}

void TJCCSZX::TOChange() {
    if (ZxCtrl->TabIndex() != kLoadTab) return;
    if (!TO->currentText().isEmpty() && CheckTarget(0) == kTargetFolder) {
        XZBB->setEnabled(true);
        XZBB->MultiSelect = false;
        ListTables(1);
        XZBB->setFocus();
    } else {
        XZBB->MultiSelect = true;
        ListTables(0);
        XZBB->setEnabled(false);
        OK->setFocus();
    }
}

void TJCCSZX::OKClick() {
    switch (ZxCtrl->TabIndex()) {
        case kUnloadTab: {
            const int kind = CheckTarget(2);
            if (kind == kTargetFloppySet) {
                UnloadParameters();
            } else if (kind == kTargetFolder) {
                PackParameters();
            }
            break;
        }
        case kLoadTab: {
            const int kind = CheckTarget(1);
            int loaded = 0;
            if (kind == kTargetFloppySet) {
                loaded = LoadParameters();
            } else if (kind == kTargetFolder) {
                loaded = LoadPackage();
            }
            if (loaded >= 1) {
                SelectFirstTarget();
                ListTables(0);
                ZxCtrlChange();
            }
            break;
        }
        case kDeleteTab:
            if (DeleteParameters() == 0) {
                ListTables(0);
                ZxCtrl->SetImage(kDeleteTab, 0);
                TO->setVisible(true);
                Label1->setVisible(true);
                ZxCtrl->SetTabIndex(kLoadTab);
                ZxCtrlChange();
            }
            break;
    }
}

QV_REGISTER_FORM(TJCCSZX)

}  // namespace orvenda
