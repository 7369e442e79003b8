#include "aggregation/tables/HZ_GS.h"

#include "core/wildcards/FormulaWords.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

void HZ_GS::RenderFormulaText(std::string_view formula, int pageTable, std::span<const TableParamRecord> tables,
                              std::string& words, std::string& cells) {
    RenderFormulaWords(pageTable, formula, words, tables, cells);
    if (words.size() > kMostRenderedBytes) words = text::CutAt(words, kMostRenderedBytes);
    if (cells.size() > kMostRenderedBytes) {
        // The list's entries end in ';' but for the last: keep the entries that fit whole.
        const std::size_t end = cells.rfind(';', kMostRenderedBytes);
        cells.resize(end == std::string::npos ? 0 : end);
    }
}

}  // namespace qv::sumbrant
