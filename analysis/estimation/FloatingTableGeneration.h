#pragma once
// A floating estimation table's result (type F: one row per enterprise; type C: one column per
// enterprise). Each criterion is a group: an enterprise that passes the selection condition and
// meets criterion k is listed under group k with its own n values (up to the units kept) and
// added to the group's totals; groups with a head mark list no enterprise, and a head whose
// level has sub-groups shows the sum of the groups one level below it. The listed records go
// through the work file LSDAT in ANAL, sorted into group order, then into the result.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/estimation/TableWork.h"
#include "core/layout/FloatingGroupRollUp.h"

namespace qv {

class DatabaseWriter;

// One group of a floating table, from its header: CSBZBTF.nnn's numbered rows (type F: text,
// level = the number, head mark = DEC) or CSBHBTC.nnn's value columns (type C: text, level =
// LAYER, head mark = DEC, one byte each).
struct FloatingGroup {
    std::string Text;  // at most 60 bytes (F) or 40 (C), cut on a character boundary
    int Level = 0;
    int HeadMark = 0;
};

// The groups of floating table n of type F or C in ANAL, in header order.
std::vector<FloatingGroup> ReadFloatingGroups(int table, char type);
// The decimals of its values, between 0 and 15: F the DEC of the first `n` value columns of
// CSBHBT.nnn, C the DEC of CSBZBT.nnn's numbered rows, in order.
std::vector<int> FloatingValueDecimals(int table, char type, int n);
// The same; `unread` gets the header's name when it is there but did not read whole (no items
// then, never those before the record that failed).
std::vector<FloatingGroup> ReadFloatingGroups(int table, char type, std::string& unread);
std::vector<int> FloatingValueDecimals(int table, char type, int n, std::string& unread);

// The work file of a floating table's generation, in ANAL.
inline constexpr std::string_view kFloatingWorkFile = "LSDAT";
// An F table's enterprise name stands indented under its head by these blanks.
inline constexpr std::string_view kFloatingEnterpriseIndent = "  ";

class FloatingTableGeneration final : public EstimationTableWork {
public:
    // `unitsKept`: the enterprises a group lists at most; 0 or below for no limit.
    FloatingTableGeneration(int table, int unitsKept);
    ~FloatingTableGeneration() override;

    bool Prepare(const TableParamRecord& record, std::string_view condition) override;
    bool BeginGroup(const std::string& name) override;
    void Record(std::span<const std::uint8_t> record) override;
    bool EndGroup(const std::string& name, WorkCopies& results) override;
    void Drop() override;

    const std::vector<FloatingGroup>& Groups() const { return groups_; }
    const std::vector<int>& ValueDecimals() const { return decimals_; }

private:
    // One LSDAT record: the group's place and the ordinal within it (0 for its head record) as
    // the two sort keys, then the result record's text, group number and values.
    void WriteListed(int group, int ordinal, std::string_view text, std::int32_t groupNumber,
                     std::span<const double> values);

    char type_ = 'F';
    int n_ = 0;
    int unitsKept_ = 0;
    std::vector<FloatingGroup> groups_;
    std::vector<int> levels_;
    std::vector<int> marks_;
    std::vector<int> decimals_;
    std::vector<double> totals_;
    std::vector<std::int32_t> listed_;
    std::vector<double> values_;
    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<DatabaseWriter> lsdat_;
    std::string resultName_;  // the group's result, which a failed LSDAT is told as
};

}  // namespace qv
