#pragma once
// The formula pages of aggregation tables. So far: an audit formula without a message of its
// own rendered in words ("3行2栏=1行2栏+2行2栏", "如果 ... 则 ..."), with the cells it reads,
// which the audit compile stores as each expanded instance's message and display items.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "core/layout/TableParamRecord.h"

namespace qv::sumbrant {

class HZ_GS {
public:
    // What a compiled instance keeps of each: at most this many bytes.
    static constexpr std::size_t kMostRenderedBytes = 2000;

    // `formula` (wildcards already substituted) of the page of table `pageTable` (0: the
    // inter-table page, which names each reference's table) in words, and the cells it reads,
    // each once ("A(3,2);A(1,2)"). `tables` holds the table records by letter, A first. The
    // words are cut on a character boundary, the cell list after a whole cell.
    static void RenderFormulaText(std::string_view formula, int pageTable, std::span<const TableParamRecord> tables,
                                  std::string& words, std::string& cells);
};

}  // namespace qv::sumbrant
