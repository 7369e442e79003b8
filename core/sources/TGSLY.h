#pragma once
// "公式来源": the formula pages take formulas from elsewhere instead of typing them: another
// table's audit, compute or extraction formulas or criteria, an aggregation table's formulas,
// the code audit formulas, a single table's formulas, or a text block. Audit messages travel
// only into an audit page of base or aggregation tables; every other page takes the formula
// lines alone.

#include <optional>
#include <string>
#include <vector>

#include "core/blocks/FormulaSource.h"
#include "core/sources/BlockSourceDialog.h"

namespace qv {

class KvlRichEdit;
class RadioGroup;
class TKvlStringGrid;

class TGSLY : public BlockSourceDialog {
public:
    explicit TGSLY(QWidget* parent = nullptr);

    RadioGroup* GSXZ;

    // Inserts the chosen formulas into the editor (replacing its text when "覆盖方式写入" is
    // checked, else before the caret's line) and returns 1; 0, the editor untouched, when
    // cancelled or the source cannot be read.
    int CopyFormulasToEditor(int formulaKind, KvlRichEdit* editor);
    // The number of editor lines the last CopyFormulasToEditor put in (0 when it returned 0).
    int CopiedLines() const { return copiedLines_; }
    // Replaces column 2 of the extraction grid below its title with the chosen formulas and
    // returns 1; 0, the grid untouched, when cancelled or the source cannot be read.
    int CopyFormulasToGrid(int formulaKind, TKvlStringGrid* grid);

protected:
    // A formula source dialog of other tabs (kinds and UTF-8 captions, SourceDialog).
    TGSLY(QWidget* parent, const std::vector<std::pair<int, const char*>>& tabs);

    void FormShow() override;
    void FillSourceList() override;
    void BlockReadChange() override;
    void BlockReadChanging() override;

private:
    // Sets the formula choice up for the caller's kind and shows the dialog; true on OK.
    bool Choose(int formulaKind);
    std::optional<FormulaSourceText> ChosenSource();
    void SelectSavedChoice();

    int savedChoice_ = -1;
    int copiedLines_ = 0;
};

}  // namespace qv
