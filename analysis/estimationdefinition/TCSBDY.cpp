/*
 * Builds the title page's own controls and supplies the steps in which estimation tables differ
 * from the shared definition form. The scope of a table lives in scope_: ShowTitles derives it
 * from the record's ValueA, the click handlers change it and redraw the controls from it, and
 * ReadTitlesInto turns it back into a code. Execute sets the start page and clears the change flag
 * before handing control to the shared form, which calls back into the overrides here. The
 * criteria object is made in MakePages and released when Execute ends.
 */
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

// The position in this list is what the combo box reports, and StructureItem and StructureLetterOf
// translate between it and the stored letter. Reordering or inserting an entry needs the same
// change there.
const char* const kCsbdyStructures[] = {"Y:非并列结构,打印数据栏号", "N:非并列结构,不打印数据栏号",
                                        "B:并列结构,本页数据项目连续", "K:并列结构,跨页数据项目连续"};
// Tied by position to TypeItem and TypeLetterOf in the same way. The letters shown before the
// colon are display text and are not parsed.
const char* const kCsbdyTypes[] = {"X:行栏均为固定",
                                   "L:行固定,栏为统计口径",
                                   "H:栏固定,行为统计口径",
                                   "C:行固定,栏浮动",
                                   "F:栏固定,行浮动",
                                   "XL:行固定,栏为统计口径,口径可多栏",
                                   "XH:栏固定,行为统计口径,口径可多行"};

// Signals are blocked so that showing a stored scope is not reported as a change made by the user.
void ApplyOption(QAbstractButton& button, const qv::ScopeOption& option) {
    const QSignalBlocker block(&button);
    button.setChecked(option.Checked);
    button.setEnabled(option.Enabled);
}

// The entries follow the order of the Page enumeration, since pages are addressed by index. The
// page array has eight places and this form uses seven; the blank last entry fills the array and
// pageCount keeps it out of use.
qv::TableDefinitionForm::Profile EstimationTableProfile() {
    qv::TableDefinitionForm::Profile profile;
    profile.pages = {{
        {"标题", 13354, "打全部参数", true},
        {"横表头", 13355, "打印横表头", true},
        {"纵表头", 13356, "打印纵表头", true},
        {"表底", 41400, "打表底说明", false},
        {"提取", 13357, "打提取公式", true},
        {"运算", 13358, "打运算公式", true},
        {"口径", 13359, "打统计口径", true},
        {"", 0, nullptr, false},
    }};
    profile.pageCount = TCSBDY::kPageCount;
    profile.pageNames = {{"报表标题", "标题"}, {"横表头", "横表头"},     {"纵表头", "纵表头"},    {"表底说明", "表底说明"},
                         {"提取公式", "提取公式"}, {"运算公式", "运算公式"}, {"统计口径", "统计口径"}};
    profile.caption = "测算报表定义--%s";
    profile.tabName = "CsdyTab";
    profile.directory = qv::kEstimationTableDirectory;
    // A new estimation table takes its headers from a base table far more often than from another
    // estimation table: 读文件 starts there.
    profile.columnsFromSource = qv::NewColumnsFromSource;
    profile.rowsFromSource = qv::NewRowsFromSource;
    profile.numberedTables = true;
    profile.autoPaginate = true;
    profile.panelText = "←  单击开始编辑";
    profile.frame.width = 660;
    profile.frame.height = 520;
    profile.frame.exitLeft = 592;
    profile.frame.titleLabelLeft = 20;
    profile.frame.titleFieldLeft = 100;
    profile.frame.titleFieldWidth = 420;
    return profile;
}

}  // namespace

// criteriaPage_ is built on the criteria_ pointer itself, which is still null here and receives
// its object in MakePages. criteria_ must stay declared before criteriaPage_ in the class so that
// it is constructed first.
TCSBDY::TCSBDY(QWidget* parent)
    : TableDefinitionForm(parent, EstimationTableProfile()),
      criteriaPage_(std::make_unique<qv::FormulaGridPage>(criteria_, false)) {
    SetCaption(Gb("测算报表定义"));
    XzRw = qv::ui::AddToolButton(this, "XzRw", Gb("选择测算任务"), Gb("选择测算任务"), QRect(296, 4, 96, 26), this, &TCSBDY::XzRwClick);
    CsdyTab = Tabs;

    // The title page.
    AddTitleFields({12, 42, 72, 102, 132, 162}, kCsbdyStructures);
    BtBblx = AddTitleCombo("BtBblx", Gb("报表类型").c_str(), 192);
    for (const char* s : kCsbdyTypes) BtBblx->addItem(ToQString(Gb(s)));
    // Connected after the items are added, because the first item added to an empty combo box
    // already changes the current index and would call the handler during construction.
    connect(BtBblx, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BtBblxChange(); }); });
    // Qt would make radio buttons with one parent exclusive by itself; that is turned off because
    // scope_ decides which are checked. A click can then uncheck a checked button, and the redraw
    // after each click puts it right. The handlers listen to clicked, which setChecked does not
    // emit, so a redraw cannot call them again.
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

// Pages count from 1 for the caller and from 0 inside, and values out of range are clamped: 0
// gives the title page and 9 the criteria page. changed_ is cleared first so the answer covers
// this call alone.
bool TCSBDY::Execute(int n, qv::TableParamRecord& record, int startPage) {
    startPage_ = std::clamp(startPage, 1, static_cast<int>(kPageCount)) - 1;
    changed_ = false;
    EditTable(n, record);
    criteria_.reset();
    return changed_;
}

// The two formula objects are placed by position, extraction before compute. The criteria are kept
// apart from them because the shared form reaches that page through OwnPage.
void TCSBDY::MakePages() {
    columns_ = std::make_unique<qv::FH_HBT>(30);
    rows_ = std::make_unique<qv::FH_ZBT>(30);
    foot_ = std::make_unique<qv::FH_BDSM>(qv::DefinitionPageKind::EstimationTable);
    formulas_[0] = std::make_unique<qv::FH_GS>(qv::FormulaBlockKind::EstimationExtraction);
    formulas_[1] = std::make_unique<qv::FH_GS>(qv::FormulaBlockKind::EstimationCompute);
    criteria_ = std::make_unique<qv::FH_KJ>(qv::FormulaBlockKind::EstimationCriteria);
}

const std::string& TCSBDY::DirectoryFolder() const { return qv::Context().AnalFolder; }

// A task without a set has no other years or sets to draw on, so both choices are disabled. The
// period box is worded for quarters or months to suit the task.
void TCSBDY::FormShow() {
    const bool inSet = !qv::Context().CurrentTask.SetId.empty();
    Knd->setEnabled(inSet);
    Kji->setEnabled(inSet);
    Kybz->setText(ToQString(Gb(qv::Context().CurrentTask.PeriodKind == qv::kPeriodQuarterly ? "跨季" : "跨月")));
    TableDefinitionForm::FormShow();
}

// A record without a structure letter is a new table and must get its titles first, whatever page
// was asked for. Type X has no criteria, so a request for page 7 of such a table also opens the
// title page.
int TCSBDY::StartPage() const {
    const int page = record_.Structure != 0 ? startPage_ : kTitlePage;
    return page == kCriteriaPage && record_.Type == 'X' ? kTitlePage : page;
}

// Only the target matters: leaving the criteria page, or moving between other pages, is not
// refused here.
bool TCSBDY::RefusePageChange(int, int to) { return to == kCriteriaPage && !CriteriaPageReachable(); }

// Choosing tasks makes sense only for extraction formulas of a cross-task scope, so the button is
// hidden elsewhere. The edit lock merely disables it.
void TCSBDY::ShowPageExtras(int page, bool allowed) {
    XzRw->setVisible(page == kExtractionPage && qv::ScopeAcrossTasks(record_.ValueA));
    XzRw->setEnabled(allowed);
}

void TCSBDY::ShowTitles() {
    titles_.Show(record_);
    titles_.BtBbjg->setCurrentIndex(qv::StructureItem(record_.Structure));
    BtBblx->setCurrentIndex(qv::TypeItem(record_.Type));
    int shown = 0;
    // The stored code may not be one the controls can show for this period and set. The code
    // handed back in shown replaces ValueA, so the record and the controls agree from the start.
    scope_ = qv::ScopeControlsFor(record_.ValueA, qv::Context().CurrentPeriod, !qv::Context().CurrentTask.SetId.empty(), &shown);
    record_.ValueA = static_cast<std::int16_t>(shown);
    ShowScope();
}

// Redraws all six controls together, since the handlers work on scope_ and do not track which
// controls a click affects.
void TCSBDY::ShowScope() {
    ApplyOption(*Drw, scope_.Drw);
    ApplyOption(*Knd, scope_.Knd);
    ApplyOption(*Kji, scope_.Kji);
    ApplyOption(*Kybz, scope_.Kybz);
    ApplyOption(*DThbz, scope_.DThbz);
    ApplyOption(*KThbz, scope_.KThbz);
}

void TCSBDY::ReadTitlesInto(qv::TableParamRecord& record) const {
    titles_.ReadInto(record);
    // Tested after the texts are read and before the letters are set. Returning here leaves the
    // record wholly zero; otherwise the combo boxes would give a deleted table a structure and
    // type again.
    if (qv::TitleTextsBlank(record)) {
        record = {};  // the table goes when this is saved
        return;
    }
    record.Structure = qv::StructureLetterOf(titles_.BtBbjg->currentIndex());
    record.Type = qv::TypeLetterOf(BtBblx->currentIndex());
    record.ValueA = static_cast<std::int16_t>(qv::ScopeCodeOf(scope_, qv::Context().CurrentPeriod));
}

// The common end of each scope click. The controls are redrawn in any case, but the page is marked
// as changed only while editing is allowed.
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

// Qt has already toggled the box when the click arrives, so its state is copied into scope_ before
// ClickPeriods works from it. The redraw would otherwise put the old mark back.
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

// F7 acts only on the vertical header page. The key is set to zero first to mark it as used.
void TCSBDY::FormKeyDown(qv::ui::Word& key, qv::ui::TShiftState) {
    if (key == qv::ui::VK_F7 && CurrentPage() == kRowsPage) {
        key = 0;
        PHHClick();
    }
}

QV_REGISTER_FORM(TCSBDY)

}  // namespace orvenda
