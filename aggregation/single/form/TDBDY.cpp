#include "aggregation/single/form/TDBDY.h"

#include <algorithm>
#include <cstdio>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "aggregation/core/pageui/AggHeaderPageUi.h"
#include "core/picklists/SingleTableFiles.h"
#include "controls/lists/DirectionArrow.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/GbEditRule.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/defpageui/EditorLines.h"
#include "core/defpageui/FormulaSearch.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

using ui::ToQString;

namespace {

constexpr int kSingleTableKind = 50;

struct SinglePageInfo {
    const char* caption;
    int help;
    const char* print;
};
constexpr SinglePageInfo kSinglePages[TDBDY::kPageCount] = {
    {"标题", 41100, "打全部参数"},   {"横表头", 24132, "打印横表头"}, {"纵表头", 41300, "打印纵表头"},
    {"表底", 41400, "打表底说明"},   {"审核", 24134, "打审核公式"},   {"运算", 24135, "打运算公式"},
    {"提取", 24136, "打提取公式"},
};

std::vector<PageEditState::PageNames> SinglePageNames() {
    const char* locked[] = {"报表标题", "横表头", "纵表头", "表底说明", "审核公式", "运算公式", "提取公式"};
    const char* changed[] = {"标题", "横表头", "纵表头", "表底说明", "审核公式", "运算公式", "提取公式"};
    std::vector<PageEditState::PageNames> names;
    for (int i = 0; i < TDBDY::kPageCount; ++i) names.push_back({Gb(locked[i]), Gb(changed[i])});
    return names;
}

const char* const kSingleStructures[] = {"Y:非并列结构,打印数据栏号", "N:非并列结构,不打印数据栏号",
                                         "B:并列结构,本页数据项目连续", "K:并列结构,跨页数据项目连续"};
constexpr char kSingleStructureLetters[] = {'Y', 'N', 'B', 'K'};

DefinitionForm::Layout SingleFrameLayout() {
    DefinitionForm::Layout layout;
    layout.tabName = "DbdyTab";
    for (const SinglePageInfo& page : kSinglePages) layout.tabCaptions.push_back(Gb(page.caption));
    layout.panelText = Gb("←  单击开始编辑");
    layout.autoPaginate = true;
    return layout;
}

}  // namespace

TDBDY::TDBDY(QWidget* parent) : DefinitionForm(parent, SingleFrameLayout()), edit_(SinglePageNames()) {
    SetCaption(Gb("单表定义"));
    SetHelpContext(kSinglePages[kTitlesPage].help);
    Printfile->setObjectName("DYCS");
    DbdyTab = PageTab;
    DbdyTab->OnChanging = [this](bool& allow) { ui::Guarded([&] { DbdyTabChanging(allow); }); };
    DbdyTab->OnChange = [this] { ui::Guarded([this] { DbdyTabChange(); }); };

    auto changed = [this] { BtZbtChange(); };
    BtZbt = AddTitleEdit("BtZbt", Gb("主 标 题").c_str(), 50, 30, titleRules_[0], changed);
    BtFbt = AddTitleEdit("BtFbt", Gb("副 标 题").c_str(), 40, 70, titleRules_[1], changed);
    BtBzdw = AddTitleEdit("BtBzdw", Gb("编制单位").c_str(), 40, 110, titleRules_[2], changed);
    BtBbbh = AddTitleEdit("BtBbbh", Gb("报表编号").c_str(), 20, 150, titleRules_[3], changed);
    BtJedw = AddTitleCombo("BtJedw", Gb("金额单位").c_str(), 190);
    BtJedw->setEditable(true);
    for (const char* unit : {"元", "百元", "千元", "万元", "十万元", "百万元", "千万元", "亿元"}) {
        BtJedw->addItem(ToQString(Gb(unit)));
    }
    titleRules_[4] = new GbEditRule(*BtJedw->lineEdit());
    titleRules_[4]->SetMaxLength(20);
    connect(BtJedw, &QComboBox::editTextChanged, this, [this] { ui::Guarded([this] { BtZbtChange(); }); });
    BtBbjg = AddTitleCombo("BtBbjg", Gb("报表结构").c_str(), 230);
    for (const char* s : kSingleStructures) BtBbjg->addItem(ToQString(Gb(s)));
    connect(BtBbjg, &QComboBox::currentIndexChanged, this, [this] { ui::Guarded([this] { BtZbtChange(); }); });
    HidePageControls();
}

TDBDY::~TDBDY() = default;

int TDBDY::PixelsPerInch() const { return ui::ScreenPixelsPerInch(); }

void TDBDY::FormCreate() { ScaleToScreen(PixelsPerInch()); }

bool TDBDY::ShowSingleTableDefinition(int n, TableParamRecord& record, int startPage) {
    EnsureCreated();
    table_ = n;
    record_ = record;
    startPage_ = startPage;
    changed_ = false;
    CreatePages();
    MakeCaption();
    ShowModal();
    record = record_;
    SzTable->OnKeyPress = nullptr;
    for (auto& page : formulas_) page.reset();
    foot_.reset();
    rows_.reset();
    columns_.reset();
    return changed_;
}

void TDBDY::CreatePages() {
    columns_ = std::make_unique<HZ_HBT>(kSingleTableKind);
    rows_ = std::make_unique<HZ_ZBT>(kSingleTableKind);
    foot_ = std::make_unique<HZ_BDSM>(kSingleTableKind);
    formulas_[0] = std::make_unique<DB_GS>(DB_GS::kAuditKind);
    formulas_[1] = std::make_unique<DB_GS>(DB_GS::kComputeKind);
    formulas_[2] = std::make_unique<DB_GS>(DB_GS::kExtractionKind);
}

int TDBDY::CurrentPage() const { return DbdyTab->TabIndex(); }

void TDBDY::MakeCaption() {
    const std::string& title = text::TrimRight(record_.Subtitle).empty() ? record_.MainTitle : record_.Subtitle;
    std::string expanded;
    ExpandTitleMacros(title, expanded, Context().CurrentYearText, Context().CurrentPeriod);
    char number[16];
    std::snprintf(number, sizeof number, "%03d.", table_);
    SetCaption(Gb("单表定义--") + number + expanded);
}

bool TDBDY::Floating() const { return columns_ && IsFloatingSingleTable(columns_->Items()); }

void TDBDY::LoadPages() {
    columns_->Load(table_, record_);
    rows_->Load(table_, record_);
    foot_->Load(table_, record_);
    for (auto& page : formulas_) page->Load(table_, record_);
}

void TDBDY::ParkPages() {
    columns_->ShowInGrid(ui::kPixelsPerInch, parkedColumns_);
    rows_->ShowInGrid(ui::kPixelsPerInch, parkedRows_);
    foot_->Attach(parkedLines_[0]);
    for (std::size_t i = 0; i < formulas_.size(); ++i) formulas_[i]->Attach(parkedLines_[i + 1]);
}

void TDBDY::FormShow() {
    // Shown without a table (a layout walk): an empty new table.
    if (!columns_) CreatePages();
    ArrowClick();
    edit_.SetFilling(true);
    LoadPages();
    ParkPages();
    int start = record_.Structure != 0 ? std::clamp(startPage_ - 1, 0, kPageCount - 1) : kTitlesPage;
    if (Floating() && (start == kRowsPage || start >= kAuditPage)) start = kTitlesPage;
    for (int tab = 0; tab < kPageCount; ++tab) DbdyTab->SetImage(tab, tab == start ? 1 : 0);
    ShowSingleTableTitle();
    edit_.SetFilling(false);
    edit_.ClearModified();
    DbdyTab->SetTabIndex(start);
    ShowPage(start);
}

void TDBDY::DbdyTabChanging(bool& allowChange) {
    const int page = CurrentPage();
    // A new table has no structure until its titles are saved.
    if (page == kTitlesPage && record_.Structure == 0) {
        allowChange = false;
        return;
    }
    if (page == kColumnsPage) columns_->ReadGrid();
    const int next = DbdyTab->WantedIndex();
    if (Floating() && next != page) {
        const char* refusal = next == kRowsPage       ? "单表浮动表,不用设纵表头"
                              : next == kAuditPage    ? "单表浮动表,不用设审核公式"
                              : next == kComputePage  ? "单表浮动表,不用设运算公式"
                              : next == kExtractionPage ? "单表浮动表,不用设提取公式"
                                                        : nullptr;
        if (refusal != nullptr) {
            ShowCodedMessage(kMsgNone, kMessageInformation, "%s", Gb(refusal).c_str());
            allowChange = false;
            return;
        }
    }
    TakePage(page);
    HidePageControls();
    Printfile->setEnabled(true);
    DbdyTab->SetImage(page, 0);
}

void TDBDY::TakeIntoPage(int page) {
    switch (page) {
    case kColumnsPage: columns_->ReadGrid(); break;
    case kRowsPage: rows_->ReadGrid(); break;
    case kFootPage: foot_->ReadEditor(); break;
    case kAuditPage:
    case kComputePage:
    case kExtractionPage: FormulaPage(page)->ReadEditor(); break;
    default: break;
    }
}

void TDBDY::TakePage(int page) {
    TakeIntoPage(page);
    const bool filling = edit_.Filling();
    edit_.SetFilling(true);
    switch (page) {
    case kColumnsPage: columns_->ShowInGrid(ui::kPixelsPerInch, parkedColumns_); break;
    case kRowsPage: rows_->ShowInGrid(ui::kPixelsPerInch, parkedRows_); break;
    case kFootPage: foot_->Attach(parkedLines_[0]); break;
    case kAuditPage:
    case kComputePage:
    case kExtractionPage:
        FormulaPage(page)->Attach(parkedLines_[static_cast<std::size_t>(page - kAuditPage + 1)]);
        break;
    default: break;
    }
    edit_.SetFilling(filling);
}

void TDBDY::DbdyTabChange() { ShowPage(CurrentPage()); }

void TDBDY::ShowPage(int page) {
    edit_.SetCurrent(page);
    edit_.SetFilling(true);
    SetHelpContext(kSinglePages[page].help);
    Printfile->setText(ToQString(Gb(kSinglePages[page].print)));
    Printfile->setToolTip(Printfile->text());
    Printfile->setEnabled(page != kFootPage);
    const int ppi = PixelsPerInch();
    switch (page) {
    case kTitlesPage: break;  // the title controls keep what was typed while other pages were shown
    case kColumnsPage: qv::ShowInGrid(*columns_, ppi, *SzTable); break;
    case kRowsPage: qv::ShowInGrid(*rows_, ppi, *SzTable); break;
    case kFootPage: foot_->Attach(*editorLines_); break;
    default: FormulaPage(page)->Attach(*editorLines_); break;
    }
    SzTable->OnKeyPress = [this](char& key) { ui::Guarded([&] { SzTableKeyPress(key); }); };
    edit_.SetFilling(false);
    DbdyTab->SetImage(page, 1);
    UpdatePageControls();
}

void TDBDY::UpdatePageControls() {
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
        for (QWidget* w : {static_cast<QWidget*>(Arrow), static_cast<QWidget*>(SzTable),
                           static_cast<QWidget*>(Ctrl_Panel), static_cast<QWidget*>(StatusBar)}) {
            w->show();
        }
        LS_Panel->setVisible(page == kColumnsPage && allowed);
        LK_Panel->setVisible(page == kColumnsPage && allowed);
        PhPanel->setVisible(page == kRowsPage);
        PHH->setEnabled(allowed);
        ShowGridEditing(allowed);
        ShowBlockStatus();
        SetBlockButtons();
    } else {
        ShowTextPageControls(allowed);
    }
    Panel->setText(ToQString(edit_.PanelText()));
}

void TDBDY::ShowSingleTableTitle() {
    titleRules_[0]->SetLoadedText(record_.MainTitle);
    titleRules_[1]->SetLoadedText(record_.Subtitle);
    titleRules_[2]->SetLoadedText(record_.CompilingUnit);
    titleRules_[3]->SetLoadedText(record_.ReportNumber);
    titleRules_[4]->SetLoadedText(record_.MoneyUnit);
    const char s = record_.Structure;
    BtBbjg->setCurrentIndex(s == 'B' ? 2 : s == 'K' ? 3 : s == 'N' ? 1 : 0);
}

void TDBDY::ReadSingleTableTitle(TableParamRecord& record) const {
    auto cut = [](std::string text, int width) { return text::CutAt(text, width - 1); };
    record.MainTitle = cut(titleRules_[0]->Text(), TableParamRecord::kMainTitleWidth);
    record.Subtitle = cut(titleRules_[1]->Text(), TableParamRecord::kSubtitleWidth);
    record.CompilingUnit = cut(titleRules_[2]->Text(), TableParamRecord::kCompilingUnitWidth);
    record.ReportNumber = cut(titleRules_[3]->Text(), TableParamRecord::kReportNumberWidth);
    record.MoneyUnit = cut(titleRules_[4]->Text(), TableParamRecord::kMoneyUnitWidth);
    const bool blank = std::all_of(titleRules_.begin(), titleRules_.end(),
                                   [](const GbEditRule* rule) { return text::Trim(rule->Text()).empty(); });
    if (blank) {
        record = {};  // the table goes when this is saved
        return;
    }
    record.Structure = kSingleStructureLetters[std::clamp(BtBbjg->currentIndex(), 0, 3)];
    record.Type = 0;
}

DB_GS* TDBDY::FormulaPage(int page) const {
    return page >= kAuditPage && page <= kExtractionPage ? formulas_[static_cast<std::size_t>(page - kAuditPage)].get()
                                                         : nullptr;
}

void TDBDY::ShareRecord() {
    columns_->Record() = record_;
    rows_->Record() = record_;
    foot_->Record() = record_;
    for (auto& page : formulas_) page->Record() = record_;
}

void TDBDY::Modified() {
    edit_.MarkModified();
    Cancle->setEnabled(true);
    Panel->setText(ToQString(edit_.PanelText()));
}

void TDBDY::BtZbtChange() {
    if (edit_.NoteEdit()) Cancle->setEnabled(true);
}

void TDBDY::GsBoxChange() {
    if (edit_.NoteEdit()) Cancle->setEnabled(true);
}

void TDBDY::SzTableModify() {
    if (!edit_.Filling()) Modified();
}

void TDBDY::SzTableAddRow(int lastRow) { SzTable->SetCells(0, lastRow, std::to_string(lastRow)); }

void TDBDY::SzTableKeyPress(char& key) {
    if (CurrentPage() == kColumnsPage && edit_.EditAllowed() && !columns_->FilterAttributeKey(key)) key = 0;
}

void TDBDY::SzTableClick() { ShowBlockStatus(); }

void TDBDY::ExitClick() { Close(); }

void TDBDY::FormCloseQuery(bool& canClose) {
    canClose = edit_.MayClose([this](int page) { return WritePage(page); });
}

void TDBDY::FormKeyPress(char& key) { DefinitionKeyPress(key, CurrentPage() == kTitlesPage); }

// Finding and replacing: on the foot-text and formula pages only.
void TDBDY::Find1Click() {
    if (CurrentPage() >= kFootPage) search_->Find();
}

void TDBDY::Replace1Click() {
    if (CurrentPage() >= kFootPage) search_->Replace();
}

void TDBDY::FindAgin1Click() {
    if (CurrentPage() >= kFootPage) search_->FindNext();
}

void TDBDY::FindInFormulaBox() { search_->FindNext(); }

void TDBDY::ReplaceAllInFormulaBox() { search_->ReplaceAll(); }

QV_REGISTER_FORM(TDBDY)

}  // namespace qv::sumbrant
