/*
 * Supplies the shared definition form with what is particular to base tables: the page profile,
 * the page objects, the extra title combo and the work around a save. The form's record_ is the
 * state in common: ShowTitles turns its letters into combo positions and ReadTitlesInto turns them
 * back, so both must agree with the order of the items. A resize leaves its message in
 * resizeSaid_, and AfterResize shows it and empties it for the next one.
 */
#include "tables/basetableform/TFHBDY.h"

#include <algorithm>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "controls/lists/ParaEditGrid.h"
#include "controls/small/GbEditRule.h"
#include "core/defpages/FH_BDSM.h"
#include "core/defpages/FH_GS.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/defpageui/TextPageCommands.h"
#include "core/messages/CodedMessage.h"
#include "core/sources/TREAD_BT.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/basetables/BaseTableDirectory.h"
#include "tables/basetables/CellNumbering.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

const char* const kStructures[] = {"Y:非并列结构,打印数据栏号", "N:非并列结构,不打印数据栏号", "B:并列结构,本页数据项目连续",
                                   "K:并列结构,跨页数据项目连续"};
// Position for position the letters of kStructures: item 2 is 'B' in both. ShowTitles repeats the
// same order by hand, so a new structure has to be added in all three places.
constexpr char kStructureLetters[] = {'Y', 'N', 'B', 'K'};

qv::TableDefinitionForm::Profile BaseTableProfile() {
    qv::TableDefinitionForm::Profile profile;
    profile.pages = {{
        {"标题", 15310, "打全部参数", true},
        {"横表头", 41200, "打印横表头", true},
        {"纵表头", 15320, "打印纵表头", true},
        {"表底", 41400, "打表底说明", false},
        {"审核", 15330, "打审核公式", true},
        {"运算", 15340, "打运算公式", true},
        {"表间审核", 15330, "打表间审核", true},
        {"表间运算", 15340, "打表间运算", true},
    }};
    profile.caption = "基层报表定义--%s";
    profile.interAuditCaption = "基层报表定义--%s[正在编辑表间审核公式]";
    profile.interComputeCaption = "基层报表定义--%s[正在编辑表间运算公式]";
    profile.tabName = "FhdyTab";
    profile.directory = qv::kBaseTableDirectory;
    profile.columnsFromSource = qv::ColumnsFromSource;
    profile.rowsFromSource = qv::RowsFromSource;
    return profile;
}

}  // namespace

TFHBDY::TFHBDY(QWidget* parent) : TableDefinitionForm(parent, BaseTableProfile()) {
    SetCaption(Gb("分户表定义"));
    FhdyTab = Tabs;

    // The titles.
    AddTitleFields({30, 70, 0, 110, 150, 190}, kStructures);
    BtXbt = AddTitleCombo("BtXbt", Gb("小表头").c_str(), 230);
    for (const char* s : {"Y:打印", "N:不打印"}) BtXbt->addItem(ToQString(Gb(s)));
    // Connected only after the items are in: adding the first item moves the combo from -1 to 0,
    // which would otherwise already count as a change of the titles.
    connect(BtXbt, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { BtZbtChange(); }); });
}

TFHBDY::~TFHBDY() = default;

void TFHBDY::MakePages() {
    columns_ = std::make_unique<qv::FH_HBT>(10);
    rows_ = std::make_unique<qv::FH_ZBT>(10);
    foot_ = std::make_unique<qv::FH_BDSM>(qv::DefinitionPageKind::BaseTable);
    // Entries 0 and 1 are the table's own formulas, 2 and 3 the inter-table ones. Both pairs use
    // the same two block kinds; the inter-table pair differs by being loaded for table 0.
    formulas_[0] = std::make_unique<qv::FH_GS>(qv::FormulaBlockKind::BaseAudit);
    formulas_[1] = std::make_unique<qv::FH_GS>(qv::FormulaBlockKind::BaseCompute);
    formulas_[2] = std::make_unique<qv::FH_GS>(qv::FormulaBlockKind::BaseAudit);
    formulas_[3] = std::make_unique<qv::FH_GS>(qv::FormulaBlockKind::BaseCompute);
}

void TFHBDY::ShowTitles() {
    titles_.Show(record_);
    const char s = record_.Structure;
    // A letter other than B, K or N, such as the zero of an empty record, is shown as the first
    // item and is therefore read back as 'Y'.
    titles_.BtBbjg->setCurrentIndex(s == 'B' ? 2 : s == 'K' ? 3 : s == 'N' ? 1 : 0);
    BtXbt->setCurrentIndex(record_.Type == 'N' ? 1 : 0);
}

void TFHBDY::ReadTitlesInto(qv::TableParamRecord& record) const {
    titles_.ReadInto(record);
    // Blank titles empty the whole record, the sizes included, so the combos must not be read into
    // it afterwards.
    if (qv::TitlesBlank(record)) {
        record = {};  // the table goes when this is saved
        return;
    }
    // The clamp covers a combo with nothing selected: index -1 becomes 0 and gives 'Y'.
    record.Structure = kStructureLetters[std::clamp(titles_.BtBbjg->currentIndex(), 0, 3)];
    record.Type = BtXbt->currentIndex() == 1 ? 'N' : 'Y';
}

int TFHBDY::WriteTitlePage() {
    // The record as loaded (or last saved): another program's save of it since is not written over.
    const qv::TableParamRecord shown = record_;
    // ReadTitles overwrites record_, so the copy above has to be taken first. It serves both as
    // the comparison for the save and as the way back when the save fails.
    ReadTitles();
    const qv::TitleSaveResult result = qv::SaveTitles(table_, record_, &shown);
    if (result == qv::TitleSaveResult::Failed) {
        record_ = shown;  // the typed titles stay on the page, read again at the next save
        return qv::kAnswerCancel;
    }
    // The table's files are gone: its pages show nothing (the inter-table pages stay).
    if (result == qv::TitleSaveResult::Deleted) ReloadTablePages(true, true, true);
    return qv::kAnswerYes;
}

bool TFHBDY::ResizeWith(qv::WorkCopies& work, qv::TableParamRecord& working) {
    // Every table's first cell moves with the new size, and the later tables' compiled formulas
    // with it, put in place with the header.
    return qv::ResizeTableCells(table_, working, work, resizeSaid_);
}

void TFHBDY::AfterResize() {
    // The text goes through "%s" so that a percent sign in it is not taken for a format.
    if (!resizeSaid_.empty()) qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", resizeSaid_.c_str());
    resizeSaid_.clear();
}

bool TFHBDY::CopyTitlesFromSource() { return qv::ui::NewForm<qv::TREAD_BT>()->CopyTitles(10, record_) == 1; }

bool TFHBDY::FormulasFromSource(int page) { return qv::GetFromSource(static_cast<qv::FH_GS&>(*FormulaPageAt(page))); }

void TFHBDY::WriteBlock(int page) {
    // A page other than the three named is taken for a formula page and cast without a check, so a
    // caller must not pass the titles page.
    switch (page) {
    case kColumnsPage: qv::WriteTempFile(Columns()); break;
    case kRowsPage: qv::WriteTempFile(Rows()); break;
    case kFootPage: qv::WriteTempFile(*foot_); break;
    default: qv::WriteTempFile(static_cast<qv::FH_GS&>(*FormulaPageAt(page))); break;
    }
}

void TFHBDY::FormKeyDown(qv::ui::Word& key, qv::ui::TShiftState) {
    if (key == qv::ui::VK_F7 && CurrentPage() == kRowsPage) {
        // The key is used up before the command runs. On the other pages F7 is left as it came.
        key = 0;
        PHHClick();
    }
}

QV_REGISTER_FORM(TFHBDY)

}  // namespace orvenda
