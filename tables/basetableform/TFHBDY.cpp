#include "tables/basetableform/TFHBDY.h"

#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "controls/lists/DirectionArrow.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/GbEditRule.h"
#include "controls/small/TCEOTabControl.h"
#include "controls/small/TMultiBaseEdit.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/defpageui/EditorLines.h"
#include "core/defpageui/FormulaSearch.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/layout/TitleMacros.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/basetables/BaseTableDirectory.h"

namespace orvenda {

using qv::Gb;
using qv::ui::FromQString;
using qv::ui::ToQString;

namespace {

struct PageInfo {
    const char* caption;
    int help;
    const char* print;
    bool printable;
};
constexpr PageInfo kPages[TFHBDY::kPageCount] = {
    {"标题", 15310, "打全部参数", true},       {"横表头", 41200, "打印横表头", true},
    {"纵表头", 15320, "打印纵表头", true},     {"表底", 41400, "打表底说明", false},
    {"审核", 15330, "打审核公式", true},       {"运算", 15340, "打运算公式", true},
    {"表间审核", 15330, "打表间审核", true},   {"表间运算", 15340, "打表间运算", true},
};

std::vector<qv::PageEditState::PageNames> PageNames() {
    const char* locked[] = {"报表标题", "横表头", "纵表头", "表底说明", "审核公式", "运算公式", "表间审核公式", "表间运算公式"};
    const char* changed[] = {"标题", "横表头", "纵表头", "表底说明", "审核公式", "运算公式", "表间审核公式", "表间运算公式"};
    std::vector<qv::PageEditState::PageNames> names;
    for (int i = 0; i < TFHBDY::kPageCount; ++i) names.push_back({Gb(locked[i]), Gb(changed[i])});
    return names;
}

const char* const kStructures[] = {"Y:非并列结构,打印数据栏号", "N:非并列结构,不打印数据栏号", "B:并列结构,本页数据项目连续",
                                   "K:并列结构,跨页数据项目连续"};
constexpr char kStructureLetters[] = {'Y', 'N', 'B', 'K'};

qv::DefinitionForm::Layout FrameLayout() {
    qv::DefinitionForm::Layout layout;
    layout.tabName = "FhdyTab";
    for (const PageInfo& page : kPages) layout.tabCaptions.push_back(Gb(page.caption));
    layout.panelText = Gb("允许编辑");
    return layout;
}

}  // namespace

TFHBDY::TFHBDY(QWidget* parent) : DefinitionForm(parent, FrameLayout()), edit_(PageNames()) {
    SetCaption(Gb("分户表定义"));
    SetHelpContext(kPages[kTitlesPage].help);
    FhdyTab = PageTab;
    FhdyTab->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { FhdyTabChanging(allow); }); };
    FhdyTab->OnChange = [this] { qv::ui::Guarded([this] { FhdyTabChange(); }); };

    // The titles.
    auto changed = [this] { BtZbtChange(); };
    BtZbt = AddTitleEdit("BtZbt", Gb("主 标 题").c_str(), 50, 30, titleRules_[0], changed);
    BtFbt = AddTitleEdit("BtFbt", Gb("副 标 题").c_str(), 40, 70, titleRules_[1], changed);
    BtBbbh = AddTitleEdit("BtBbbh", Gb("报表编号").c_str(), 20, 110, titleRules_[2], changed);
    BtJedw = AddTitleCombo("BtJedw", Gb("金额单位").c_str(), 150);
    BtJedw->setEditable(true);
    for (const char* unit : {"元", "百元", "千元", "万元", "十万元", "百万元", "千万元", "亿元"}) BtJedw->addItem(ToQString(Gb(unit)));
    titleRules_[3] = new qv::GbEditRule(*BtJedw->lineEdit());
    titleRules_[3]->SetMaxLength(20);
    connect(BtJedw, &QComboBox::editTextChanged, this, [this] { qv::ui::Guarded([this] { BtZbtChange(); }); });
    BtBbjg = AddTitleCombo("BtBbjg", Gb("报表结构").c_str(), 190);
    for (const char* s : kStructures) BtBbjg->addItem(ToQString(Gb(s)));
    connect(BtBbjg, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BtZbtChange(); }); });
    BtXbt = AddTitleCombo("BtXbt", Gb("小表头").c_str(), 230);
    for (const char* s : {"Y:打印", "N:不打印"}) BtXbt->addItem(ToQString(Gb(s)));
    connect(BtXbt, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BtZbtChange(); }); });
    HidePageControls();
}

TFHBDY::~TFHBDY() = default;

int TFHBDY::PixelsPerInch() const { return qv::ui::ScreenPixelsPerInch(); }

void TFHBDY::FormCreate() { ScaleToScreen(PixelsPerInch()); }

void TFHBDY::EditTable(int n, qv::TableParamRecord& record) {
    EnsureCreated();
    table_ = n;
    record_ = record;
    MakeCaptionText();
    columns_ = std::make_unique<qv::FH_HBT>(10);
    rows_ = std::make_unique<qv::FH_ZBT>(10);
    foot_ = std::make_unique<qv::FH_BDSM>(qv::DefinitionPageKind::BaseTable);
    formulas_[0] = std::make_unique<qv::FH_GS>(qv::FormulaBlockKind::BaseAudit);
    formulas_[1] = std::make_unique<qv::FH_GS>(qv::FormulaBlockKind::BaseCompute);
    formulas_[2] = std::make_unique<qv::FH_GS>(qv::FormulaBlockKind::BaseAudit);
    formulas_[3] = std::make_unique<qv::FH_GS>(qv::FormulaBlockKind::BaseCompute);
    ShowModal();
    record = record_;
    SzTable->OnKeyPress = nullptr;
    for (auto& page : formulas_) page.reset();
    foot_.reset();
    rows_.reset();
    columns_.reset();
}

int TFHBDY::CurrentPage() const { return FhdyTab->TabIndex(); }

void TFHBDY::MakeCaptionText() {
    const std::string& title = qv::text::TrimRight(record_.Subtitle).empty() ? record_.MainTitle : record_.Subtitle;
    std::string expanded;
    qv::ExpandTitleMacros(title, expanded, qv::Context().CurrentYearText, qv::Context().CurrentPeriod);
    captionText_ = std::string(1, qv::BaseTableLetter(table_)) + "." + expanded;
}

void TFHBDY::SetFormCaption(int page) {
    const char* format = page == kInterAuditPage     ? "基层报表定义--%s[正在编辑表间审核公式]"
                         : page == kInterComputePage ? "基层报表定义--%s[正在编辑表间运算公式]"
                                                     : "基层报表定义--%s";
    const std::string gbFormat = Gb(format);
    const std::size_t at = gbFormat.find("%s");
    SetCaption(gbFormat.substr(0, at) + captionText_ + gbFormat.substr(at + 2));
}

void TFHBDY::FormShow() {
    ArrowClick();
    for (int tab = 0; tab < kPageCount; ++tab) FhdyTab->SetImage(tab, tab == 0 ? 1 : 0);
    edit_.SetFilling(true);
    columns_->Load(table_, record_);
    rows_->Load(table_, record_);
    foot_->Load(table_, record_);
    formulas_[0]->Load(table_, record_);
    formulas_[1]->Load(table_, record_);
    formulas_[2]->Load(0, record_);
    formulas_[3]->Load(0, record_);
    // Every page rests on cells or lines of its own until its tab is shown.
    columns_->ShowInGrid(qv::ui::kPixelsPerInch, parkedColumns_);
    rows_->ShowInGrid(qv::ui::kPixelsPerInch, parkedRows_);
    foot_->Attach(parkedLines_[0]);
    for (std::size_t i = 0; i < formulas_.size(); ++i) formulas_[i]->Attach(parkedLines_[i + 1]);
    ShowTitles();
    edit_.SetFilling(false);
    edit_.ClearModified();
    FhdyTab->SetTabIndex(kTitlesPage);
    ShowPage(kTitlesPage);
}

void TFHBDY::FhdyTabChanging(bool& allowChange) {
    const int page = CurrentPage();
    // A new table has no structure until its titles are saved.
    if (page == kTitlesPage && record_.Structure == 0) {
        allowChange = false;
        return;
    }
    TakePage(page);
    HidePageControls();
    FhdyTab->SetImage(page, 0);
}

void TFHBDY::TakeIntoPage(int page) {
    switch (page) {
    case kColumnsPage: columns_->ReadGrid(); break;
    case kRowsPage: rows_->ReadGrid(); break;
    case kFootPage: foot_->ReadEditor(); break;
    case kAuditPage:
    case kComputePage:
    case kInterAuditPage:
    case kInterComputePage: FormulaPage(page)->ReadEditor(); break;
    default: break;
    }
}

void TFHBDY::TakePage(int page) {
    TakeIntoPage(page);
    const bool filling = edit_.Filling();
    edit_.SetFilling(true);
    switch (page) {
    case kColumnsPage: columns_->ShowInGrid(qv::ui::kPixelsPerInch, parkedColumns_); break;
    case kRowsPage: rows_->ShowInGrid(qv::ui::kPixelsPerInch, parkedRows_); break;
    case kFootPage: foot_->Attach(parkedLines_[0]); break;
    case kAuditPage:
    case kComputePage:
    case kInterAuditPage:
    case kInterComputePage:
        FormulaPage(page)->Attach(parkedLines_[static_cast<std::size_t>(page - kAuditPage + 1)]);
        break;
    default: break;
    }
    edit_.SetFilling(filling);
}

void TFHBDY::FhdyTabChange() { ShowPage(CurrentPage()); }

void TFHBDY::ShowPage(int page) {
    edit_.SetCurrent(page);
    edit_.SetFilling(true);
    SetFormCaption(page);
    SetHelpContext(kPages[page].help);
    Printfile->setText(ToQString(Gb(kPages[page].print)));
    Printfile->setToolTip(Printfile->text());
    Printfile->setEnabled(kPages[page].printable);
    const int ppi = PixelsPerInch();
    switch (page) {
    case kTitlesPage: break;  // the title controls keep what was typed while other pages were shown
    case kColumnsPage: qv::ShowInGrid(*columns_, ppi, *SzTable); break;
    case kRowsPage: qv::ShowInGrid(*rows_, ppi, *SzTable); break;
    case kFootPage: foot_->Attach(*editorLines_); break;
    default: FormulaPage(page)->Attach(*editorLines_); break;
    }
    SzTable->OnKeyPress = [this](char& key) { qv::ui::Guarded([&] { SzTableKeyPress(key); }); };
    edit_.SetFilling(false);
    FhdyTab->SetImage(page, 1);
    ShowPageControls();
}

void TFHBDY::ShowPageControls() {
    const int page = CurrentPage();
    edit_.SetCurrent(page);
    const bool allowed = edit_.EditAllowed();
    Cancle->setEnabled(edit_.CancelEnabled());
    HidePageControls();
    if (page == kTitlesPage) {
        BtPanel->show();
        BtPanel->setEnabled(allowed);
        if (allowed) BtZbt->setFocus();
    } else if (page == kColumnsPage || page == kRowsPage) {
        for (QWidget* w : {static_cast<QWidget*>(Arrow), static_cast<QWidget*>(SzTable), static_cast<QWidget*>(Ctrl_Panel),
                           static_cast<QWidget*>(StatusBar)}) {
            w->show();
        }
        LK_Panel->setVisible(page == kColumnsPage && allowed);
        PhPanel->setVisible(page == kRowsPage);
        PHH->setEnabled(allowed);
        ShowGridEditing(allowed);
        ShowBlockStatus();
    } else {
        ShowTextPageControls(allowed);
    }
    Panel->setText(ToQString(edit_.PanelText()));
}

void TFHBDY::ShowTitles() {
    titleRules_[0]->SetLoadedText(record_.MainTitle);
    titleRules_[1]->SetLoadedText(record_.Subtitle);
    titleRules_[2]->SetLoadedText(record_.ReportNumber);
    titleRules_[3]->SetLoadedText(record_.MoneyUnit);
    const char s = record_.Structure;
    BtBbjg->setCurrentIndex(s == 'B' ? 2 : s == 'K' ? 3 : s == 'N' ? 1 : 0);
    BtXbt->setCurrentIndex(record_.Type == 'N' ? 1 : 0);
}

void TFHBDY::ReadTitles() { ReadTitlesInto(record_); }

void TFHBDY::ReadTitlesInto(qv::TableParamRecord& record) const {
    auto cut = [](std::string text, int width) { return qv::text::CutAt(text, width - 1); };
    record.MainTitle = cut(titleRules_[0]->Text(), qv::TableParamRecord::kMainTitleWidth);
    record.Subtitle = cut(titleRules_[1]->Text(), qv::TableParamRecord::kSubtitleWidth);
    record.ReportNumber = cut(titleRules_[2]->Text(), qv::TableParamRecord::kReportNumberWidth);
    record.MoneyUnit = cut(titleRules_[3]->Text(), qv::TableParamRecord::kMoneyUnitWidth);
    if (qv::TitlesBlank(record)) {
        record = {};  // the table goes when this is saved
        return;
    }
    record.Structure = kStructureLetters[std::clamp(BtBbjg->currentIndex(), 0, 3)];
    record.Type = BtXbt->currentIndex() == 1 ? 'N' : 'Y';
}

qv::FH_GS* TFHBDY::FormulaPage(int page) const {
    return page >= kAuditPage && page <= kInterComputePage ? formulas_[static_cast<std::size_t>(page - kAuditPage)].get() : nullptr;
}

void TFHBDY::ShareRecord() {
    columns_->Record() = record_;
    rows_->Record() = record_;
    foot_->Record() = record_;
    for (auto& page : formulas_) page->Record() = record_;
}

void TFHBDY::Modified() {
    edit_.MarkModified();
    Cancle->setEnabled(true);
}

void TFHBDY::BtZbtChange() {
    if (edit_.NoteEdit()) Cancle->setEnabled(true);
}

void TFHBDY::GsBoxChange() {
    if (edit_.NoteEdit()) Cancle->setEnabled(true);
}

void TFHBDY::SzTableModify() {
    if (!edit_.Filling()) Modified();
}

void TFHBDY::SzTableAddRow(int lastRow) { SzTable->SetCells(0, lastRow, std::to_string(lastRow)); }

void TFHBDY::SzTableKeyPress(char& key) {
    if (CurrentPage() == kColumnsPage && edit_.EditAllowed() && !columns_->FilterAttributeKey(key)) key = 0;
}

void TFHBDY::SzTableClick() { ShowBlockStatus(); }

void TFHBDY::ExitClick() { Close(); }

void TFHBDY::FormCloseQuery(bool& canClose) {
    canClose = edit_.MayClose([this](int page) { return WritePage(page); });
}

void TFHBDY::FormKeyDown(qv::ui::Word& key, qv::ui::TShiftState) {
    if (key == qv::ui::VK_F7 && CurrentPage() == kRowsPage) {
        key = 0;
        PHHClick();
    }
}

void TFHBDY::FormKeyPress(char& key) { DefinitionKeyPress(key, CurrentPage() == kTitlesPage); }

QV_REGISTER_FORM(TFHBDY)

}  // namespace orvenda
