#pragma once
// An audit condition in words for the audit reports ("3行4栏>=3行5栏至8栏之和", "如果 ... 则
// ..."), and the cells it refers to.

#include <span>
#include <string>
#include <string_view>

#include "core/layout/TableParamRecord.h"

namespace qv {

// Renders `formula` of the page of table `pageTable` (0: the inter-table page, where each
// reference is named by its table) into `words`, and lists the referenced cells, each once, in
// `cells` ("A(3,4);A(3,5)"). `tables` holds the records of tables A to Y by letter (missing
// ones count as empty); a reference to a letter outside A to Y, or inside quotes, stays text.
// Returns 1.
int RenderFormulaWords(int pageTable, std::string_view formula, std::string& words,
                       std::span<const TableParamRecord> tables, std::string& cells);

}  // namespace qv
