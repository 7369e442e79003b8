/*
 * Builds the names of a table's files and tells its results from its definitions. Naming a result
 * and listing results both ask IsTableDefinitionFile, so the two rest on one rule for reserved
 * names.
 */
#include "analysis/simple/SimpleTableFiles.h"

#include <limits>

#include "core/context/TaskContext.h"
#include "core/layout/TitleMacros.h"
#include "core/picklists/FilePickList.h"
#include "core/text/FormatText.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::string SimpleTableFileName(std::string_view stem, int table) {
    // The length is passed because a string_view need not end in a zero; stem JBBZBT with table 7
    // gives JBBZBT.007.
    return FormatText("%.*s.%03d", static_cast<int>(stem.size()), stem.data(), table);
}

int SimpleScopeCode(const TableParamRecord& record) {
    return record.ValueA == 1000 ? kSimpleScopeMonths : record.ValueA;
}

std::string SimpleTableCaption(const TableParamRecord& record) {
    const TaskContext& context = Context();
    std::string out;
    ExpandTitleMacros(record.Subtitle.empty() ? record.MainTitle : record.Subtitle, out, context.CurrentYearText,
                      context.CurrentPeriod);
    return out;
}

std::string SimpleResultName(std::string_view database, int table) {
    if (!files::IsSafeOutsideName(database)) return {};
    // Cut at the first dot; without one, find gives npos and the whole name is the stem.
    const std::string stem(database.substr(0, database.find('.')));
    const std::string name = SimpleTableFileName(stem, table);
    // Upper-cased for the test only, so jbbzbt is judged as JBBZBT while the returned name keeps
    // its case.
    if (stem.empty() || IsTableDefinitionFile(text::UpperCase(name)) || !files::IsSafeOutsideName(name)) return {};
    return name;
}

std::vector<FileFindRecord> ListSimpleResults(int table) {
    std::vector<FileFindRecord> files =
        ListFiles(FormatText("%s*.%03d", Context().JstjFolder.c_str(), table), std::numeric_limits<std::size_t>::max());
    std::erase_if(files, [](const FileFindRecord& f) { return IsTableDefinitionFile(f.name); });
    return files;
}

}  // namespace qv
