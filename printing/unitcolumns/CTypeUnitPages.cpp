/*
 * Ties a layout to its data file for the time of printing. Attach sizes the value rows and hands
 * out the columns, then LoadGroup fills both for one page group. Attach must run again after the
 * units per page change, since LoadGroup writes into rows of that size.
 */
#include "printing/unitcolumns/CTypeUnitPages.h"

#include <string>

#include "printing/pagelayout/PrintSettings.h"

namespace qv {

int CTypeUnitPages::LabelDataColumns() const {
    int count = 0;
    for (int i = 0; i < layout.LabelCount(); ++i) {
        if (TakesDataField(layout.Columns()[static_cast<std::size_t>(i)].Attrib)) ++count;
    }
    return count;
}

std::span<HeaderColumnItem> CTypeUnitPages::Attach() {
    values.assign(static_cast<std::size_t>(std::max(rows, 0)),
                  std::vector<double>(static_cast<std::size_t>(LabelDataColumns() + layout.UnitsPerPage()), 0.0));
    return {layout.Columns().data(), static_cast<std::size_t>(layout.ColumnCount())};
}

bool CTypeUnitPages::LoadGroup(int group, int& offset) {
    const int perPage = layout.UnitsPerPage();
    // Group 2 at 9 units a page starts at 18, so its first unit is number 19.
    const int first = group * perPage;
    std::vector<std::string> headings;
    std::vector<std::vector<double>> read;
    // Read into locals first, so a failure leaves the previous group's columns and values whole.
    if (!CTypeResults::LoadGroup(data, first, perPage, rows, headings, read, nameBytes)) return false;
    std::vector<HeaderColumnItem>& columns = layout.Columns();
    const int m = layout.LabelCount();
    // Headings follow all the labels, but values follow just those labels that take a data field,
    // so the two offsets can differ.
    const int labelData = LabelDataColumns();
    for (int k = 0; k < perPage; ++k) {
        columns[static_cast<std::size_t>(m + k)].Caption = headings[static_cast<std::size_t>(k)];
        for (int r = 0; r < rows; ++r) {
            values[static_cast<std::size_t>(r)][static_cast<std::size_t>(labelData + k)] =
                read[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)];
        }
    }
    offset = first;
    return true;
}

}  // namespace qv
