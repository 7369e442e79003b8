/*
 * Builds the definition form of one aggregation table on top of the shared TableDefinitionForm,
 * which calls the overrides here as the user shows, edits and saves pages. A profile sets the
 * captions, page buttons and source readers, and MakePages supplies the page objects behind the
 * grid and formula box. Titles travel between the controls and record_, and a title save compares
 * the directory with the record last loaded before it reloads the pages that a new type or a
 * deletion affects. A header save that changes the size goes through ResizeWith, whose message
 * waits in resizeSaid_ until AfterResize shows it.
 */
#include "aggregation/tables/definition/THZBDY.h"

#include <algorithm>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/pageui/AggHeaderPageUi.h"
#include "aggregation/core/pages/HZ_BDSM.h"
#include "aggregation/core/sources/AggFormulaPageCommands.h"
#include "aggregation/core/sources/TREAD_BT.h"
#include "aggregation/shell/FormEntries.h"
#include "aggregation/tables/AggTableDirectory.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/small/GbEditRule.h"
#include "controls/small/TUpDown.h"
#include "core/defpages/HeaderPageCommands.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/basetables/CellNumbering.h"

namespace qv::sumbrant {

using ui::ToQString;

namespace {

const char* const kAggStructures[] = {"Y:非并列结构,打印数据栏号", "N:非并列结构,不打印数据栏号",
                                      "B:并列结构,本页数据项目连续", "K:并列结构,跨页数据项目连续"};
// Runs parallel to kAggStructures: ReadTitlesInto takes the combo's index straight into this
// array, and ShowTitles holds the reverse mapping as plain numbers. A change of order has to be
// made in all three places.
constexpr char kAggStructureLetters[] = {'Y', 'N', 'B', 'K'};
const char* const kAggTypes[] = {"X:行栏均为固定", "F:栏固定,行浮动", "C:行固定,栏浮动"};
// The same pairing holds for the types: index 0 is X, 1 is F and 2 is C, here, in kAggTypes and in
// ShowTitles.
constexpr char kAggTypeLetters[] = {'X', 'F', 'C'};

TableDefinitionForm::Profile AggTableProfile() {
    TableDefinitionForm::Profile profile;
    // The order is that of the tabs. The last four entries line up with formulas_[0] to
    // formulas_[3], and the one entry marked false is the foot page, which PrintfileClick does not
    // print.
    profile.pages = {{
        {"标题", 26310, "打全部参数", true},
        {"横表头", 26320, "打印横表头", true},
        {"纵表头", 26330, "打印纵表头", true},
        {"表底", 41400, "打表底说明", false},
        {"审核", 26340, "打审核公式", true},
        {"运算", 26350, "打运算公式", true},
        {"表间审核", 26340, "打表间审核", true},
        {"表间运算", 26350, "打表间运算", true},
    }};
    profile.caption = "汇总报表定义--%s";
    profile.interAuditCaption = "汇总报表定义--%s[正在编辑表间审核公式]";
    profile.interComputeCaption = "汇总报表定义--%s[正在编辑表间运算公式]";
    profile.tabName = "HzdyTab";
    profile.directory = kAggregationTableDirectory;
    profile.columnsFromSource = AggColumnsFromSource;
    profile.rowsFromSource = AggRowsFromSource;
    profile.autoPaginate = true;
    return profile;
}

}  // namespace

THZBDY::THZBDY(QWidget* parent) : TableDefinitionForm(parent, AggTableProfile()) {
    SetCaption(Gb("汇总报表定义"));
    HzdyTab = Tabs;

    AddTitleFields({20, 55, 125, 90, 160, 195}, kAggStructures);
    BtBblx = AddTitleCombo("BtBblx", Gb("报表类型").c_str(), 230);
    for (const char* s : kAggTypes) BtBblx->addItem(ToQString(Gb(s)));
    // Connected only after the items are in, because adding the first item to an empty combo
    // already changes its index and would report an edit.
    connect(BtBblx, &QComboBox::currentIndexChanged, this, [this] { ui::Guarded([this] { BtZbtChange(); }); });
}

THZBDY::~THZBDY() = default;

void THZBDY::MakePages() {
    columns_ = std::make_unique<HZ_HBT>(kAggTableKind);
    rows_ = std::make_unique<HZ_ZBT>(kAggTableKind);
    foot_ = std::make_unique<HZ_BDSM>(kAggTableKind);
    // The kinds repeat, so only the position tells the pages apart: 0 and 1 are the table's own
    // audit and compute formulas, 2 and 3 the task's inter-table ones. Printing relies on the same
    // order.
    formulas_[0] = std::make_unique<HZ_GS>(HZ_GS::kAuditKind);
    formulas_[1] = std::make_unique<HZ_GS>(HZ_GS::kComputeKind);
    formulas_[2] = std::make_unique<HZ_GS>(HZ_GS::kAuditKind);
    formulas_[3] = std::make_unique<HZ_GS>(HZ_GS::kComputeKind);
}

void THZBDY::ShowTitles() {
    titles_.Show(record_);
    const char s = record_.Structure;
    // A letter that is not B, K or N, such as the zero of a new table, shows as the first entry,
    // Y. The type falls back to X in the same way.
    titles_.BtBbjg->setCurrentIndex(s == 'B' ? 2 : s == 'K' ? 3 : s == 'N' ? 1 : 0);
    BtBblx->setCurrentIndex(record_.Type == 'C' ? 2 : record_.Type == 'F' ? 1 : 0);
}

void THZBDY::ReadTitlesInto(TableParamRecord& record) const {
    titles_.ReadInto(record);
    // An empty text counts as blank too, since find_first_not_of finds nothing in it.
    const auto blank = [](const std::string& t) { return t.find_first_not_of(' ') == std::string::npos; };
    if (blank(record.MainTitle) && blank(record.Subtitle) && blank(record.ReportNumber) &&
        blank(record.CompilingUnit) && blank(record.MoneyUnit)) {
        record = {};  // the table goes when this is saved
        return;
    }
    // A combo with no selection reports -1; the clamp turns that into 0 and keeps the array access
    // in range.
    record.Structure = kAggStructureLetters[std::clamp(titles_.BtBbjg->currentIndex(), 0, 3)];
    record.Type = kAggTypeLetters[std::clamp(BtBblx->currentIndex(), 0, 2)];
}

int THZBDY::WriteTitlePage() {
    // The record as loaded (or last saved): another program's save of it since is not written over.
    const TableParamRecord shown = record_;
    ReadTitles();
    TableParamRecord previous;
    // SaveAggTitles gets shown to compare with what is stored, and hands back in previous the
    // record that the type comparison below needs.
    switch (SaveAggTitles(table_, record_, previous, &shown)) {
    case AggTitleSave::Failed:
        record_ = shown;  // the typed titles stay on the page, read again at the next save
        return kAnswerCancel;
    case AggTitleSave::Deleted:
        // The table's files are gone: its pages show nothing (the inter-table pages stay).
        ReloadTablePages(true, true, true);
        break;
    case AggTitleSave::Written: {
        // The header files' names follow the type: HZBHBTC for C, HZBZBTF for F.
        const bool newTable = !previous.IsDefined();
        // Only a switch to or from C changes the horizontal header's file, and only one to or from
        // F the vertical header's. X to C reloads the columns alone, F to C reloads both, and an
        // unchanged type reloads neither.
        const bool cChanged = newTable || (previous.Type == 'C') != (record_.Type == 'C');
        const bool fChanged = newTable || (previous.Type == 'F') != (record_.Type == 'F');
        ShareRecord();
        ReloadTablePages(cChanged, fChanged, false);
        break;
    }
    default: break;
    }
    return kAnswerYes;
}

bool THZBDY::ResizeWith(WorkCopies& work, TableParamRecord& working) {
    // Every table numbered again, and the compiled formulas the new size makes stale dropped,
    // put in place with the header.
    return ResizeAggTable(table_, working, work, resizeSaid_);
}

void THZBDY::AfterResize() {
    // The text goes in as an argument of "%s", so a percent sign in it is not read as a format. It
    // is cleared afterwards so that the next save does not show it again.
    if (!resizeSaid_.empty()) ShowPrompt(kPromptPlain, kMessageInformation, "%s", resizeSaid_.c_str());
    resizeSaid_.clear();
}

bool THZBDY::CopyTitlesFromSource() { return ui::NewForm<TREAD_BT>()->CopyAggTitles(kAggTableKind, record_) == 1; }

bool THZBDY::FormulasFromSource(int page) { return GetFromSource(Formulas(page)); }

void THZBDY::WriteBlock(int page) {
    switch (page) {
    case kColumnsPage: qv::WriteTempFile(Columns()); break;
    case kRowsPage: qv::WriteTempFile(Rows()); break;
    case kFootPage: static_cast<HZ_BDSM&>(*foot_).WriteTempFile(); break;
    // Whatever is not a header or the foot is taken for a formula page here, so the titles page
    // must not be passed in.
    default: WriteTempFile(Formulas(page)); break;
    }
}

// The header pages' buttons: the row buttons follow the permission; on the horizontal header
// 自动分页 only for paged structures and nothing of the pages for a C table, whose columns float.
void THZBDY::SetBlockButtons(bool allowed) {
    const bool columns = CurrentPage() == kColumnsPage;
    const bool pages = record_.Structure == 'Y' || record_.Structure == 'N';
    Up->setEnabled(allowed);
    Down->setEnabled(allowed);
    Page_Auto->setEnabled(columns && allowed && pages);
    Page_Add->setEnabled(allowed);
    Page_Dec->setEnabled(allowed);
    // Moving between pages changes nothing, so these two stay usable while editing is locked.
    Page_Up->setEnabled(true);
    Page_Down->setEnabled(true);
    // This has to come after the general rules, as it overrides them. It looks at the columns page
    // only: the row header of a C table keeps its page buttons.
    if (columns && record_.Type == 'C') {
        for (QToolButton* b : {Page_Auto, Page_Add, Page_Dec, Page_Up, Page_Down}) b->setEnabled(false);
    }
    const char* const hints[] = {pages ? "增加一页" : "增加一并列", pages ? "减少一页" : "减少一并列",
                                 pages ? "到上一页" : "到上一并列", pages ? "到下一页" : "到下一并列"};
    QToolButton* const buttons[] = {Page_Add, Page_Dec, Page_Up, Page_Down};
    for (int i = 0; i < 4; ++i) buttons[i]->setToolTip(ToQString(Gb(hints[i])));
}

void THZBDY::Page_AutoClick() {
    if (CurrentPage() != kColumnsPage || !EditState().EditAllowed()) return;
    // The page counts as modified only when the pagination reports a change, so a click without
    // effect does not lock the other pages.
    if (AutoPaginateHeader(*columns_, LS_UpDown->Position(), SzTable->logicalDpiY())) Modified();
    ShowBlockStatus();
}

void RegisterAggTableDefinition() {
    Forms().DefineAggTable = [](int table, TableParamRecord& record) {
        ui::NewForm<THZBDY>()->ShowAggTableDefinition(table, record);
    };
}

QV_REGISTER_FORM(THZBDY)

}  // namespace qv::sumbrant
