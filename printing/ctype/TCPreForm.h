#pragma once
// "C类报表打印": the print of a C-type estimation table's result, with the table's rows down the
// page and the units of the result file as columns, one per unit headed by its name. The units
// are split into groups of "页单位数", one group per page of units, and a group's values are
// read from the result file when its first page is drawn.

#include <string>
#include <string_view>
#include <vector>

#include "core/layout/TableParamRecord.h"
#include "printing/ctype/CTypePreview.h"
#include "printing/preview/TPreForm.h"
#include "printing/unitcolumns/CTypeLayout.h"

namespace orvenda {

class TCPreForm : public qv::CTypePreview<TPreForm> {
public:
    explicit TCPreForm(QWidget* parent = nullptr);

    // Estimation table `table` laid out from its headers in ANAL with the units of the result
    // file `resultName` (in ANAL), shown (`preview`) or printed. 1 when shown or printed; 0
    // after a message when the result file has no units or records too short for the table's
    // rows, or the headers cannot be laid out.
    int PrintCTypeTable(int table, const qv::TableParamRecord& record, bool preview, const std::string& resultName,
                        std::string_view footPath);

    // The layout of table `table` for `units` units; false after a message.
    bool BuildCTypeLayout(int table, int units);
    // The spin's units per page taken and the pages laid out again.
    void ApplyUnitsPerPage();
};

}  // namespace orvenda
