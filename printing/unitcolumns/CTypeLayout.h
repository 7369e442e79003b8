#pragma once
// The page layout of a C-type table (an estimation table's result in Orvenda, an aggregation
// table's data in Sumbrant): the table's rows are the items of its vertical header, its data
// columns the units of the data file, one column per unit headed by the unit's name, the units
// spread evenly over the fewest pages of at most 200 characters. The data file has one record
// per unit: the name (zero-terminated) at byte 0, then from byte 65 one 8-byte double per table
// row. No window code.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/HeaderItems.h"

namespace qv {
class r_open;
}

namespace qv {

class CTypeLayout {
public:
    static constexpr int kUnitColumns = 20;   // the most units per page the spin offers
    static constexpr int kLineWidth = 200;
    static constexpr int kNameBytes = 65;     // the name's bytes at the start of an estimation result
    static constexpr int kValuesAt = 65;      // the first double of a record
    static constexpr int kHeadingBytes = 40;  // the longest unit heading

    // Why a table cannot be laid out; Unread: a header that is there did not read (UnreadFile).
    enum class Refusal { None, NoRows, NoDataColumn, NoRoom, Unread };

    // How many units a page takes at first.
    struct Limits {
        int mostUnits = kUnitColumns;  // 0: as many as fit the line
        bool refuseNoRoom = true;      // labels leaving no room for a unit are refused; else one a page
        bool needRows = true;          // a table without row items is refused
    };

    // "CSBZBT.001", "CSBHBTC.001": the vertical and the C-type horizontal header of table t.
    static std::string RowHeaderName(int table);
    static std::string ColumnHeaderName(int table);

    // Reads both headers of estimation table t from `folder` and lays out `units` units.
    Refusal Build(int table, std::string_view folder, int units);
    // The same for headers of any names, within `limits`.
    Refusal Build(std::string_view rowHeader, std::string_view columnHeader, std::string_view folder, int units,
                  const Limits& limits);
    // The units per page (1 .. the smaller of the units and 20) and the unit pages that follow.
    void SetUnitsPerPage(int n);

    // The Windows path of the header that did not read, after Refusal::Unread.
    const std::string& UnreadFile() const { return unreadFile_; }
    int LabelCount() const { return labels_; }
    int UnitsPerPage() const { return unitsPerPage_; }
    int UnitPages() const { return unitPages_; }
    int Units() const { return units_; }
    int ColumnCount() const { return labels_ + unitsPerPage_; }
    // Room for the labels and at least 20 unit columns; the first ColumnCount() are laid out.
    std::vector<qv::HeaderColumnItem>& Columns() { return columns_; }
    const std::vector<qv::HeaderColumnItem>& Columns() const { return columns_; }
    std::vector<qv::HeaderRowItem>& Rows() { return rows_; }

private:
    std::vector<qv::HeaderColumnItem> columns_;
    std::vector<qv::HeaderRowItem> rows_;
    std::string unreadFile_;
    int labels_ = 0;
    int fit_ = 1;
    int units_ = 0;
    int unitsPerPage_ = 1;
    int unitPages_ = 1;
};

// The data file's records read a group at a time.
class CTypeResults {
public:
    // Whether every record holds the name and `rows` doubles.
    static bool RecordsHoldRows(const qv::r_open& file, int rows);
    // The group of `count` units from unit `first` (from 0): the headings of the unit columns
    // (two blanks beyond the last unit; a name is read from the first `nameBytes` bytes and cut
    // to 40 on a character boundary) and the values, row r of slot k at [r][k] (0 beyond the last
    // unit). Reads only the group's records. False when they did not read whole: nothing of
    // them is to be shown.
    [[nodiscard]] static bool LoadGroup(qv::r_open& file, int first, int count, int rows, std::vector<std::string>& headings,
                          std::vector<std::vector<double>>& values, int nameBytes = CTypeLayout::kNameBytes);
};

}  // namespace qv

// Orvenda's forms name the shared layout as their own.
namespace orvenda {
using qv::CTypeLayout;
using qv::CTypeResults;
}  // namespace orvenda
