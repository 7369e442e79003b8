/*
 * Defines one single table on seven pages by configuring the shared definition form rather than
 * paging itself. The constructor passes a profile built from one page list, and
 * ShowSingleTableDefinition keeps the wanted start page, clears the changed flag and hands over to
 * EditTable. The page objects come from MakePages, and whether the table is floating is read from
 * the column items, which decides the pages that may be opened. Titles travel between the title
 * controls and a table record, where an emptied record means that the table is to go.
 */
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

// Given to both header pages and the foot page; the formula pages are told apart by DB_GS kinds
// instead.
constexpr int kSingleTableKind = 50;

struct SinglePageInfo {
    const char* caption;
    int help;
    const char* print;
};
// Indexed by page number, so the order must match the page constants: entry 3 is the foot page,
// entry 6 the extraction formulas. The frame layout and the profile both read it.
constexpr SinglePageInfo kSinglePages[TDBDY::kPageCount] = {
    {"标题", 41100, "打全部参数"},   {"横表头", 24132, "打印横表头"}, {"纵表头", 41300, "打印纵表头"},
    {"表底", 41400, "打表底说明"},   {"审核", 24134, "打审核公式"},   {"运算", 24135, "打运算公式"},
    {"提取", 24136, "打提取公式"},
};

const char* const kSingleStructures[] = {"Y:非并列结构,打印数据栏号", "N:非并列结构,不打印数据栏号",
                                         "B:并列结构,本页数据项目连续", "K:并列结构,跨页数据项目连续"};
// Runs parallel to kSingleStructures: index 2 is 'B' in both. ShowSingleTableTitle writes the same
// positions out by hand, so a change of order has to be made in all three places.
constexpr char kSingleStructureLetters[] = {'Y', 'N', 'B', 'K'};

DefinitionForm::Layout SingleFrameLayout() {
    DefinitionForm::Layout layout;
    layout.tabName = "DbdyTab";
    for (const SinglePageInfo& page : kSinglePages) layout.tabCaptions.push_back(Gb(page.caption));
    layout.panelText = Gb("←  单击开始编辑");
    layout.autoPaginate = true;
    return layout;
}

TableDefinitionForm::Profile SingleTableProfile() {
    TableDefinitionForm::Profile profile;
    for (int i = 0; i < TDBDY::kPageCount; ++i) {
        const SinglePageInfo& page = kSinglePages[i];
        // The last field is false for the foot page alone, the page on which PrintfileClick
        // returns without printing.
        profile.pages[static_cast<std::size_t>(i)] = {page.caption, page.help, page.print, i != TDBDY::kFootPage};
    }
    // The slot after the seven pages is filled with a blank entry, and pageCount leaves it out.
    profile.pages[TDBDY::kPageCount] = {"", 0, nullptr, false};
    profile.pageCount = TDBDY::kPageCount;
    profile.pageNames = {{"报表标题", "标题"}, {"横表头", "横表头"},     {"纵表头", "纵表头"},    {"表底说明", "表底说明"},
                         {"审核公式", "审核公式"}, {"运算公式", "运算公式"}, {"提取公式", "提取公式"}};
    profile.caption = "单表定义--%s";
    profile.tabName = "DbdyTab";
    profile.directory = "BT.DBB";
    profile.columnsFromSource = AggColumnsFromSource;
    profile.rowsFromSource = AggRowsFromSource;
    profile.autoPaginate = true;
    profile.panelText = "←  单击开始编辑";
    profile.numberedTables = true;
    profile.frame = SingleFrameLayout();
    return profile;
}

}  // namespace

TDBDY::TDBDY(QWidget* parent) : TableDefinitionForm(parent, SingleTableProfile()) {
    SetCaption(Gb("单表定义"));
    Printfile->setObjectName("DYCS");
    // Another name for the base form's tab control, not a second one.
    DbdyTab = Tabs;

    AddTitleFields({30, 70, 110, 150, 190, 230}, kSingleStructures);
    HidePageControls();
}

TDBDY::~TDBDY() = default;

bool TDBDY::ShowSingleTableDefinition(int n, TableParamRecord& record, int startPage) {
    startPage_ = startPage;
    changed_ = false;
    EditTable(n, record);
    return changed_;
}

// The slot order matters: PrintfileClick takes the extraction formulas from slot 2 when it prints
// from the title page.
void TDBDY::MakePages() {
    columns_ = std::make_unique<HZ_HBT>(kSingleTableKind);
    rows_ = std::make_unique<HZ_ZBT>(kSingleTableKind);
    foot_ = std::make_unique<HZ_BDSM>(kSingleTableKind);
    formulas_[0] = std::make_unique<DB_GS>(DB_GS::kAuditKind);
    formulas_[1] = std::make_unique<DB_GS>(DB_GS::kComputeKind);
    formulas_[2] = std::make_unique<DB_GS>(DB_GS::kExtractionKind);
}

// Before MakePages has run there are no columns, and the table counts as not floating.
bool TDBDY::Floating() const { return columns_ && IsFloatingSingleTable(columns_->Items()); }

void TDBDY::FormShow() {
    // Shown without a table (a layout walk): an empty new table.
    if (!columns_) MakePages();
    TableDefinitionForm::FormShow();
}

// Turns the page asked for, counted from 1, into an index: 5 becomes 4, the audit page, and 9 is
// held to 6. A record without a structure opens on its titles, and so does a floating table asked
// for a page it lacks; its foot page (4, index 3) is allowed.
int TDBDY::StartPage() const {
    const int start = record_.Structure != 0 ? std::clamp(startPage_ - 1, 0, kPageCount - 1) : kTitlesPage;
    return Floating() && (start == kRowsPage || start >= kAuditPage) ? kTitlesPage : start;
}

bool TDBDY::RefusePageChange(int from, int to) {
    // Floating() looks at the items, so what was typed in the grid has to be read into them first;
    // otherwise the check would judge the header as it was before the edit.
    if (from == kColumnsPage) columns_->ReadGrid();
    if (!Floating() || to == from) return false;
    const char* refusal = to == kRowsPage         ? "单表浮动表,不用设纵表头"
                          : to == kAuditPage      ? "单表浮动表,不用设审核公式"
                          : to == kComputePage    ? "单表浮动表,不用设运算公式"
                          : to == kExtractionPage ? "单表浮动表,不用设提取公式"
                                                  : nullptr;
    if (refusal == nullptr) return false;
    ShowCodedMessage(kMsgNone, kMessageInformation, "%s", Gb(refusal).c_str());
    return true;
}

// Adds the panel's visibility, then leaves the buttons to the overload without a parameter, which
// asks the edit state itself instead of using `allowed`.
void TDBDY::SetBlockButtons(bool allowed) {
    LS_Panel->setVisible(CurrentPage() == kColumnsPage && allowed);
    SetBlockButtons();
}

void TDBDY::ShowSingleTableTitle() {
    titles_.Show(record_);
    const char s = record_.Structure;
    // A letter other than B, K or N, including the zero of a new table, shows the first entry,
    // 'Y'.
    titles_.BtBbjg->setCurrentIndex(s == 'B' ? 2 : s == 'K' ? 3 : s == 'N' ? 1 : 0);
}

// Blank titles clear the whole record, sizes and structure too, whatever the structure box shows;
// SaveSingleTableTitle takes such an undefined record as a request to delete.
void TDBDY::ReadSingleTableTitle(TableParamRecord& record) const {
    titles_.ReadInto(record);
    if (titles_.Blank()) {
        record = {};  // the table goes when this is saved
        return;
    }
    // A combo box with nothing selected reports -1, which the clamp turns into 0 and so into 'Y'.
    record.Structure = kSingleStructureLetters[std::clamp(titles_.BtBbjg->currentIndex(), 0, 3)];
    record.Type = 0;
}

QV_REGISTER_FORM(TDBDY)

}  // namespace qv::sumbrant
