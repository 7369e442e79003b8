/*
 * Prints one base table from figures the caller hands over. PrintStatisticsTable reads the column
 * and row headers from PARA, cleans their captions, folds the flat cells into rows and passes it
 * all to the form, which previews or prints. A missing header comes back as a status for the
 * caller to hand to SayStatisticsPrintStatus; the other statuses get no message there.
 */
#include "analysis/statisticsform/StatisticsTablePrint.h"

#include <new>

#include "core/context/TaskContext.h"
#include "core/defpages/HeaderFiles.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "printing/preview/TPreForm.h"

namespace orvenda {

namespace {

// The mark that keeps a caption from the printed header is not printed.
std::string StatisticsPrintCaption(std::string caption, bool row) {
    // A leading '!' goes from either kind of caption. In a row caption the '!' may also follow '#'
    // or '@', and then only the '!' goes: "#!A" becomes "#A", while a column caption "#!A" stays
    // as it is.
    if (!caption.empty() && caption[0] == '!') {
        caption.erase(0, 1);
    } else if (row && caption.size() >= 2 && (caption[0] == '#' || caption[0] == '@') && caption[1] == '!') {
        caption.erase(1, 1);
    }
    return caption;
}

}  // namespace

StatisticsPrintStatus PrintStatisticsTable(TPreForm& form, int table, const qv::TableParamRecord& params,
                                           std::int32_t units, std::span<const double> cells, bool preview) {
    const std::string& para = qv::Context().ParaFolder;
    const std::string year = qv::CurrentYearDigits();
    const char letter = qv::BaseTableLetter(table);
    // Besides sparing the header reads, this keeps width at 1 or more, which the division and
    // remainder in the cell loop need.
    if (params.Rows <= 0 || params.Columns <= 0) return StatisticsPrintStatus::NoCells;
    // A header that did not read or is damaged is said by its reader, naming it: no header
    // missing to say besides.
    int read = 1;
    std::vector<qv::HeaderColumnItem> columns = qv::ReadHeaderItems<qv::HeaderColumnItem>(
        qv::BaseColumnHeaderName(year, letter), para, qv::kHeaderColumnItemLength, qv::kMaxHeaderItems, &read);
    if (qv::HeaderFileRefused(read)) return StatisticsPrintStatus::Refused;
    if (columns.empty()) return StatisticsPrintStatus::NoColumns;
    std::vector<qv::HeaderRowItem> rows = qv::ReadHeaderItems<qv::HeaderRowItem>(
        qv::BaseRowHeaderName(year, letter), para, qv::kHeaderRowItemLength, qv::kMaxHeaderItems, &read);
    if (qv::HeaderFileRefused(read)) return StatisticsPrintStatus::Refused;
    if (rows.empty()) return StatisticsPrintStatus::NoRows;
    for (qv::HeaderColumnItem& item : columns) item.Caption = StatisticsPrintCaption(item.Caption, false);
    for (qv::HeaderRowItem& item : rows) item.Caption = StatisticsPrintCaption(item.Caption, true);
    const std::size_t width = static_cast<std::size_t>(params.Columns);
    TPreForm::ValueRows values;
    // The full grid is allocated at once, zero filled, so cells the caller did not supply stay
    // 0.0.
    try {
        values.assign(static_cast<std::size_t>(params.Rows), std::vector<double>(width, 0.0));
    } catch (const std::bad_alloc&) {
        qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError);
        return StatisticsPrintStatus::Refused;
    }
    // Cell k belongs to row k / width, column k % width: with 5 columns, cell 7 lands in row 1,
    // column 2, both counted from 0. Cells beyond the last row are dropped.
    for (std::size_t k = 0; k < cells.size() && k / width < values.size(); ++k) values[k / width][k % width] = cells[k];
    // A copy, since the caller's record must keep its own compiling unit.
    qv::TableParamRecord record = params;
    record.CompilingUnit = qv::FormatText(qv::Gb("统计户数: %ld户").c_str(), static_cast<long>(units));
    const std::string foot = para + qv::FootTextFileName(qv::DefinitionPageKind::BaseTable, table);
    return form.PrintTableFromMemory(record, columns, preview, foot, &values, rows) == 1 ? StatisticsPrintStatus::Printed
                                                                                        : StatisticsPrintStatus::Refused;
}

// Printed, NoCells and Refused pass without a word, so any status may be handed in.
void SayStatisticsPrintStatus(StatisticsPrintStatus status) {
    if (status == StatisticsPrintStatus::NoColumns) {
        qv::ShowCodedMessage(0, qv::kMessageError, "%s", qv::Gb("没有横表头").c_str());
    } else if (status == StatisticsPrintStatus::NoRows) {
        qv::ShowCodedMessage(0, qv::kMessageError, "%s", qv::Gb("没有纵表头").c_str());
    }
}

}  // namespace orvenda
