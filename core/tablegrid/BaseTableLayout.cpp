/*
 * Loads a base table's parameter record, column header and row header from the task's parameter
 * folder and puts them on a data grid. Read fills the layout in that order, since the header needs
 * the column count from the record, and Apply and ValueGrid then work from what it stored, so they
 * belong after a Read that returned true. The free functions use the same directory to decide
 * whether a table can be edited and to build list entries, titles and the money unit text.
 */
#include "core/tablegrid/BaseTableLayout.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <QtGui/QFontMetrics>

#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/TableDirectoryRecords.h"
#include "core/layout/TableHeaders.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/tablegrid/FixedTableLayout.h"
#include "core/tablegrid/HeaderColumnLayout.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// The label of a row: its text without up to two leading marks.
std::vector<std::int8_t> NarrowDecimals(const std::vector<int>& decimals) {
    // FixedTableGrid is given its decimals as 8-bit values; the row decimals arrive here already
    // clamped by Read.
    return std::vector<std::int8_t>(decimals.begin(), decimals.end());
}

}  // namespace

bool BaseTableLayout::Read(int table, const TKvlDataGrid& grid) {
    const TaskContext& context = Context();
    {
        r_open directory;
        const int opened = directory.Open(kBaseTableDirectory, context.ParaFolder, kAccessRead);
        // With four records, asking for table 5 returns false without a word, as does a missing
        // directory; a failure to read table 3 names the file.
        if (opened <= 0 || ReadTableParams(directory, table, Record) != 1) {
            // A table past the directory's end is not there; a directory that did not read is said.
            if (opened != -ENOENT && !(opened > 0 && (table < 1 || table > directory.RecordCount()))) {
                ShowFileReadFault(context.ParaFolder + std::string(kBaseTableDirectory));
            }
            return false;
        }
    }
    const std::string year = CurrentYearDigits();
    const char letter = BaseTableLetter(table);
    // One character's width in the grid's font plus a pixel: an "A" of 7 pixels gives 8. Header
    // turns widths in characters into pixels with it, so the layout holds for the font and
    // viewport width at the time of Read.
    const int cw = QFontMetrics(grid.font()).horizontalAdvance("A") + 1;
    const int client = grid.viewport()->width();
    const HeaderColumnLayout::Fault fault = Header.Read(BaseColumnHeaderName(year, letter), context.ParaFolder,
                                                        DataColumns(), cw, client, grid.DefaultColWidth());
    if (fault == HeaderColumnLayout::Fault::NoHeader) {
        ShowCodedMessage(0, kMessageError, "%s", Gb("没有横表头").c_str());
        return false;
    }
    if (fault == HeaderColumnLayout::Fault::Levels) {
        ShowCodedMessage(0, kMessageInformation, "%s", Gb("横表头错").c_str());
        return false;
    }
    if (fault == HeaderColumnLayout::Fault::Unread) {
        ShowFileReadFault(context.ParaFolder + BaseColumnHeaderName(year, letter));
        return false;
    }
    ColumnDecimals.assign(Header.columnDecimals.begin(), Header.columnDecimals.end());

    // An empty result alone cannot tell a header without rows from one that broke off, so whole is
    // tested first and the rows already read are dropped.
    bool whole = true;
    Rows = ReadHeaderRowItems(BaseRowHeaderName(year, letter), context.ParaFolder, &whole);
    if (!whole) {
        Rows.clear();
        ShowFileReadFault(context.ParaFolder + BaseRowHeaderName(year, letter));
        return false;
    }
    if (Rows.empty()) {
        ShowCodedMessage(0, kMessageError, "%s", Gb("没有纵表头").c_str());
        return false;
    }
    // The two lists are indexed differently. Labels has an entry for every grid row, starting with
    // an empty one for the caption row; RowDecimals skips heading rows. A heading followed by two
    // valued rows gives four labels and two decimals.
    RowDecimals.clear();
    Labels.assign(1, std::string());
    for (const HeaderRowItem& row : Rows) {
        if (!row.IsCaptionRow()) RowDecimals.push_back(std::clamp<int>(row.Dec, 0, kMaxValueDecimals));
        Labels.push_back(FixedTableRowTitle(row.Caption));
    }
    return true;
}

// The grid gets its size before captions and rows are written into it, and the label column is
// fitted last because it takes the width the other columns leave.
void BaseTableLayout::Apply(TKvlDataGrid& grid) const {
    ClearFixedTableGrid(grid);
    grid.SetColCount(Header.GridColumns());
    grid.SetRowCount(1 + static_cast<int>(Rows.size()));
    grid.SetFixedRows(1);
    Header.Apply(grid);
    ShowFixedTableRows(grid, Rows, Labels, 1, Header.rowNumbers);
    FitLabelColumn(grid, Header.VisibleColumns());
}

FixedTableGrid BaseTableLayout::ValueGrid(TKvlDataGrid& grid) const {
    return FixedTableGrid(grid, FirstDataColumn(), DataColumns(), NarrowDecimals(RowDecimals),
                          NarrowDecimals(ColumnDecimals));
}

bool BaseTableEditable(int table) {
    TableParamRecord record;
    {
        r_open directory(kBaseTableDirectory, Context().ParaFolder, kAccessRead);
        // Only a record that fails to read in a directory of the expected record length stops
        // here. A directory that did not open, or has another record length, goes on to the header
        // check.
        if (directory.IsOpen() && !ReadTableParams(directory, table, record) &&
            directory.RecordLength() == kTableParamLength) {
            ShowFileReadFault(directory.Path());
            return false;
        }
    }
    // A header that is there and did not read, or is damaged, is named by the check.
    const int complete = TableHeadersCompleteOrSay(kTableKindBase, table, record);
    if (complete == 1) return true;
    // Any answer other than 1 or 0 has already been reported by the check, so it returns false
    // without a second message.
    if (complete == 0) {
        ShowCodedMessage(0, kMessageError, "(%c)%s", BaseTableLetter(table), Gb("表报表参数不全,不能编辑").c_str());
    }
    return false;
}

std::optional<std::vector<std::string>> BaseTableListItems() {
    // A directory that is there but did not read lists nothing: a list short of a table, or with
    // a table's title blank, would be taken for the task's tables.
    const TableDirectoryRecords directory = ReadTableDirectoryRecords(kBaseTableDirectory, Context().ParaFolder);
    if (SayTableDirectoryRefused(directory)) return std::nullopt;
    std::vector<std::string> items;
    // No record is skipped, so entry i stands for table i + 1, and its letter is derived from that
    // number.
    for (std::size_t i = 0; i < directory.Tables.size(); ++i) {
        const TableParamRecord& record = directory.Tables[i];
        std::string title;
        // The list prefers the subtitle, the reverse of BaseTableShownTitle, which prefers the
        // main title.
        ExpandTitleMacros(record.Subtitle.empty() ? record.MainTitle : record.Subtitle, title, Context().CurrentYearText,
                          Context().CurrentPeriod);
        items.push_back(std::string(" ") + BaseTableLetter(static_cast<int>(i) + 1) + "." + record.ReportNumber + " " + title);
    }
    return items;
}

std::string BaseTableShownTitle(const TableParamRecord& record) {
    std::string title;
    ExpandTitleMacros(record.MainTitle.empty() ? record.Subtitle : record.MainTitle, title, Context().CurrentYearText,
                      Context().CurrentPeriod);
    // The cut follows the expansion, so a bracket brought in by a macro also ends the title. Both
    // bytes of a GB2312 character are above 0x7F, so the search cannot hit half of one.
    const std::size_t bracket = title.find('[');
    if (bracket != std::string::npos) title.resize(bracket);
    return title;
}

std::string BaseTableMoneyText(const TableParamRecord& record) {
    std::string money = record.MoneyUnit;
    // Works on a copy, leaving the record as it is. Blanks inside go too: " 万 元 " becomes "万元",
    // and a unit of blanks alone ends up empty and gives no text.
    NormaliseBlanks(money, kBlanksRemoveAll);
    return money.empty() ? std::string() : Gb("金额单位: ") + money + " ";
}

}  // namespace qv
