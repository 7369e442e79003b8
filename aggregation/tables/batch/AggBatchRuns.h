#pragma once
// The batch audit and batch compute of the aggregation table manager, without windows: the
// marked running units' data of the marked tables checked against the audit rules and the group
// totals into the error report TEMP\SHERR.PRN, or computed and written back, behind the progress
// interface and speaking through ShowPrompt. Rules and headers are read once a run.
//
// Report (GB2312, CR LF), one block per unit:
//
//   (empty line)
//   ================================================================================   80 '='
//     单位:<name> [<y>年<m>月<d>日 <hh>:<mm>]
//   --------------------------------------------------------------------------------   80 '-'
//     <title>: <formula>                 an X table's failing rule, then "  <operands>"
//     <title>                            an F or C table's first fault, then its faults:
//       <record>: <formula>              a failing rule, then "    <operands>"
//       <r>行<check> / <r>栏<check>       a group total (C / F), then
//       <item>: <subtotal>    累计: <sum>    差额: <difference>
//     表间: <formula>                    an inter-table rule, then "  <operands>"
//     <title>: 第<k>条公式缺上期数据,未审核   a rule passed over for want of a previous record
//   ----...  and  "  全部正确"           only when the unit has none of the above
//   ================================================================================
//   (two empty lines)

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "aggregation/tables/data/FloatingGroups.h"

namespace qv {

class Progress;
struct AggRuleSet;
namespace sumbrant {
class BdsQz;
}

struct AggBatchChoice {
    std::vector<int> Units;   // marked running units, from 1, in list order
    std::vector<int> Tables;  // marked tables of BT.HZB in list order; 0 the inter-table row
    std::string ResultName;   // a statistics result; empty for the current period
};

enum class AggBatchOutcome {
    Done,
    Ended,     // the formula check asked its question: nothing was read or written
    NoReport,  // the report could not be made or written ("<SHERR.PRN>写文件错!"): none is shown
    Unread,    // a unit's records did not read ("<file>读文件错!"): the report is not shown
    NotWritten,  // the compute's files could not be written ("<file>写文件错!"): none changed
};

// Audits into this program's SHERR.PRN (AuditReportFile::Path, created anew); the caller shows it
// and removes it (AuditReportFile::Remove). A unit whose
// records did not read is never audited as zeros: the run ends with "<file>读文件错!". Progress
// "汇总数据审核", one step per unit and marked table row.
AggBatchOutcome RunAggBatchAudit(const AggBatchChoice& choice, Progress& progress);

// Computes and writes back; progress "汇总数据运算". Every file the run changes is computed in a
// work copy beside it, and the copies replace the files together only when the whole run went
// through: a run that stops leaves every file as it was, so running it again computes each unit
// once. A fixed table's computed units are kept in its block (where the inter-table formulas of
// each unit read and change them) and written to its copy a run of neighbours at a time. Writes
// that failed are told once at the end with "硬盘错误/硬盘没有空间" and how many (a fixed table's
// failed write counts each unit it held), and no file is changed. A value file whose block of
// units did not read whole, or a floating file that did not, ends the run with
// "<file>读文件错!", no file changed.
AggBatchOutcome RunAggBatchCompute(const AggBatchChoice& choice, Progress& progress);

// One unit's floating file computed in place, as the batch compute does it and the editors too:
// the enterprises of groups whose header item has no sub-items computed, every group's sum of its
// enterprises (as read) rolled up the header's levels into its subtotal, then the subtotal
// computed. Rules that read the previous period are passed over; results are rounded to
// `decimals` (one per value).
void ComputeFloatingFile(FloatingTableFile& file, std::span<const FloatingHeaderGroup> groups, const AggRuleSet& rules,
                         std::span<const std::int8_t> decimals, sumbrant::BdsQz& evaluator);

}  // namespace qv
