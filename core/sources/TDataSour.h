#pragma once
// "参数来源": the definition pages fill their item grid from elsewhere instead of typing: the
// same kind of list in another table of any per-unit task, a table of an aggregation task, the
// code library definition, or a block file. The items are inserted at the grid's current row or
// replace the list; in file mode they go to the exchange file FILEGRID.$$$ for the code
// definition form's meaning page.

#include <optional>
#include <string>
#include <vector>

#include "core/blocks/ParameterSource.h"
#include "core/sources/BlockSourceDialog.h"

namespace qv {

class RadioGroup;
class TKvlStringGrid;

class TDataSour : public BlockSourceDialog {
public:
    explicit TDataSour(QWidget* parent = nullptr);

    RadioGroup* BTXZ;

    // Shows the dialog and copies the chosen source. `callerKind` is the caller's SourceKind,
    // `target` the ItemKind it edits, `itemCount` the items its list holds now. Returns the data
    // rows the grid now holds (grid mode) or the items written (file mode); 0 when cancelled or
    // the source is missing, empty or damaged (then nothing changed). The dialog opens on the tab
    // of `startKind`, 0 the caller's own.
    int CopyFromSource(int callerKind, int target, bool toGrid, TKvlStringGrid* grid, int itemCount,
                       int startKind = 0);

    // 确定: a choice that holds nothing to copy (no such file, or one without items, the table
    // being defined among them) is said, and the dialog stays for another choice.
    void OKClick() override;

protected:
    // The dialog with a list of `listWidth` (at 96 dots per inch): the aggregation program's is
    // narrower.
    TDataSour(QWidget* parent, int listWidth);

    void FormShow() override;
    void FormKeyPress(char& key) override;
    void FillSourceList() override;
    void BlockReadChange() override;
    void BlockReadChanging() override;

private:
    void ShowHeaderChoice();
    // The per-unit program names the header choice's second item after the simple tables' total
    // rows on their tab.
    void NameSecondHeaderItem(const char* utf8);
    int CopyToGrid(const SourceItems& items, int callerKind, int target, TKvlStringGrid& grid, int itemCount);
    // The source file of the choice shown; nullopt when it names none.
    std::optional<ParameterSourceFile> ChosenFile();
    static void SayNothingToCopy();

    int savedHeader_ = -1;
    std::vector<int> codeFields_;
};

}  // namespace qv
