#pragma once
// The pages of a detail table (明细表): one fixed aggregation table printed with the running
// units as rows. The columns are the table's columns repeated for every table row (an
// indicator) that fits a page, each repetition under a head naming its indicator; a header with
// parallel blocks is printed one indicator at a time over horizontal pages instead. The units
// come in their combination order (every unit in file order when none has one); an indicator
// page is filled from the value file just before it is drawn. No window code.

#include <string>
#include <vector>

#include "aggregation/tables/data/AggValueFile.h"
#include "core/blocks/ItemRecords.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"

namespace qv::sumbrant {

class DetailLayout {
public:
    // Characters of a printed line, and the limits of the spin and the data width.
    static constexpr int kLineWidth = 200;
    static constexpr int kMostPerPage = 20;
    static constexpr int kWidest = 30;
    // More units than this are printed in row blocks of about 40.
    static constexpr int kUnitsInOneBlock = 48;

    // The unit rows: one per unit holding a combination place (" %s" name, its order as row
    // number), else one per unit in file order (numbered 1..); the unit-name width.
    void BuildUnitRows(const std::vector<RunningUnitRecord>& units);
    // The source header from the table's column items (the header file's records), the
    // indicators from its row items, the indicator header laid out automatically, the row
    // blocks marked and the value widths measured over `file` (open, or closed: no values).
    // False when a unit's record did not read: nothing is to be shown.
    [[nodiscard]] bool Build(const TableParamRecord& record, const std::vector<HeaderColumnItem>& columnItems,
               const std::vector<HeaderRowItem>& rowItems, AggValueFile& file);

    // The indicator header (indicators per page automatic, or `perPage`); the printed count.
    int BuildIndicatorHeader(bool automatic, int perPage);
    // The header of one indicator split into horizontal pages (automatic from the width, or
    // `pages`); the printed count.
    int BuildPagedHeader(bool automatic, int pages);
    // After a spin, a width or a header change: widths set to the data width first when
    // `setWidths`; the paged or the indicator header from the spin's `value` when `automatic`
    // and widths were not set, else worked out; without `automatic` the indicator header worked
    // out. The value arrays follow.
    void Relayout(bool setWidths, bool automatic, int value);
    // Fills indicator page i (from 0): the indicator heads, the decimals and the units' values.
    // False when a unit's record did not read: the page is not to be drawn.
    [[nodiscard]] bool LoadIndicatorPage(int i);

    // The printed header as the source for the header editor (the printed one in the paged
    // mode), and the edited list taken back as the new source.
    std::vector<HeaderColumnItem> EditableHeader() const;
    void TakeEditedHeader(std::vector<HeaderColumnItem> items);

    // 增加栏宽 / 减少栏宽: false when the width stays.
    bool Widen();
    bool Narrow();

    // The spin: "横分页数" in the paged mode, else "页指标数", with its range and position.
    struct Spin {
        std::string utf8Label;
        int most = 1;
        int position = 1;
    };
    Spin SpinSetting(int columnPages) const;

    bool PagedMode() const { return paged_; }
    int IndicatorsPerPage() const { return perPage_; }
    int IndicatorPages() const;
    int Indicators() const { return static_cast<int>(indicatorNames_.size()); }
    int DataWidth() const { return width_; }
    int NaturalWidth() const { return naturalWidth_; }
    int UnitNameWidth() const { return nameWidth_; }
    int SourceCount() const { return static_cast<int>(source_.size()); }
    const std::vector<HeaderColumnItem>& Source() const { return source_; }
    std::vector<HeaderColumnItem>& Printed() { return printed_; }
    const std::vector<HeaderRowItem>& UnitRows() const { return unitRows_; }
    const std::vector<int>& UnitRecords() const { return unitRecords_; }
    const std::vector<std::vector<double>>& Values() const { return values_; }

private:
    int LeadWidth() const;
    // Items 0 and 1 when it is a row-number column.
    int LeadItems() const;
    void MarkRowBlocks();
    void AllocateValues();
    void FindPagedMode();

    int tableRows_ = 0;
    int tableColumns_ = 0;
    AggValueFile* file_ = nullptr;
    std::vector<HeaderRowItem> unitRows_;
    std::vector<int> unitRecords_;
    int nameWidth_ = 10;
    std::vector<HeaderColumnItem> source_;
    std::vector<HeaderColumnItem> printed_;
    std::vector<int> columnDecimals_;  // by data column of the table
    std::vector<std::string> indicatorNames_;
    std::vector<int> indicatorDecimals_;
    int perPage_ = 1;
    bool paged_ = false;
    int width_ = 8;
    int naturalWidth_ = 4;
    std::vector<std::vector<double>> values_;
};

}  // namespace qv::sumbrant
