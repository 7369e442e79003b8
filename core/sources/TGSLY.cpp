/*
 * Lets a person pick formulas from a table, the code definition or a text block and puts them into
 * the caller's editor or grid column. Both copy methods run Choose, which prepares the formula
 * choice and the opening tab and shows the dialog, then ChosenSource, which reads the text the
 * controls point to; the target is changed only after that has worked. While the dialog is open, a
 * tab change rebuilds the choices for the new kind and reselects savedChoice_.
 */
#include "core/sources/TGSLY.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QPushButton>

#include "controls/grid/TKvlStringGrid.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/FormulaSource.h"
#include "core/context/TaskContext.h"
#include "core/sources/RadioGroup.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using namespace ui;

namespace {

constexpr int kListWidth = 400;

// The order in these lists matters, since Choose computes the index from the formula kind. Index 1
// is 运算公式 in all three, so a saved choice of 1 keeps its meaning across their tabs.
std::vector<std::string> AuditItems() { return {Gb("审核公式"), Gb("运算公式")}; }
std::vector<std::string> EstimationItems() { return {Gb("提取公式"), Gb("运算公式"), Gb("统计口径")}; }
std::vector<std::string> SingleTableItems() { return {Gb("审核公式"), Gb("运算公式"), Gb("提取公式")}; }

}  // namespace

TGSLY::TGSLY(QWidget* parent)
    : TGSLY(parent, {{kSourceBaseTables, "基 层 表"},
                     {kSourceSimpleTables, " 简  表 "},
                     {kSourceEstimationTables, "测 算 表"},
                     {kSourceCode, " 代  码"},
                     {kSourceAggregationTables, "汇 总 表"},
                     {kSourceBlocks, "临时文件"}}) {}

// Takes the tabs from its caller, so a derived dialog can offer other kinds. The six above leave
// out single tables, which BlockReadChange handles all the same.
TGSLY::TGSLY(QWidget* parent, const std::vector<std::pair<int, const char*>>& tabs)
    : BlockSourceDialog(parent, tabs, kListWidth, kTextBlockExtension, Gb("公式临时文件(*.lst)|*.lst|所有文件(*.*)|*.*"),
                        Gb("打开公式临时文件"), {40, 137, 80, 70, 70}) {
    SetCaption(Gb("公式来源"));
    SetBorderStyle(bsToolWindow);

    GSXZ = new RadioGroup(this, "GSXZ", "公式选择");
    GSXZ->setGeometry(8, 284, 200, 76);
}

bool TGSLY::Choose(int formulaKind) {
    GSXZ->setEnabled(true);
    switch (formulaKind) {
    case kFormulaUnitAudit:
    case kFormulaUnitCompute:
    case kFormulaAggAudit:
    case kFormulaAggCompute:
        GSXZ->SetItems(AuditItems());
        // A kind whose last two digits are 20 selects 运算公式, the others of these four 审核公式.
        GSXZ->SetItemIndex(formulaKind % 100 == 20 ? 1 : 0);
        break;
    case kFormulaSimpleExtraction:
        GSXZ->SetItems({Gb("提取公式")});
        GSXZ->SetItemIndex(0);
        GSXZ->setEnabled(false);
        break;
    case kFormulaEstimationExtraction:
    case kFormulaEstimationCompute:
    case kFormulaEstimationCriteria:
        GSXZ->SetItems(EstimationItems());
        // The tens digit is the place in the list counted from 1: a kind ending in 30 gives 30 /
        // 10 - 1 = 2, 统计口径.
        GSXZ->SetItemIndex(formulaKind % 100 / 10 - 1);
        break;
    case kFormulaSingleAudit:
    case kFormulaSingleCompute:
    case kFormulaSingleExtraction:
        GSXZ->SetItems(SingleTableItems());
        GSXZ->SetItemIndex(formulaKind % 100 / 10 - 1);
        break;
    default:  // code audit formulas
        GSXZ->SetItems({});
        GSXZ->setEnabled(false);
        break;
    }
    kindCode_ = TabKindOfFormula(formulaKind);
    StartChoice();
    // Taken after the items are set and before the dialog runs, since the tab handlers go back to
    // it while the dialog is open.
    savedChoice_ = GSXZ->ItemIndex();
    ShowModal();
    return okFlag_;
}

std::optional<FormulaSourceText> TGSLY::ChosenSource() {
    FormulaChoice choice;
    choice.Kind = kindCode_;
    // No selection (-1) is read as the first formula choice.
    choice.Formula = std::max(GSXZ->ItemIndex(), 0);
    choice.Row = ChosenRow();
    if (kindCode_ == kSourceBlocks) {
        choice.BlockPath = ChosenBlock(choice.Row);
        if (browsed_) choice.Row = 1;
    }
    return ReadFormulaSource(tasks_, choice);
}

int TGSLY::CopyFormulasToEditor(int formulaKind, KvlRichEdit* editor) {
    // Cleared first, so that each early return leaves CopiedLines at 0.
    copiedLines_ = 0;
    if (editor == nullptr || !Choose(formulaKind)) return 0;
    const std::optional<FormulaSourceText> source = ChosenSource();
    if (!source) return 0;
    std::vector<std::string> lines;
    if (!editor->GetGbLines(lines)) return 0;
    std::size_t at = 0;
    if (Mode->isChecked()) {
        lines.clear();
    } else {
        at = std::min(static_cast<std::size_t>(std::max(editor->GetCurrentLine(), 0)), lines.size());
    }
    const std::vector<std::string> copied = EditorLines(*source, formulaKind);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), copied.begin(), copied.end());
    editor->SetGbLines(lines);
    editor->SetCurrentLine(0);
    copiedLines_ = static_cast<int>(copied.size());
    return 1;
}

int TGSLY::CopyFormulasToGrid(int formulaKind, TKvlStringGrid* grid) {
    // The formulas go into column 2, so a grid with fewer than three columns is turned down before
    // the dialog opens.
    if (grid == nullptr || grid->ColCount() < 3 || !Choose(formulaKind)) return 0;
    const std::optional<FormulaSourceText> source = ChosenSource();
    if (!source) return 0;
    const std::string title = grid->GetCells(2, 0);
    TKvlStringGridStrings& column = grid->GetCols(2);
    // Clearing the column takes in the title row as well, so the title saved above is put back
    // before any formula is added.
    column.Clear();
    grid->SetCells(2, 0, title);
    for (const std::string& line : FormulaColumnLines(*source)) {
        // An empty line goes in as one blank, so its row still holds text. A negative result from
        // Add ends the copying.
        if (column.Add(line.empty() ? " " : line) < 0) break;
    }
    grid->SetRow(1);
    return 1;
}

void TGSLY::FormShow() {
    SourceDialog::FormShow();
    SelectTabOfKind(kindCode_);
    FillSourceList();
    XZBB->setFocus();
}

void TGSLY::SelectSavedChoice() { GSXZ->SetItemIndex(GSXZ->Count() == 0 ? -1 : savedChoice_); }

// Reverses the disabling or hiding that BlockReadChange did for the tab being left. The index set
// here still refers to the old items; BlockReadChange selects again once it has replaced them.
void TGSLY::BlockReadChanging() {
    if (kindCode_ == kSourceSimpleTables || kindCode_ == kSourceCode) {
        GSXZ->setEnabled(true);
        GSXZ->SetItemIndex(savedChoice_ >= 0 ? savedChoice_ : 0);
    } else if (kindCode_ == kSourceBlocks) {
        LeaveBlockTab();
        GSXZ->show();
        GSXZ->SetItemIndex(savedChoice_ >= 0 ? savedChoice_ : 0);
    }
}

void TGSLY::BlockReadChange() {
    switch (kindCode_) {
    case kSourceBaseTables:
    case kSourceAggregationTables:
        GSXZ->SetItems(AuditItems());
        break;
    case kSourceSimpleTables:
        GSXZ->SetItems({Gb("提取公式")});
        GSXZ->setEnabled(false);
        break;
    case kSourceEstimationTables:
        GSXZ->SetItems(EstimationItems());
        break;
    case kSourceSingleTables:
        GSXZ->SetItems(SingleTableItems());
        break;
    case kSourceCode:
        GSXZ->SetItems({});
        GSXZ->setEnabled(false);
        break;
    case kSourceBlocks:
        GSXZ->SetItems({});
        GSXZ->hide();
        EnterBlockTab();
        break;
    default:
        break;
    }
    // Must follow the switch, because the index refers to the items just set.
    SelectSavedChoice();
    FillSourceList();
}

void TGSLY::FillSourceList() {
    if (kindCode_ == kSourceBlocks) {
        FillBlockList();
        return;
    }
    std::vector<std::vector<std::string>> rows;
    for (std::string& row : FormulaListRows(tasks_, kindCode_)) rows.push_back({std::move(row)});
    FillList(rows);
}

QV_REGISTER_FORM(TGSLY)

}  // namespace qv
