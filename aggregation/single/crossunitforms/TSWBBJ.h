#pragma once
// "三维表编辑": the aggregated data of one fixed table as a cube, running unit x value row x
// data column, edited one slice at a time on three tabs: one unit's table (汇总表), one column
// indicator across the units (工作表) and one row indicator across the units (明细表). Each slice
// is read from the table's value file when shown and written back into the same cells when the
// person saves it; leaving a changed slice asks first.

#include <cstdint>
#include <string>
#include <vector>

#include "aggregation/single/crossunit/CubeSlices.h"
#include "core/blocks/ItemRecords.h"
#include "core/helpers/ShownFile.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/tablegrid/FixedTableEditor.h"

class QComboBox;

namespace qv {
class TCEOTabControl;
}  // namespace qv

namespace qv::sumbrant {

class TSWBBJ : public FixedTableEditor {
public:
    explicit TSWBBJ(QWidget* parent = nullptr);
    ~TSWBBJ() override;

    // Opens table n (from 1) of the current period, or of the period result `resultName`, on
    // the first unit's table; refusals are said and show no form.
    void Show3DTableEditor(int table, const std::string& resultName);

    void ShowTitle();
    void FillChoiceList(int tab);
    // The slices of unit u, column indicator c and row indicator r (from 1 in their lists).
    // False after saying that the slice could not be laid out or its values did not read: its
    // cells then show nothing and take no typing.
    bool ShowUnitSlice(int u);
    bool ShowColumnSlice(int c);
    bool ShowRowSlice(int r);
    // Entry n of the current tab's list; false after closing the editor when it did not show.
    bool ShowSlice(int n);
    // 0 when there was nothing to save or it was saved; with `ask`, 78 (No) or 67 (Cancel) and
    // nothing written. 67 too when the slice could not be written; the grid stays modified.
    int SaveSlice(bool ask);

    // Handlers.
    void BjTabChanging(bool& allowChange);
    void BjTabChange();
    void ChioseListChange();

    int CurrentTab() const { return tab_; }
    int CurrentIndex() const { return index_; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void SpreadOver(int width, int height) override;
    int SaveShown(bool ask) override { return SaveSlice(ask); }

private:
    // Lays the grid out for a slice: its column items, the rows' captions, numbers and whether
    // each takes values. False after `layoutFault` when the captions cannot be laid out.
    struct SliceRow {
        std::string caption;
        std::string number;
        bool valued = true;
    };
    bool LayOutSlice(std::vector<HeaderColumnItem> items, const std::vector<SliceRow>& rows, const char* layoutFault);
    // False (said) when the file could not be fitted or the slice did not read whole: every
    // row is then closed to typing.
    bool ShowSliceValues(CubeView view, int index);
    std::vector<SliceRow> TableRows() const;
    CubeShape Shape() const;
    std::string ValueFileName() const;

    int table_ = 0;
    std::string resultName_;
    TableParamRecord record_;
    std::vector<HeaderColumnItem> columns_;
    std::vector<HeaderRowItem> rows_;
    std::vector<RunningUnitRecord> units_;
    // The table's decimals; those of the slice shown, by its data rows and columns, are the
    // editor's.
    std::vector<std::int8_t> tableColumnDecimals_;
    std::vector<std::int8_t> tableRowDecimals_;
    int fitted_ = 0;
    int charWidth_ = 8;
    int tab_ = 0;
    int index_ = 0;
    bool fileFitted_ = false;
    // The slice shown was read whole; one that was not shows zeros for what it lost, which are
    // never written back.
    bool sliceWhole_ = true;
    // The value file the slice shows, as it was shown: a save refuses over another program's
    // change since.
    ShownFile shown_;

    TCEOTabControl* BjTab;
    QLabel* Label1;
    QComboBox* ChioseList;
    QToolButton* OK;
    QToolButton* Exit;
};

}  // namespace qv::sumbrant
