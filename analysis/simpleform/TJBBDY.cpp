#include "analysis/simpleform/TJBBDY.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>

#include <algorithm>

#include "analysis/simple/SimpleTableFiles.h"
#include "analysis/simpleform/TotalRowPageUi.h"
#include "controls/lists/DirectionArrow.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/GbEditRule.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/defpageui/EditorLines.h"
#include "core/defpageui/FormulaGridCommands.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/CodedMessage.h"
#include "core/text/TextHelpers.h"
#include "core/headerlayout/PageKinds.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

struct JbbdyTabInfo {
    const char* caption;
    int help;
};
constexpr JbbdyTabInfo kJbbdyTabs[TJBBDY::kTabCount] = {
    {"报表标题", 13441}, {"横表头", 13442}, {"合计行", 13443}, {"表底说明", 41400}, {"提取公式", 13444},
};

std::vector<qv::PageEditState::PageNames> JbbdyPageNames() {
    const char* locked[] = {"报表标题", "横表头", "合计行", "表底说明", "提取公式"};
    const char* changed[] = {"标题", "横表头", "合计行", "表底说明", "提取公式"};
    std::vector<qv::PageEditState::PageNames> names;
    for (int i = 0; i < TJBBDY::kTabCount; ++i) names.push_back({Gb(locked[i]), Gb(changed[i])});
    return names;
}

const char* const kJbbdyStructures[] = {"Y:非并列结构,打印数据栏号", "N:非并列结构,不打印数据栏号"};

bool JbbdyGridTab(int tab) {
    return tab == TJBBDY::kHeaderTab || tab == TJBBDY::kTotalRowsTab || tab == TJBBDY::kExtractionTab;
}

void JbbdyApplyOption(QAbstractButton& button, const qv::ScopeOption& option) {
    const QSignalBlocker block(&button);
    button.setChecked(option.Checked);
    button.setEnabled(option.Enabled);
}

qv::DefinitionForm::Layout JbbdyFrameLayout() {
    qv::DefinitionForm::Layout layout;
    layout.width = 640;
    layout.height = 500;
    layout.tabName = "JbdyTab";
    for (const JbbdyTabInfo& tab : kJbbdyTabs) layout.tabCaptions.push_back(Gb(tab.caption));
    layout.panelText = Gb("←  单击开始编辑");
    return layout;
}

}  // namespace

TJBBDY::TJBBDY(QWidget* parent) : DefinitionForm(parent, JbbdyFrameLayout()), edit_(JbbdyPageNames()) {
    SetCaption(Gb("检索简表定义"));
    SetHelpContext(kJbbdyTabs[kTitleTab].help);
    JbdyTab = PageTab;
    JbdyTab->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { JbdyTabChanging(allow); }); };
    JbdyTab->OnChange = [this] { qv::ui::Guarded([this] { JbdyTabChange(); }); };

    auto changed = [this] { BtZbtChange(); };
    BtZbt = AddTitleEdit("BtZbt", Gb("主 标 题").c_str(), 50, 12, titleRules_[0], changed);
    BtFbt = AddTitleEdit("BtFbt", Gb("副 标 题").c_str(), 40, 42, titleRules_[1], changed);
    BtBzdw = AddTitleEdit("BtBzdw", Gb("编制单位").c_str(), 40, 72, titleRules_[2], changed);
    BtBbbh = AddTitleEdit("BtBbbh", Gb("报表编号").c_str(), 20, 102, titleRules_[3], changed);
    BtJedw = AddTitleCombo("BtJedw", Gb("金额单位").c_str(), 132);
    BtJedw->setEditable(true);
    for (const char* unit : {"元", "百元", "千元", "万元", "十万元", "百万元", "千万元", "亿元"}) BtJedw->addItem(ToQString(Gb(unit)));
    titleRules_[4] = new qv::GbEditRule(*BtJedw->lineEdit());
    titleRules_[4]->SetMaxLength(20);
    connect(BtJedw, &QComboBox::editTextChanged, this, [this] { qv::ui::Guarded([this] { BtZbtChange(); }); });
    BtBbjg = AddTitleCombo("BtBbjg", Gb("报表结构").c_str(), 162);
    for (const char* s : kJbbdyStructures) BtBbjg->addItem(ToQString(Gb(s)));
    connect(BtBbjg, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BtZbtChange(); }); });

    BtHJ = new QGroupBox(BtPanel);
    BtHJ->setObjectName("BtHJ");
    BtHJ->setGeometry(120, 196, 400, 36);
    auto totalMode = [&](const char* name, const char* text, int x) {
        auto* r = new QRadioButton(ToQString(Gb(text)), BtHJ);
        r->setObjectName(name);
        r->setGeometry(x, 8, 120, 22);
        connect(r, &QRadioButton::clicked, this, [this] { qv::ui::Guarded([this] { BtHJClick(); }); });
        return r;
    };
    BtHJ1 = totalMode("BtHJ1", "单合计行", 20);
    BtHJ2 = totalMode("BtHJ2", "多合计行", 200);
    BtHJ1->setChecked(true);

    auto* Panel1 = new QFrame(BtPanel);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(120, 240, 400, 64);
    auto radio = [&](const char* name, const char* text, int y, void (TJBBDY::*handler)()) {
        auto* r = new QRadioButton(ToQString(Gb(text)), Panel1);
        r->setObjectName(name);
        r->setAutoExclusive(false);
        r->setGeometry(10, y, 200, 22);
        connect(r, &QRadioButton::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        return r;
    };
    Drw = radio("Drw", "单任务简表", 6, &TJBBDY::DrwClick);
    Knd = radio("Knd", "跨年度简表（同集）", 34, &TJBBDY::KndClick);
    Kybz = new QCheckBox(ToQString(Gb("跨月")), Panel1);
    Kybz->setObjectName("Kybz");
    Kybz->setGeometry(230, 6, 90, 22);
    connect(Kybz, &QCheckBox::clicked, this, [this] { qv::ui::Guarded([this] { KybzClick(); }); });

    HidePageControls();
}

TJBBDY::~TJBBDY() = default;

void TJBBDY::FormCreate() { ScaleToScreen(qv::ui::ScreenPixelsPerInch()); }

bool TJBBDY::Execute(int n, qv::TableParamRecord& record, int startTab) {
    EnsureCreated();
    table_ = n;
    record_ = record;
    startTab_ = std::clamp(startTab, 1, static_cast<int>(kTabCount)) - 1;
    changed_ = false;
    MakeCaption();
    header_ = std::make_unique<qv::FH_HBT>(static_cast<int>(qv::DefinitionPageKind::SimpleTable));
    totals_ = std::make_unique<qv::JB_HJH>(qv::JB_HJH::kSimpleTableKind);
    foot_ = std::make_unique<qv::FH_BDSM>(qv::DefinitionPageKind::SimpleTable);
    extraction_ = std::make_unique<qv::FH_KJ>(qv::FormulaBlockKind::SimpleExtraction);
    ShowModal();
    record = record_;
    SzTable->OnKeyPress = nullptr;
    extraction_.reset();
    foot_.reset();
    totals_.reset();
    header_.reset();
    return changed_;
}

int TJBBDY::CurrentTab() const { return JbdyTab->TabIndex(); }

void TJBBDY::MakeCaption() {
    SetCaption(Gb("检索简表定义--") + qv::FormatText("%03d.", table_) + qv::SimpleTableCaption(record_));
}

void TJBBDY::LoadPages() {
    header_->Load(table_, record_);
    totals_->Load(table_, record_);
    foot_->Load(table_, record_);
    extraction_->Load(table_, record_);
}

void TJBBDY::ParkPages() {
    header_->ShowInGrid(qv::ui::kPixelsPerInch, parkedHeader_);
    totals_->Bind(parkedTotals_);
    totals_->ShowInGrid(qv::ui::kPixelsPerInch, parkedTotals_);
    foot_->Attach(parkedFoot_);
    // The formulas stay in the object: a grid of their own would need the header that names them.
    extraction_->Bind(std::unique_ptr<qv::PageCells>{});
}

void TJBBDY::FormShow() {
    ArrowClick();
    for (int tab = 0; tab < kTabCount; ++tab) JbdyTab->SetImage(tab, 0);
    edit_.SetFilling(true);
    LoadPages();
    ParkPages();
    int tab = startTab_;
    if (tab == kTotalRowsTab && !qv::HasSeveralTotalRows(record_)) tab = kTitleTab;
    if (record_.Structure == 0) tab = kTitleTab;
    ShowTitleFields();
    edit_.SetFilling(false);
    edit_.ClearModified();
    JbdyTab->SetTabIndex(tab);
    ShowTab(tab);
}

void TJBBDY::JbdyTabChanging(bool& allowChange) {
    const int tab = CurrentTab();
    if (tab == kTitleTab && record_.Structure == 0) {
        allowChange = false;
        return;
    }
    const int wanted = JbdyTab->WantedIndex();
    if (wanted == kTotalRowsTab && !qv::HasSeveralTotalRows(record_)) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb("该表为单合计行,不用设合计行").c_str());
        allowChange = false;
        return;
    }
    if (wanted == kExtractionTab &&
        !qv::FileExistsIn(qv::SimpleTableFileName(qv::kSimpleHeaderStem, table_), qv::Context().JstjFolder)) {
        qv::ShowCodedMessage(qv::kMsgNoHorizontalHeader, qv::kMessageError);
        allowChange = false;
        return;
    }
    TakeTab(tab);
    HidePageControls();
    JbdyTab->SetImage(tab, 0);
}

void TJBBDY::TakeIntoPage(int tab) {
    switch (tab) {
    case kHeaderTab: header_->ReadGrid(); break;
    case kTotalRowsTab: totals_->ReadGrid(); break;
    case kFootTab: foot_->ReadEditor(); break;
    case kExtractionTab: extraction_->ReadGrid(); break;
    default: break;
    }
}

void TJBBDY::TakeTab(int tab) {
    TakeIntoPage(tab);
    const bool filling = edit_.Filling();
    edit_.SetFilling(true);
    switch (tab) {
    case kHeaderTab: header_->ShowInGrid(qv::ui::kPixelsPerInch, parkedHeader_); break;
    case kTotalRowsTab:
        totals_->Bind(parkedTotals_);
        totals_->ShowInGrid(qv::ui::kPixelsPerInch, parkedTotals_);
        break;
    case kFootTab: foot_->Attach(parkedFoot_); break;
    case kExtractionTab:
        extraction_->Bind(std::unique_ptr<qv::PageCells>{});
        SzTable->AfterLastCellEdit = qv::lc_newcolrow;
        break;
    default: break;
    }
    edit_.SetFilling(filling);
}

void TJBBDY::JbdyTabChange() { ShowTab(CurrentTab()); }

void TJBBDY::ShowTab(int tab) {
    edit_.SetCurrent(tab);
    edit_.SetFilling(true);
    SetHelpContext(kJbbdyTabs[tab].help);
    const int ppi = qv::ui::ScreenPixelsPerInch();
    switch (tab) {
    case kHeaderTab: qv::ShowInGrid(*header_, ppi, *SzTable); break;
    case kTotalRowsTab: qv::ShowInGrid(*totals_, ppi, *SzTable); break;
    case kFootTab: foot_->Attach(*editorLines_); break;
    case kExtractionTab:
        SzTable->AfterLastCellEdit = qv::lc_stop;
        qv::ShowInGrid(*extraction_, ppi, *SzTable);
        break;
    default: break;  // the title controls keep what was typed while other tabs were shown
    }
    SzTable->OnKeyPress = [this](char& key) { qv::ui::Guarded([&] { SzTableKeyPress(key); }); };
    edit_.SetFilling(false);
    JbdyTab->SetImage(tab, 1);
    EnterTab();
}

void TJBBDY::EnterTab() {
    const int tab = CurrentTab();
    edit_.SetCurrent(tab);
    const bool allowed = edit_.EditAllowed();
    Cancle->setEnabled(edit_.CancelEnabled());
    HidePageControls();
    if (tab == kTitleTab) {
        BtPanel->show();
        BtPanel->setEnabled(allowed);
        if (allowed) BtZbt->setFocus();
    } else if (JbbdyGridTab(tab)) {
        for (QWidget* w : {static_cast<QWidget*>(SzTable), static_cast<QWidget*>(Ctrl_Panel),
                           static_cast<QWidget*>(StatusBar), static_cast<QWidget*>(Arrow)}) {
            w->show();
        }
        LK_Panel->setVisible(tab == kHeaderTab && allowed);
        Up->setEnabled(allowed);
        Down->setEnabled(allowed);
        Page_Add->setEnabled(tab == kHeaderTab && allowed);
        Page_Dec->setEnabled(tab == kHeaderTab && allowed);
        Page_Up->setEnabled(tab == kHeaderTab);
        Page_Down->setEnabled(tab == kHeaderTab);
        ShowGridEditing(allowed);
        ShowPageStatus();
    } else {
        ShowTextPageControls(allowed);
    }
    Panel->setText(ToQString(edit_.PanelText()));
}

void TJBBDY::ShowTitleFields() {
    titleRules_[0]->SetLoadedText(record_.MainTitle);
    titleRules_[1]->SetLoadedText(record_.Subtitle);
    titleRules_[2]->SetLoadedText(record_.CompilingUnit);
    titleRules_[3]->SetLoadedText(record_.ReportNumber);
    titleRules_[4]->SetLoadedText(record_.MoneyUnit);
    {
        const QSignalBlocker block(BtBbjg);
        BtBbjg->setCurrentIndex(record_.Structure == 'N' ? 1 : 0);
    }
    {
        const QSignalBlocker one(BtHJ1);
        const QSignalBlocker several(BtHJ2);
        (qv::HasSeveralTotalRows(record_) ? BtHJ2 : BtHJ1)->setChecked(true);
    }
    scope_ = qv::SimpleScopeControlsFor(record_.ValueA, qv::Context().CurrentPeriod);
    ShowScope();
}

void TJBBDY::ShowScope() {
    JbbdyApplyOption(*Drw, scope_.Drw);
    JbbdyApplyOption(*Knd, scope_.Knd);
    JbbdyApplyOption(*Kybz, scope_.Kybz);
}

void TJBBDY::ReadTitleFields(qv::TableParamRecord& record) const {
    auto cut = [](std::string text, int width) { return qv::text::CutAt(text, width - 1); };
    record.MainTitle = cut(titleRules_[0]->Text(), qv::TableParamRecord::kMainTitleWidth);
    record.Subtitle = cut(titleRules_[1]->Text(), qv::TableParamRecord::kSubtitleWidth);
    record.CompilingUnit = cut(titleRules_[2]->Text(), qv::TableParamRecord::kCompilingUnitWidth);
    record.ReportNumber = cut(titleRules_[3]->Text(), qv::TableParamRecord::kReportNumberWidth);
    record.MoneyUnit = cut(titleRules_[4]->Text(), qv::TableParamRecord::kMoneyUnitWidth);
    if (qv::TitleTextsBlank(record)) {
        record = {};  // the table goes when this is saved
        return;
    }
    record.Structure = BtBbjg->currentIndex() == 1 ? 'N' : 'Y';
    record.Type = 0;
    record.ValueB = static_cast<std::int16_t>(BtHJ2->isChecked() ? qv::kSeveralTotalRows : 0);
    record.ValueA = static_cast<std::int16_t>(qv::SimpleScopeCodeOf(scope_, qv::Context().CurrentPeriod));
}

void TJBBDY::ShareRecord() {
    header_->Record() = record_;
    totals_->Record() = record_;
    foot_->Record() = record_;
    extraction_->Record() = record_;
}

void TJBBDY::Modified() {
    edit_.MarkModified();
    Cancle->setEnabled(true);
    Panel->setText(ToQString(edit_.PanelText()));
}

void TJBBDY::BtZbtChange() {
    if (edit_.NoteEdit()) {
        Cancle->setEnabled(true);
        Panel->setText(ToQString(edit_.PanelText()));
    }
}

void TJBBDY::BtHJClick() {
    if (!edit_.Filling() && edit_.EditAllowed()) Modified();
}

void TJBBDY::ScopeClicked() {
    ShowScope();
    if (edit_.EditAllowed()) Modified();
}

void TJBBDY::DrwClick() {
    qv::ClickSimpleSingleTask(scope_, qv::Context().CurrentPeriod);
    ScopeClicked();
}

void TJBBDY::KndClick() {
    qv::ClickSimpleAcrossYears(scope_);
    ScopeClicked();
}

void TJBBDY::KybzClick() {
    scope_.Kybz.Checked = Kybz->isChecked();
    ScopeClicked();
}

void TJBBDY::GsBoxChange() {
    if (edit_.NoteEdit()) {
        Cancle->setEnabled(true);
        Panel->setText(ToQString(edit_.PanelText()));
    }
}

void TJBBDY::SzTableModify() {
    if (!edit_.Filling()) Modified();
}

void TJBBDY::SzTableAddRow(int lastRow) { SzTable->SetCells(0, lastRow, std::to_string(lastRow)); }

void TJBBDY::SzTableKeyPress(char& key) {
    if (!edit_.EditAllowed()) return;
    if (CurrentTab() == kHeaderTab && !header_->FilterAttributeKey(key)) key = 0;
    if (CurrentTab() == kTotalRowsTab && !totals_->FilterFlagKey(key)) key = 0;
}

void TJBBDY::SzTableClick() { ShowPageStatus(); }

void TJBBDY::ExitClick() { Close(); }

void TJBBDY::FormCloseQuery(bool& canClose) {
    // The modified tab's own question and its own content, whichever tab is shown.
    canClose = edit_.MayClose([this](int tab) { return WriteTab(tab); });
    Cancle->setEnabled(edit_.CancelEnabled());
}

void TJBBDY::FormKeyPress(char& key) { DefinitionKeyPress(key, CurrentTab() == kTitleTab); }

QV_REGISTER_FORM(TJBBDY)

}  // namespace orvenda
