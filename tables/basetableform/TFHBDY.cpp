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

constexpr char kEnter = '\r';
constexpr char kEscape = 27;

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

}  // namespace

TFHBDY::TFHBDY(QWidget* parent) : TForm(parent), edit_(PageNames()) {
    SetCaption(Gb("分户表定义"));
    SetHelpContext(kPages[kTitlesPage].help);
    SetKeyPreview(true);
    SetClientSize(640, 500);
    SetFont(qv::ui::MakeFont("宋体", -12));

    Getfile = qv::ui::AddToolButton(this, "Getfile", Gb("读文件"), Gb("读文件"), QRect(4, 4, 64, 26), this, &TFHBDY::GetfileClick);
    WriteFile = qv::ui::AddToolButton(this, "WriteFile", Gb("写文件"), Gb("写文件"), QRect(70, 4, 64, 26), this, &TFHBDY::WriteFileClick);
    Printfile = qv::ui::AddToolButton(this, "Printfile", Gb("打全部参数"), Gb("打全部参数"), QRect(136, 4, 84, 26), this, &TFHBDY::PrintfileClick);
    DKBB = qv::ui::AddToolButton(this, "DKBB", Gb("打空白表"), Gb("打空白表"), QRect(222, 4, 72, 26), this, &TFHBDY::DKBBClick);
    Exit = qv::ui::AddToolButton(this, "Exit", Gb("退出"), Gb("退出"), QRect(572, 4, 64, 26), this, &TFHBDY::ExitClick);

    FhdyTab = new qv::TCEOTabControl(this);
    FhdyTab->setObjectName("FhdyTab");
    FhdyTab->setGeometry(4, 34, 632, 462);
    for (const PageInfo& page : kPages) FhdyTab->AddTab(Gb(page.caption));
    FhdyTab->UseTabMarks();
    FhdyTab->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { FhdyTabChanging(allow); }); };
    FhdyTab->OnChange = [this] { qv::ui::Guarded([this] { FhdyTabChange(); }); };
    const qv::ui::TRect area = FhdyTab->DisplayRect();
    const int left = area.Left + 4;
    const int top = area.Top + 4;
    const int width = area.Right - area.Left - 8;
    const int bottom = area.Bottom - 4;

    Panel = new QLabel(ToQString(Gb("允许编辑")), FhdyTab);
    Panel->setObjectName("Panel");
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setGeometry(left, top, width - 200, 24);
    Check = qv::ui::AddToolButton(FhdyTab, "Check", Gb("检查"), Gb("检查"), QRect(left + width - 196, top, 64, 24), this, &TFHBDY::CheckClick);
    Save = qv::ui::AddToolButton(FhdyTab, "Save", Gb("存盘"), Gb("存盘"), QRect(left + width - 130, top, 64, 24), this, &TFHBDY::SaveClick);
    Cancle = qv::ui::AddToolButton(FhdyTab, "Cancle", Gb("放弃"), Gb("放弃"), QRect(left + width - 64, top, 64, 24), this, &TFHBDY::CancleClick);
    Cancle->setEnabled(false);
    const int pageTop = top + 30;

    // The titles.
    BtPanel = qv::ui::AddPanel(FhdyTab, "BtPanel", QRect(left, pageTop, width, bottom - pageTop));
    auto label = [this](const char* text, int y) {
        auto* l = new QLabel(ToQString(Gb(text)), BtPanel);
        l->setGeometry(40, y, 72, 22);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    };
    auto edit = [&](const char* name, const char* text, int limit, int y, qv::GbEditRule*& rule) {
        label(text, y);
        auto* e = new QLineEdit(BtPanel);
        e->setObjectName(name);
        e->setGeometry(120, y, 400, 22);
        rule = new qv::GbEditRule(*e);
        rule->SetMaxLength(limit);
        connect(e, &QLineEdit::textChanged, this, [this] { qv::ui::Guarded([this] { BtZbtChange(); }); });
        return e;
    };
    BtZbt = edit("BtZbt", "主 标 题", 50, 30, titleRules_[0]);
    BtFbt = edit("BtFbt", "副 标 题", 40, 70, titleRules_[1]);
    BtBbbh = edit("BtBbbh", "报表编号", 20, 110, titleRules_[2]);
    auto combo = [&](const char* name, const char* text, int y) {
        label(text, y);
        auto* c = new QComboBox(BtPanel);
        c->setObjectName(name);
        c->setGeometry(120, y, 400, 22);
        return c;
    };
    BtJedw = combo("BtJedw", "金额单位", 150);
    BtJedw->setEditable(true);
    for (const char* unit : {"元", "百元", "千元", "万元", "十万元", "百万元", "千万元", "亿元"}) BtJedw->addItem(ToQString(Gb(unit)));
    titleRules_[3] = new qv::GbEditRule(*BtJedw->lineEdit());
    titleRules_[3]->SetMaxLength(20);
    connect(BtJedw, &QComboBox::editTextChanged, this, [this] { qv::ui::Guarded([this] { BtZbtChange(); }); });
    BtBbjg = combo("BtBbjg", "报表结构", 190);
    for (const char* s : kStructures) BtBbjg->addItem(ToQString(Gb(s)));
    connect(BtBbjg, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BtZbtChange(); }); });
    BtXbt = combo("BtXbt", "小表头", 230);
    for (const char* s : {"Y:打印", "N:不打印"}) BtXbt->addItem(ToQString(Gb(s)));
    connect(BtXbt, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BtZbtChange(); }); });

    // The header pages.
    const int statusTop = bottom - 22;
    Arrow = qv::ui::AddToolButton(FhdyTab, "Arrow", Gb(""), Gb(""), QRect(left, pageTop, 26, 26), this, &TFHBDY::ArrowClick);
    Arrow->setText(QString());
    Arrow->setToolTip(ToQString(Gb("方向")));
    Ctrl_Panel = qv::ui::AddPanel(FhdyTab, "Ctrl_Panel", QRect(left + 30, pageTop, 330, 26));
    int x = 0;
    auto command = [&](const char* name, const char* hint, const char* glyph, void (TFHBDY::*handler)()) {
        QToolButton* b = qv::ui::AddToolButton(Ctrl_Panel, name, Gb(glyph), Gb(glyph), QRect(x, 0, 52, 26), this, handler);
        b->setToolTip(ToQString(Gb(hint)));
        x += 54;
        return b;
    };
    Up = command("Up", "上移一行", "上移", &TFHBDY::UpClick);
    Down = command("Down", "下移一行", "下移", &TFHBDY::DownClick);
    Page_Add = command("Page_Add", "增加一页", "加页", &TFHBDY::Page_AddClick);
    Page_Dec = command("Page_Dec", "减少一页", "减页", &TFHBDY::Page_DecClick);
    Page_Up = command("Page_Up", "到上一页", "上页", &TFHBDY::Page_UpClick);
    Page_Down = command("Page_Down", "到下一页", "下页", &TFHBDY::Page_DownClick);
    LK_Panel = qv::ui::AddPanel(FhdyTab, "LK_Panel", QRect(left + 364, pageTop, 140, 26));
    LKSet = qv::ui::AddToolButton(LK_Panel, "LKSet", Gb("设数据栏宽"), Gb("设数据栏宽"), QRect(0, 0, 84, 26), this, &TFHBDY::LKSetClick);
    LK_Edit = new qv::TMultiBaseEdit(LK_Panel);
    LK_Edit->setObjectName("LK_Edit");
    LK_Edit->setGeometry(88, 2, 32, 22);
    LK_UpDown = new qv::TUpDown(LK_Panel);
    LK_UpDown->setObjectName("LK_UpDown");
    LK_UpDown->setGeometry(120, 2, 16, 22);
    LK_UpDown->SetAssociate(LK_Edit);
    LK_UpDown->SetMin(0);
    LK_UpDown->SetPosition(10);
    PhPanel = qv::ui::AddPanel(FhdyTab, "PhPanel", QRect(left + 364, pageTop, 90, 26));
    PHH = qv::ui::AddToolButton(PhPanel, "PHH", Gb("排行号"), Gb("排行号"), QRect(0, 0, 84, 26), this, &TFHBDY::PHHClick);
    SzTable = new qv::ParaEditGrid(FhdyTab);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(left, pageTop + 30, width, statusTop - pageTop - 34);
    SzTable->AutoEditNextCell = true;
    SzTable->NextCellEdit = qv::nc_upleft;  // opening turns it once, to the right
    SzTable->OnModify = [this] { qv::ui::Guarded([this] { SzTableModify(); }); };
    SzTable->OnAddRow = [this](int lastRow) { qv::ui::Guarded([&] { SzTableAddRow(lastRow); }); };
    SzTable->OnClick = [this] { qv::ui::Guarded([this] { SzTableClick(); }); };

    // The text pages.
    GsBoxPanel = qv::ui::AddPanel(FhdyTab, "GsBoxPanel", QRect(left, pageTop, width, statusTop - pageTop - 4));
    GsBox = new qv::KvlRichEdit(GsBoxPanel);
    GsBox->setObjectName("GsBox");
    GsBox->setGeometry(0, 0, width, statusTop - pageTop - 4);
    GsBox->SetCharCase(qv::ecUpperCase);
    GsBox->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(GsBox, &QPlainTextEdit::textChanged, this, [this] { qv::ui::Guarded([this] { GsBoxChange(); }); });
    GsBox->OnLinePosChange = [this](qv::KvlRichEdit&, int line, int pos) { qv::ui::Guarded([&] { GsBoxLinePosChange(line, pos); }); };
    Find = qv::ui::AddShortcutAction(GsBoxPanel, "Find", Gb("查找"), QKeySequence(Qt::CTRL | Qt::Key_F), this, &TFHBDY::Find1Click);
    Replace = qv::ui::AddShortcutAction(GsBoxPanel, "Replace", Gb("替换"), QKeySequence(Qt::CTRL | Qt::Key_R), this, &TFHBDY::Replace1Click);
    FindAgain = qv::ui::AddShortcutAction(GsBoxPanel, "FindAgain", Gb("查找下一个"), QKeySequence(Qt::CTRL | Qt::Key_L), this, &TFHBDY::FindAgin1Click);
    editorLines_ = std::make_unique<qv::EditorLines>(*GsBox);
    search_ = std::make_unique<qv::FormulaSearch>(*GsBox);

    StatusBar = qv::ui::AddPanel(FhdyTab, "StatusBar", QRect(left, statusTop, width, 22));
    StatusPanels = qv::ui::AddStatusPanels(StatusBar, {100, 100, width - 204}, 2);
    HidePageControls();
}

TFHBDY::~TFHBDY() { SzTable->OnKeyPress = nullptr; }

int TFHBDY::PixelsPerInch() const { return qv::ui::ScreenPixelsPerInch(); }

void TFHBDY::FormCreate() {
    const int ppi = PixelsPerInch();
    SzTable->ModifyScaled(ppi, qv::ui::ssBoth);
    if (ppi != qv::ui::kPixelsPerInch) {
        QFont font = GsBox->font();
        font.setPointSize(11);
        GsBox->setFont(font);
        QTabBar* bar = FhdyTab->TabBar();
        bar->setFixedHeight(bar->sizeHint().height() * ppi / qv::ui::kPixelsPerInch);
    }
    SzTable->FileName = qv::Context().TempFolder + "HXC.@@@";
}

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

void TFHBDY::HidePageControls() {
    for (QWidget* w : {static_cast<QWidget*>(BtPanel), static_cast<QWidget*>(SzTable), static_cast<QWidget*>(Arrow),
                       static_cast<QWidget*>(Ctrl_Panel), static_cast<QWidget*>(LK_Panel), static_cast<QWidget*>(PhPanel),
                       static_cast<QWidget*>(GsBoxPanel), static_cast<QWidget*>(StatusBar)}) {
        w->hide();
    }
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
        SzTable->setFocus();
        qv::TGridOptions options = SzTable->Options();
        if (allowed) {
            options << qv::goEditing;
        } else {
            options >> qv::goEditing;
        }
        SzTable->SetOptions(options);
        SzTable->SetXzMark(SzTable->Row() - SzTable->FixedRows(), true);
        ShowBlockStatus();
    } else {
        GsBoxPanel->show();
        StatusBar->show();
        ShowEditorStatus();
        SetStatus(2, {});
        GsBox->setFocus();
        GsBox->setReadOnly(!allowed);
    }
    Panel->setText(ToQString(edit_.PanelText()));
}

void TFHBDY::SetStatus(int panel, const std::string& gbText) {
    StatusPanels[static_cast<std::size_t>(panel - 1)]->setText(ToQString(gbText));
}

void TFHBDY::ShowEditorStatus() { GsBoxLinePosChange(GsBox->GetCurrentLine(), GsBox->GetCurrentPosition()); }

void TFHBDY::GsBoxLinePosChange(int line, int pos) {
    char text[64];
    std::snprintf(text, sizeof text, "%5d: %d", std::max(line, 0) + 1, std::max(pos, 0) + 1);
    SetStatus(1, text);
    std::snprintf(text, sizeof text, "%s%d", Gb("总行数: ").c_str(), static_cast<int>(GsBox->blockCount()));
    SetStatus(3, text);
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

void TFHBDY::FormKeyPress(char& key) {
    if (key == kEscape) {
        key = 0;
        Close();
    } else if (key == kEnter && CurrentPage() == kTitlesPage) {
        key = 0;
        focusNextChild();
    }
}

QV_REGISTER_FORM(TFHBDY)

}  // namespace orvenda
