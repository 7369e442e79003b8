/*
 * Edits the definition of one simple table on tabs for titles, horizontal header, total rows, foot
 * notes and extraction formulas. Execute hands the record to the base form's EditTable, and the
 * overrides here supply the page objects, folder, caption, start tab and the rules for changing
 * tabs. ShowTitles spreads the record over the title page and ReadTitlesInto gathers it back. The
 * task and period choices live in scope_: a click changes scope_ first, and the buttons are then
 * redrawn from it.
 */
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

// The order matters: ShowTitles and ReadTitlesInto treat index 1 as 'N' and index 0 as 'Y'.
const char* const kJbbdyStructures[] = {"Y:非并列结构,打印数据栏号", "N:非并列结构,不打印数据栏号"};

// Signals are blocked while the state is set, so a redraw from scope_ isn't taken for a change by
// the user.
void JbbdyApplyOption(QAbstractButton& button, const qv::ScopeOption& option) {
    const QSignalBlocker block(&button);
    button.setChecked(option.Checked);
    button.setEnabled(option.Enabled);
}

qv::TableDefinitionForm::Profile SimpleTableProfile() {
    qv::TableDefinitionForm::Profile profile;
    // The print button stays as it is on every tab: it prints the whole definition.
    profile.pages = {{
        {"报表标题", 13441, nullptr, true},
        {"横表头", 13442, nullptr, true},
        {"合计行", 13443, nullptr, true},
        {"表底说明", 41400, nullptr, true},
        {"提取公式", 13444, nullptr, true},
        {"", 0, nullptr, false},
        {"", 0, nullptr, false},
        {"", 0, nullptr, false},
    }};
    // The page array has eight slots, the last three blank; pageCount tells how many are tabs.
    profile.pageCount = TJBBDY::kTabCount;
    profile.pageNames = {
        {"报表标题", "标题"}, {"横表头", "横表头"}, {"合计行", "合计行"}, {"表底说明", "表底说明"}, {"提取公式", "提取公式"}};
    profile.caption = "检索简表定义--%s";
    profile.tabName = "JbdyTab";
    profile.directory = qv::kSimpleTableDirectory;
    profile.columnsFromSource = qv::ColumnsFromSource;
    profile.panelText = "←  单击开始编辑";
    return profile;
}

}  // namespace

// The grid pages are given the unique_ptrs totals_ and extraction_ themselves, because the objects
// they will own are made only later, in MakePages.
TJBBDY::TJBBDY(QWidget* parent)
    : TableDefinitionForm(parent, SimpleTableProfile()),
      totalsPage_(std::make_unique<qv::TotalRowGridPage>(totals_)),
      extractionPage_(std::make_unique<qv::FormulaGridPage>(extraction_, true)) {
    SetCaption(Gb("检索简表定义"));
    JbdyTab = Tabs;

    AddTitleFields({12, 42, 72, 102, 132, 162}, kJbbdyStructures);

    BtHJ = new QGroupBox(BtPanel);
    BtHJ->setObjectName("BtHJ");
    BtHJ->setGeometry(120, 196, 400, 36);
    // Both buttons have BtHJ as parent, so Qt keeps just one of them checked. The handler hangs on
    // clicked, which setChecked does not emit.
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
        // Without this Qt would uncheck one button when the other is checked; which of them are on
        // is decided by scope_ instead.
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

// startTab counts from 1 and startTab_ from 0: 2 becomes 1, 0 or less becomes 0, and anything
// above kTabCount becomes the last tab. The extraction and total row objects are dropped once
// EditTable returns, so nothing may use them until MakePages has run again.
bool TJBBDY::Execute(int n, qv::TableParamRecord& record, int startTab) {
    startTab_ = std::clamp(startTab, 1, static_cast<int>(kTabCount)) - 1;
    changed_ = false;
    EditTable(n, record);
    extraction_.reset();
    totals_.reset();
    return changed_;
}

void TJBBDY::MakePages() {
    columns_ = std::make_unique<qv::FH_HBT>(static_cast<int>(qv::DefinitionPageKind::SimpleTable));
    totals_ = std::make_unique<qv::JB_HJH>(qv::JB_HJH::kSimpleTableKind);
    foot_ = std::make_unique<qv::FH_BDSM>(qv::DefinitionPageKind::SimpleTable);
    extraction_ = std::make_unique<qv::FH_KJ>(qv::FormulaBlockKind::SimpleExtraction);
}

const std::string& TJBBDY::DirectoryFolder() const { return qv::Context().JstjFolder; }

// The number is padded to three digits: table 7 gives "007." before the caption.
std::string TJBBDY::TableCaptionText() const { return qv::FormatText("%03d.", table_) + qv::SimpleTableCaption(record_); }

// A record with Structure 0 has no titles yet, so it opens on them whatever tab was asked for. The
// total rows tab also gives way to the titles when the table has a single total row, the same case
// RefusePageChange turns away.
int TJBBDY::StartPage() const {
    if (record_.Structure == 0) return kTitleTab;
    return startTab_ == kTotalRowsTab && !qv::HasSeveralTotalRows(record_) ? kTitleTab : startTab_;
}

// True keeps the user on the present tab, after a message saying why.
bool TJBBDY::RefusePageChange(int, int to) {
    if (to == kTotalRowsTab && !qv::HasSeveralTotalRows(record_)) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb("该表为单合计行,不用设合计行").c_str());
        return true;
    }
    // The header is looked for as a file in JstjFolder, so one that exists only in memory does not
    // open this tab.
    if (to == kExtractionTab &&
        !qv::FileExistsIn(qv::SimpleTableFileName(qv::kSimpleHeaderStem, table_), qv::Context().JstjFolder)) {
        qv::ShowCodedMessage(qv::kMsgNoHorizontalHeader, qv::kMessageError);
        return true;
    }
    return false;
}

// Null means the page has no grid of its own. The cast gives the two different page types a common
// one, which the conditional needs.
qv::OwnGridPage* TJBBDY::OwnPage(int page) const {
    return page == kTotalRowsTab ? static_cast<qv::OwnGridPage*>(totalsPage_.get())
           : page == kExtractionTab ? extractionPage_.get()
                                    : nullptr;
}

// Up and Down follow allowed on any tab, while the Page_ buttons work on the header tab alone;
// Page_Up and Page_Down stay enabled there even when allowed is false.
void TJBBDY::SetBlockButtons(bool allowed) {
    const bool header = CurrentTab() == kHeaderTab;
    Up->setEnabled(allowed);
    Down->setEnabled(allowed);
    Page_Add->setEnabled(header && allowed);
    Page_Dec->setEnabled(header && allowed);
    Page_Up->setEnabled(header);
    Page_Down->setEnabled(header);
}

void TJBBDY::ShowTitles() {
    titles_.Show(record_);
    {
        const QSignalBlocker block(titles_.BtBbjg);
        // Anything but 'N', including the 0 of a new record, shows as the first choice.
        titles_.BtBbjg->setCurrentIndex(record_.Structure == 'N' ? 1 : 0);
    }
    {
        // Checking one button unchecks the other, so both must be blocked.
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

// Blank titles are tested before the other fields are filled, since they empty the whole record.
// Otherwise the second structure choice gives 'N', and ValueA is worked out from scope_ rather
// than from the buttons, so scope_ must be current.
void TJBBDY::ReadTitlesInto(qv::TableParamRecord& record) const {
    titles_.ReadInto(record);
    if (qv::TitleTextsBlank(record)) {
        record = {};  // the table goes when this is saved
        return;
    }
    record.Structure = titles_.BtBbjg->currentIndex() == 1 ? 'N' : 'Y';
    record.Type = 0;
    record.ValueB = static_cast<std::int16_t>(BtHJ2->isChecked() ? qv::kSeveralTotalRows : 0);
    record.ValueA = static_cast<std::int16_t>(qv::SimpleScopeCodeOf(scope_, qv::Context().CurrentPeriod));
}

void TJBBDY::BtHJClick() {
    if (!edit_.Filling() && edit_.EditAllowed()) Modified();
}

// Qt has already toggled the clicked button by now, so ShowScope runs even when editing is not
// allowed, to bring the buttons back in line with scope_.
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

// The box has its new state before clicked is emitted, so it can be copied straight into scope_.
void TJBBDY::KybzClick() {
    scope_.Kybz.Checked = Kybz->isChecked();
    ScopeClicked();
}

QV_REGISTER_FORM(TJBBDY)

}  // namespace orvenda
