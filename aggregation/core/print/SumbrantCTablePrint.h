#pragma once
// Sumbrant's "C类报表打印": a C-type aggregation table printed with its units as columns, a
// column per unit headed by the unit's heading, the units spread evenly over the fewest pages
// of 200 characters ("页单位数" sets how many a page). The rows come from PARA\HZBZBT.<yy><T>,
// the leading columns and the first data column's look from PARA\HZBHBTC.<yy><T>; the data
// file in DATA holds one record per unit: the heading at byte 0 (at most 60 characters), a
// group number at 61 not printed, and one double per row from 65. A missing or empty data file
// prints the leading columns alone. The titles are not edited here (改标题 does nothing,
// 改横表头 is disabled).

#include <string>
#include <string_view>

#include "core/layout/TableParamRecord.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "printing/ctype/CTypePreview.h"

namespace qv::sumbrant {

class TCPreForm : public CTypePreview<TPreForm> {
public:
    static constexpr int kHeadingBytes = 60;

    explicit TCPreForm(QWidget* parent = nullptr);

    // Aggregation table `table` (1: letter A) with the data file `dataFile` of the task's DATA
    // folder, shown (`preview`) or printed. 1 when shown or printed; 0 after a message when the
    // column header has no data column or the records are too short for the table's rows.
    int PrintAggCTable(int table, const TableParamRecord& record, std::string_view dataFile,
                       std::string_view footPath, bool preview);

    void XG_btClick() override {}
    void XG_hbtClick() override {}

protected:
    void FormCreate() override;
};

}  // namespace qv::sumbrant
