#include "analysis/estimationdefinition/TCSBDY.h"

#include <QtGui/QAction>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include <algorithm>

#include "analysis/estimation/EstimationTables.h"
#include "controls/lists/DirectionArrow.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/GbEditRule.h"
#include "controls/small/TCEOTabControl.h"
#include "controls/small/TMultiBaseEdit.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/defpageui/EditorLines.h"
#include "core/defpageui/FormulaGridCommands.h"
#include "core/defpageui/FormulaSearch.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/layout/TitleMacros.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {


struct CsbdyPageInfo {
    const char* caption;
    int help;
    const char* print;
};
constexpr CsbdyPageInfo kCsbdyPages[TCSBDY::kPageCount] = {
    {"标题", 13354, "打全部参数"}, {"横表头", 13355, "打印横表头"}, {"纵表头", 13356, "打印纵表头"},
    {"表底", 41400, "打表底说明"}, {"提取", 13357, "打提取公式"},   {"运算", 13358, "打运算公式"},
    {"口径", 13359, "打统计口径"},
};

std::vector<qv::PageEditState::PageNames> CsbdyPageNames() {
    const char* locked[] = {"报表标题", "横表头", "纵表头", "表底说明", "提取公式", "运算公式", "统计口径"};
    const char* changed[] = {"标题", "横表头", "纵表头", "表底说明", "提取公式", "运算公式", "统计口径"};
    std::vector<qv::PageEditState::PageNames> names;
    for (int i = 0; i < TCSBDY::kPageCount; ++i) names.push_back({Gb(locked[i]), Gb(changed[i])});
    return names;
}

const char* const kCsbdyStructures[] = {"Y:非并列结构,打印数据栏号", "N:非并列结构,不打印数据栏号",
                                        "B:并列结构,本页数据项目连续", "K:并列结构,跨页数据项目连续"};
const char* const kCsbdyTypes[] = {"X:行栏均为固定",
                                   "L:行固定,栏为统计口径",
                                   "H:栏固定,行为统计口径",
                                   "C:行固定,栏浮动",
                                   "F:栏固定,行浮动",
                                   "XL:行固定,栏为统计口径,口径可多栏",
                                   "XH:栏固定,行为统计口径,口径可多行"};

bool CsbdyGridPage(int page) {
    return page == TCSBDY::kColumnsPage || page == TCSBDY::kRowsPage || page == TCSBDY::kCriteriaPage;
}

void ApplyOption(QAbstractButton& button, const qv::ScopeOption& option) {
    const QSignalBlocker block(&button);
    button.setChecked(option.Checked);
    button.setEnabled(option.Enabled);
}

qv::DefinitionForm::Layout CsbdyFrameLayout() {
    qv::DefinitionForm::Layout layout;
    layout.width = 660;
    layout.height = 520;
    layout.tabName = "CsdyTab";
    for (const CsbdyPageInfo& page : kCsbdyPages) layout.tabCaptions.push_back(Gb(page.caption));
    layout.panelText = Gb("←  单击开始编辑");
    layout.exitLeft = 592;
    layout.autoPaginate = true;
    layout.titleLabelLeft = 20;
    layout.titleFieldLeft = 100;
    layout.titleFieldWidth = 420;
    return layout;
}

}  // namespace

TCSBDY::TCSBDY(QWidget* parent) : DefinitionForm(parent, CsbdyFrameLayout()), edit_(CsbdyPageNames()) {
    SetCaption(Gb("测算报表定义"));
    SetHelpContext(kCsbdyPages[kTitlePage].help);
    XzRw = qv::ui::AddToolButton(this, "XzRw", Gb("选择测算任务"), Gb("选择测算任务"), QRect(296, 4, 96, 26), this, &TCSBDY::XzRwClick);
    CsdyTab = PageTab;
    CsdyTab->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { CsdyTabChanging(allow); }); };
    CsdyTab->OnChange = [this] { qv::ui::Guarded([this] { CsdyTabChange(); }); };

    // The title page.
    auto changed = [this] { BtZbtChang(); };
    BtZbt = AddTitleEdit("BtZbt", Gb("主 标 题").c_str(), 50, 12, titleRules_[0], changed);
    BtFbt = AddTitleEdit("BtFbt", Gb("副 标 题").c_str(), 40, 42, titleRules_[1], changed);
    BtBzdw = AddTitleEdit("BtBzdw", Gb("编制单位").c_str(), 40, 72, titleRules_[2], changed);
    BtBbbh = AddTitleEdit("BtBbbh", Gb("报表编号").c_str(), 20, 102, titleRules_[3], changed);
    BtJedw = AddTitleCombo("BtJedw", Gb("金额单位").c_str(), 132);
    BtJedw->setEditable(true);
    for (const char* unit : {"元", "百元", "千元", "万元", "十万元", "百万元", "千万元", "亿元"}) BtJedw->addItem(ToQString(Gb(unit)));
    titleRules_[4] = new qv::GbEditRule(*BtJedw->lineEdit());
    titleRules_[4]->SetMaxLength(20);
    connect(BtJedw, &QComboBox::editTextChanged, this, [this] { qv::ui::Guarded([this] { BtZbtChang(); }); });
    BtBbjg = AddTitleCombo("BtBbjg", Gb("报表结构").c_str(), 162);
    for (const char* s : kCsbdyStructures) BtBbjg->addItem(ToQString(Gb(s)));
    connect(BtBbjg, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BtZbtChang(); }); });
    BtBblx = AddTitleCombo("BtBblx", Gb("报表类型").c_str(), 192);
    for (const char* s : kCsbdyTypes) BtBblx->addItem(ToQString(Gb(s)));
    connect(BtBblx, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BtBblxChange(); }); });
    auto radio = [&](const char* name, const char* text, int x, int y, void (TCSBDY::*handler)()) {
        auto* r = new QRadioButton(ToQString(Gb(text)), BtPanel);
        r->setObjectName(name);
        r->setAutoExclusive(false);
        r->setGeometry(x, y, 200, 22);
        connect(r, &QRadioButton::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        return r;
    };
    auto check = [&](const char* name, const char* text, int x, int y, void (TCSBDY::*handler)()) {
        auto* c = new QCheckBox(ToQString(Gb(text)), BtPanel);
        c->setObjectName(name);
        c->setGeometry(x, y, 90, 22);
        connect(c, &QCheckBox::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        return c;
    };
    Drw = radio("Drw", "单任务测算", 100, 232, &TCSBDY::DrwClick);
    Kybz = check("Kybz", "跨月", 310, 232, &TCSBDY::KybzClick);
    DThbz = check("DThbz", "同户", 400, 232, &TCSBDY::DThbzClick);
    Knd = radio("Knd", "跨年度测算（同集）", 100, 262, &TCSBDY::KndClick);
    KThbz = check("KThbz", "同户", 310, 262, &TCSBDY::KThbzClick);
    Kji = radio("Kji", "同年度测算（跨集 不同户）", 100, 292, &TCSBDY::KjiClick);

    HidePageControls();
    XzRw->hide();
}

TCSBDY::~TCSBDY() = default;

int TCSBDY::PixelsPerInch() const { return qv::ui::ScreenPixelsPerInch(); }

void TCSBDY::FormCreate() { ScaleToScreen(PixelsPerInch()); }

bool TCSBDY::Execute(int n, qv::TableParamRecord& record, int startPage) {
    EnsureCreated();
    table_ = n;
    record_ = record;
    startPage_ = std::clamp(startPage, 1, static_cast<int>(kPageCount)) - 1;
    changed_ = false;
    MakeCaptionText();
    columns_ = std::make_unique<qv::FH_HBT>(30);
    rows_ = std::make_unique<qv::FH_ZBT>(30);
    foot_ = std::make_unique<qv::FH_BDSM>(qv::DefinitionPageKind::EstimationTable);
    formulas_[0] = std::make_unique<qv::FH_GS>(qv::FormulaBlockKind::EstimationExtraction);
    formulas_[1] = std::make_unique<qv::FH_GS>(qv::FormulaBlockKind::EstimationCompute);
    criteria_ = std::make_unique<qv::FH_KJ>(qv::FormulaBlockKind::EstimationCriteria);
    ShowModal();
    record = record_;
    SzTable->OnKeyPress = nullptr;
    criteria_.reset();
    for (auto& page : formulas_) page.reset();
    foot_.reset();
    rows_.reset();
    columns_.reset();
    return changed_;
}

int TCSBDY::CurrentPage() const { return CsdyTab->TabIndex(); }

void TCSBDY::MakeCaptionText() {
    const std::string& title = qv::text::TrimRight(record_.Subtitle).empty() ? record_.MainTitle : record_.Subtitle;
    std::string expanded;
    qv::ExpandTitleMacros(title, expanded, qv::Context().CurrentYearText, qv::Context().CurrentPeriod);
    captionText_ = qv::FormatText("%03d.", table_) + expanded;
    const std::string format = Gb("测算报表定义--");
    SetCaption(format + captionText_);
}

void TCSBDY::LoadPages() {
    columns_->Load(table_, record_);
    rows_->Load(table_, record_);
    foot_->Load(table_, record_);
    formulas_[0]->Load(table_, record_);
    formulas_[1]->Load(table_, record_);
    criteria_->Load(table_, record_);
}

void TCSBDY::ParkPages() {
    columns_->ShowInGrid(qv::ui::kPixelsPerInch, parkedColumns_);
    rows_->ShowInGrid(qv::ui::kPixelsPerInch, parkedRows_);
    foot_->Attach(parkedLines_[0]);
    formulas_[0]->Attach(parkedLines_[1]);
    formulas_[1]->Attach(parkedLines_[2]);
    // The criteria keep their formulas in the object: a grid of their own would need the header
    // that names them, which may not exist yet.
    criteria_->Bind(std::unique_ptr<qv::PageCells>{});
}

void TCSBDY::FormShow() {
    ArrowClick();
    for (int tab = 0; tab < kPageCount; ++tab) CsdyTab->SetImage(tab, 0);
    const bool inSet = !qv::Context().CurrentTask.SetId.empty();
    Knd->setEnabled(inSet);
    Kji->setEnabled(inSet);
    Kybz->setText(ToQString(Gb(qv::Context().CurrentTask.PeriodKind == qv::kPeriodQuarterly ? "跨季" : "跨月")));
    edit_.SetFilling(true);
    LoadPages();
    // Every page rests on cells or lines of its own until its tab is shown.
    ParkPages();
    ShowTitle();
    edit_.SetFilling(false);
    edit_.ClearModified();
    int page = record_.Structure != 0 ? startPage_ : kTitlePage;
    if (page == kCriteriaPage && record_.Type == 'X') page = kTitlePage;
    CsdyTab->SetTabIndex(page);
    ShowPage(page);
}

void TCSBDY::CsdyTabChanging(bool& allowChange) {
    const int page = CurrentPage();
    // A new table has no structure until its title is saved.
    if (page == kTitlePage && record_.Structure == 0) {
        allowChange = false;
        return;
    }
    if (CsdyTab->WantedIndex() == kCriteriaPage && !CriteriaPageReachable()) {
        allowChange = false;
        return;
    }
    TakePage(page);
    if (page == kExtractionPage) XzRw->hide();
    HidePageControls();
    Printfile->setEnabled(true);
    CsdyTab->SetImage(page, 0);
}

void TCSBDY::TakeIntoPage(int page) {
    switch (page) {
    case kColumnsPage: columns_->ReadGrid(); break;
    case kRowsPage: rows_->ReadGrid(); break;
    case kFootPage: foot_->ReadEditor(); break;
    case kExtractionPage:
    case kComputePage: FormulaPage(page)->ReadEditor(); break;
    case kCriteriaPage: criteria_->ReadGrid(); break;
    default: break;
    }
}

void TCSBDY::TakePage(int page) {
    TakeIntoPage(page);
    const bool filling = edit_.Filling();
    edit_.SetFilling(true);
    switch (page) {
    case kColumnsPage: columns_->ShowInGrid(qv::ui::kPixelsPerInch, parkedColumns_); break;
    case kRowsPage: rows_->ShowInGrid(qv::ui::kPixelsPerInch, parkedRows_); break;
    case kFootPage: foot_->Attach(parkedLines_[0]); break;
    case kExtractionPage: formulas_[0]->Attach(parkedLines_[1]); break;
    case kComputePage: formulas_[1]->Attach(parkedLines_[2]); break;
    case kCriteriaPage:
        // The formulas it read stay in the object; the grid goes back to adding rows.
        criteria_->Bind(std::unique_ptr<qv::PageCells>{});
        SzTable->AfterLastCellEdit = qv::lc_newcolrow;
        break;
    default: break;
    }
    edit_.SetFilling(filling);
}

void TCSBDY::CsdyTabChange() { ShowPage(CurrentPage()); }

void TCSBDY::ShowPage(int page) {
    edit_.SetCurrent(page);
    edit_.SetFilling(true);
    SetHelpContext(kCsbdyPages[page].help);
    Printfile->setText(ToQString(Gb(kCsbdyPages[page].print)));
    Printfile->setToolTip(Printfile->text());
    Printfile->setEnabled(page != kFootPage);
    const int ppi = PixelsPerInch();
    switch (page) {
    case kTitlePage: break;  // the title controls keep what was typed while other pages were shown
    case kColumnsPage: qv::ShowInGrid(*columns_, ppi, *SzTable); break;
    case kRowsPage: qv::ShowInGrid(*rows_, ppi, *SzTable); break;
    case kFootPage: foot_->Attach(*editorLines_); break;
    case kCriteriaPage:
        SzTable->AfterLastCellEdit = qv::lc_stop;
        qv::ShowInGrid(*criteria_, ppi, *SzTable);
        break;
    default: FormulaPage(page)->Attach(*editorLines_); break;
    }
    SzTable->OnKeyPress = [this](char& key) { qv::ui::Guarded([&] { SzTableKeyPress(key); }); };
    edit_.SetFilling(false);
    CsdyTab->SetImage(page, 1);
    ShowPageControls();
}

void TCSBDY::SetPageButtonHints() {
    const bool pages = record_.Structure == 'Y' || record_.Structure == 'N';
    Page_Add->setToolTip(ToQString(Gb(pages ? "增加一页" : "增加一并列")));
    Page_Dec->setToolTip(ToQString(Gb(pages ? "减少一页" : "减少一并列")));
    Page_Up->setToolTip(ToQString(Gb(pages ? "到上一页" : "到上一并列")));
    Page_Down->setToolTip(ToQString(Gb(pages ? "到下一页" : "到下一并列")));
}

void TCSBDY::ShowPageControls() {
    const int page = CurrentPage();
    edit_.SetCurrent(page);
    const bool allowed = edit_.EditAllowed();
    Cancle->setEnabled(edit_.CancelEnabled());
    HidePageControls();
    if (page == kTitlePage) {
        BtPanel->show();
        BtPanel->setEnabled(allowed);
        if (allowed) BtZbt->setFocus();
    } else if (CsbdyGridPage(page)) {
        for (QWidget* w : {static_cast<QWidget*>(SzTable), static_cast<QWidget*>(Ctrl_Panel), static_cast<QWidget*>(StatusBar)}) {
            w->show();
        }
        Arrow->setVisible(page != kCriteriaPage);
        LS_Panel->setVisible(page == kColumnsPage);
        LK_Panel->setVisible(page == kColumnsPage && allowed);
        PhPanel->setVisible(page == kRowsPage && record_.Type != 'F');
        PHH->setEnabled(allowed);
        SetPageButtonHints();
        const bool pages = record_.Structure == 'Y' || record_.Structure == 'N';
        const bool noBlocks = page == kCriteriaPage || (page == kColumnsPage && (record_.Type == 'C' || record_.Type == 'V'));
        Up->setEnabled(allowed);
        Down->setEnabled(allowed);
        Page_Auto->setEnabled(!noBlocks && page == kColumnsPage && allowed && pages);
        Page_Add->setEnabled(!noBlocks && allowed);
        Page_Dec->setEnabled(!noBlocks && allowed);
        Page_Up->setEnabled(!noBlocks);
        Page_Down->setEnabled(!noBlocks);
        ShowGridEditing(allowed);
        ShowBlockStatus();
    } else {
        ShowTextPageControls(allowed);
        const bool tasks = page == kExtractionPage && qv::ScopeAcrossTasks(record_.ValueA);
        XzRw->setVisible(tasks);
        XzRw->setEnabled(allowed);
    }
    Panel->setText(ToQString(edit_.PanelText()));
}

void TCSBDY::ShowTitle() {
    titleRules_[0]->SetLoadedText(record_.MainTitle);
    titleRules_[1]->SetLoadedText(record_.Subtitle);
    titleRules_[2]->SetLoadedText(record_.CompilingUnit);
    titleRules_[3]->SetLoadedText(record_.ReportNumber);
    titleRules_[4]->SetLoadedText(record_.MoneyUnit);
    BtBbjg->setCurrentIndex(qv::StructureItem(record_.Structure));
    BtBblx->setCurrentIndex(qv::TypeItem(record_.Type));
    int shown = 0;
    scope_ = qv::ScopeControlsFor(record_.ValueA, qv::Context().CurrentPeriod, !qv::Context().CurrentTask.SetId.empty(), &shown);
    record_.ValueA = static_cast<std::int16_t>(shown);
    ShowScope();
}

void TCSBDY::ShowScope() {
    ApplyOption(*Drw, scope_.Drw);
    ApplyOption(*Knd, scope_.Knd);
    ApplyOption(*Kji, scope_.Kji);
    ApplyOption(*Kybz, scope_.Kybz);
    ApplyOption(*DThbz, scope_.DThbz);
    ApplyOption(*KThbz, scope_.KThbz);
}

void TCSBDY::ReadTitleInto(qv::TableParamRecord& record) const {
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
    record.Structure = qv::StructureLetterOf(BtBbjg->currentIndex());
    record.Type = qv::TypeLetterOf(BtBblx->currentIndex());
    record.ValueA = static_cast<std::int16_t>(qv::ScopeCodeOf(scope_, qv::Context().CurrentPeriod));
}

qv::FH_GS* TCSBDY::FormulaPage(int page) const {
    return page == kExtractionPage ? formulas_[0].get() : page == kComputePage ? formulas_[1].get() : nullptr;
}

void TCSBDY::ShareRecord() {
    columns_->Record() = record_;
    rows_->Record() = record_;
    foot_->Record() = record_;
    for (auto& page : formulas_) page->Record() = record_;
    criteria_->Record() = record_;
}

void TCSBDY::Modified() {
    edit_.MarkModified();
    Cancle->setEnabled(true);
    Panel->setText(ToQString(edit_.PanelText()));
}

void TCSBDY::BtZbtChang() {
    if (edit_.NoteEdit()) Cancle->setEnabled(true);
}

void TCSBDY::BtBblxChange() {
    if (edit_.NoteEdit()) Cancle->setEnabled(true);
}

void TCSBDY::ScopeClicked() {
    ShowScope();
    if (edit_.EditAllowed()) Modified();
}

void TCSBDY::DrwClick() {
    qv::ClickSingleTask(scope_, qv::Context().CurrentPeriod);
    ScopeClicked();
}

void TCSBDY::KndClick() {
    qv::ClickAcrossYears(scope_);
    ScopeClicked();
}

void TCSBDY::KjiClick() {
    qv::ClickAcrossSets(scope_);
    ScopeClicked();
}

void TCSBDY::KybzClick() {
    scope_.Kybz.Checked = Kybz->isChecked();
    qv::ClickPeriods(scope_);
    ScopeClicked();
}

void TCSBDY::DThbzClick() {
    scope_.DThbz.Checked = DThbz->isChecked();
    ScopeClicked();
}

void TCSBDY::KThbzClick() {
    scope_.KThbz.Checked = KThbz->isChecked();
    ScopeClicked();
}

void TCSBDY::GsBoxChange() {
    if (edit_.NoteEdit()) Cancle->setEnabled(true);
}

void TCSBDY::SzTableModify() {
    if (!edit_.Filling()) Modified();
}

void TCSBDY::SzTableAddRow(int lastRow) { SzTable->SetCells(0, lastRow, std::to_string(lastRow)); }

void TCSBDY::SzTableKeyPress(char& key) {
    if (CurrentPage() == kColumnsPage && edit_.EditAllowed() && !columns_->FilterAttributeKey(key)) key = 0;
}

void TCSBDY::SzTableClick() { ShowBlockStatus(); }

void TCSBDY::ExitClick() { Close(); }

void TCSBDY::FormCloseQuery(bool& canClose) {
    canClose = edit_.MayClose([this](int page) { return WritePage(page); });
    Cancle->setEnabled(edit_.CancelEnabled());
}

void TCSBDY::FormKeyDown(qv::ui::Word& key, qv::ui::TShiftState) {
    if (key == qv::ui::VK_F7 && CurrentPage() == kRowsPage) {
        key = 0;
        PHHClick();
    }
}

void TCSBDY::FormKeyPress(char& key) { DefinitionKeyPress(key, CurrentPage() == kTitlePage); }

QV_REGISTER_FORM(TCSBDY)

}  // namespace orvenda
