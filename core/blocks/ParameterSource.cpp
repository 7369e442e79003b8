/*
 * Resolves a choice of the parameter source dialog to a record file, reads its items and renders
 * them as grid cells or as the text of a copy command. SourceFileOf picks the name, folder and
 * item kind, SourceHoldsItems tells whether there is anything to copy, and ReadSourceItems loads
 * and checks the records. ItemText, ItemCells and GridCommandText work on what was loaded and
 * check no bounds themselves, so they need items that ReadSourceItems has passed. CopyShape
 * decides whether whole items travel or their texts alone.
 */
#include "core/blocks/ParameterSource.h"

#include "core/messages/PageMessages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/layout/PrintLayoutItem.h"
#include "core/blocks/BlockFile.h"
#include "core/blocks/ItemKind.h"
#include "core/blocks/ItemRecords.h"
#include "core/context/TaskContext.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {


std::string Numbered(const char* stem, int n) { return FormatText("%s.%03d", stem, n); }

// The row goes in unshifted as the table number, unlike in the formula lists, where row 1 is the
// inter-table formulas and the first table is row 2.
std::string Lettered(const char* stem, const std::string& yy, int n) {
    return std::string(stem) + "." + yy + BaseTableLetter(n);
}

// The type letter of table n of a directory; 0 when it cannot be read.
char TypeLetter(std::string_view directoryName, const std::string& folder, int n) {
    r_open directory;
    TableParamRecord table;
    // The 0 equals neither 'C' nor 'F', so a directory that cannot be read leads to the plain file
    // stems.
    if (directory.Open(directoryName, folder, kAccessRead) <= 0 || !ReadTableParams(directory, n, table)) return 0;
    return table.Type;
}

std::string Decimal(int value) { return std::to_string(value); }
// Takes the low byte as a signed number: 0x0203 gives 3 and 0x01FF gives -1.
int LowByte(std::int16_t value) { return static_cast<std::int8_t>(value & 0xFF); }
// The unsigned reading of the same byte: 0x01FF gives 255 here.
int UnsignedLowByte(std::int16_t value) { return value & 0xFF; }
// A zero byte means no letter; without the test the cell would hold a NUL character.
std::string Letter(char c) { return c == 0 ? std::string() : std::string(1, c); }

// The width of the target's text field, to which ItemText cuts when texts alone travel. Code
// fields share the width of the meanings, and targets without a case of their own that of a column
// caption.
int OneWidth(int target) {
    switch (target) {
    case kItemRows: return HeaderRowItem::kCaptionWidth;
    case kItemTotalRows: return TotalRowItem::kTextWidth;
    case kItemCodeFields:
    case kItemCodeMeanings: return CodeMeaningRecord::kMeaningWidth;
    default: return HeaderColumnItem::kCaptionWidth;
    }
}

// Whether row items bring their level: into base tables and single tables (the aggregation
// program's two table kinds differ there), and into a five-column grid of a table source.
bool WithLevel(const CopyShape& shape) {
    // The first two tests settle the matter for the aggregation program's tables, whatever the
    // grid. A caller that is none of the three table kinds named here gets the level only in a
    // five-column grid, and then not from base tables or blocks.
    if (shape.CallerKind == kSourceSingleTables) return true;
    if (shape.CallerKind == kSourceAggregationTables) return false;
    return shape.CallerKind == kSourceBaseTables ||
           (shape.GridColumns == 5 && shape.ChosenKind != kSourceBaseTables && shape.ChosenKind != kSourceBlocks);
}

// An 'L' attribute travels as 'H'. GridCommandText gets whole columns through ItemCells, so the
// grid and the command text agree on this.
HeaderColumnItem ColumnItem(const std::uint8_t* bytes) {
    HeaderColumnItem item = HeaderColumnItem::Decode(bytes);
    ConvertHeaderItemNumber(item, true);
    if (item.Attrib == 'L') item.Attrib = 'H';
    return item;
}

// An empty cell still leaves its comma, so the cells after it keep their place: "a", "" and "2"
// give "a,,2".
std::string Joined(const std::vector<std::string>& cells) {
    std::string line;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) line += ',';
        line += cells[i];
    }
    return line;
}

}  // namespace

namespace {

std::optional<ParameterSourceFile> SourceFileOfChoice(const SourceTasks& tasks, const ParameterChoice& choice) {
    const int r = choice.Row;
    if (r < 1) return std::nullopt;
    // Header 1 chooses the second file of a table, with its row items or total rows; any other
    // value chooses the column items.
    const bool second = choice.Header == 1;
    const bool agg = tasks.Program == kAggTaskList;
    ParameterSourceFile file;
    switch (choice.Kind) {
    case kSourceBaseTables: {
        const std::string yy = tasks.YearDigits(choice.Kind);
        file = {second ? BaseRowHeaderName(yy, BaseTableLetter(r)) : BaseColumnHeaderName(yy, BaseTableLetter(r)),
                tasks.UnitPara, second ? kItemRows : kItemColumns};
        break;
    }
    case kSourceSimpleTables:
        // The aggregation program takes no total rows from here, just as AggregationBlockKind
        // leaves out blocks of them.
        if (agg && second) return std::nullopt;
        file = {Numbered(second ? "JBBZBT" : "JBBHBT", r), tasks.UnitJstj, second ? kItemTotalRows : kItemColumns};
        break;
    case kSourceEstimationTables: {
        const char type = TypeLetter(kEstimationTableDirectory, tasks.UnitAnal, r);
        // Type 'F' has its own row file and type 'C' its own column file. In the other
        // combinations the plain stem applies, so the columns of a type 'F' table come from
        // "CSBHBT".
        const char* stem = second ? (type == 'F' ? "CSBZBTF" : "CSBZBT") : (type == 'C' ? "CSBHBTC" : "CSBHBT");
        file = {Numbered(stem, r), tasks.UnitAnal, second ? kItemRows : kItemColumns};
        break;
    }
    case kSourceAggregationTables: {
        const char type = TypeLetter(kAggregationTableDirectory, tasks.AggPara, r);
        const char* stem = second ? (type == 'F' ? "HZBZBTF" : "HZBZBT") : (type == 'C' ? "HZBHBTC" : "HZBHBT");
        file = {Lettered(stem, tasks.YearDigits(choice.Kind), r), tasks.AggPara, second ? kItemRows : kItemColumns};
        break;
    }
    case kSourceSingleTables:
        file = {Numbered(second ? "DBBZBT" : "DBBHBT", r), tasks.AggSing, second ? kItemRows : kItemColumns};
        break;
    case kSourceCode: {
        // The aggregation program has no print format row: its rows from 2 on are one further up.
        const int row = agg && r >= 2 ? r + 1 : r;
        // In the aggregation program row 2 has become 3, the running units, and row 3 has become
        // 4, a code meaning, so the print format branch is not reached there.
        if (row == 1) {
            file = {std::string(kCodeStructureFile), tasks.UnitPara, kItemCodeFields};
        } else if (row == 2) {
            file = {std::string(kCodePrintFormatFileName), tasks.UnitPara, kItemCodePrintLayout};
        } else if (row == 3) {
            file = {std::string(kRunningUnitFile), tasks.AggPara, kItemRunningUnits};
        } else {
            // Meanings are kept in a file for each code field, so without a field, counted from 1,
            // there is no file to name.
            if (choice.CodeField < 1) return std::nullopt;
            file = {CodeMeaningFileName(choice.CodeField), tasks.UnitPara, kItemCodeMeanings};
        }
        break;
    }
    case kSourceBlocks: {
        if (choice.BlockPath.empty()) return std::nullopt;
        const bool browsed = choice.BlockPath.find_first_of("\\/:") != std::string::npos;
        // The kind of a block is not known from its name. kItemNone holds until ReadSourceItems
        // has read the block kind from the file, which the last member, true, tells it to do.
        file = {choice.BlockPath, browsed ? std::string() : Context().TempFolder, kItemNone, true};
        // A bare block name needs TEMP as its folder. A browsed path has an empty folder and so
        // must return before the check after the switch.
        if (!browsed && file.Folder.empty()) return std::nullopt;
        return file;
    }
    default:
        return std::nullopt;
    }
    if (file.Folder.empty()) return std::nullopt;
    return file;
}

}  // namespace

// A block kind outside this list is still copied: ReadSourceItems reduces it to its texts, read
// from byte 1. Kind 5 has no ItemKind either, but being listed keeps it the text position from its
// header.
bool AggregationBlockKind(int blockKind) {
    switch (blockKind) {
    case kBlockColumns:
    case kBlockRows:
    case kBlockCodeMeanings:
    case 5:  // a text block: its texts at the position its header gives
    case kBlockCodeFields:
    case kBlockCodePrintLayout:
    case kBlockRunningUnits: return true;
    default: return false;
    }
}

std::optional<ParameterSourceFile> SourceFileOf(const SourceTasks& tasks, const ParameterChoice& choice) {
    std::optional<ParameterSourceFile> file = SourceFileOfChoice(tasks, choice);
    // Set once for whichever branch chose the file, so that ReadSourceItems can apply the
    // aggregation program's rule without the tasks.
    if (file) file->Program = tasks.Program;
    return file;
}

namespace {

// Opens the source for reading: true when it opened; false when it is not there, or after saying,
// naming it, that it is there and did not open (a read that failed, or its header damaged).
bool OpenSource(r_open& in, const ParameterSourceFile& file) {
    const int opened = in.Open(file.Name, file.Folder, kAccessRead);
    if (opened > 0) return true;
    if (opened != -ENOENT) ShowFileOpenFault(JoinPath(file.Name, file.Folder), opened);
    return false;
}

}  // namespace

// A file without records counts as Nothing, like a missing one. Unread has already been reported
// to the person. Items promises no more than a record count above 0, so ReadSourceItems may still
// fail afterwards.
SourceHolds SourceHoldsItems(const ParameterSourceFile& file) {
    r_open in;
    const int opened = in.Open(file.Name, file.Folder, kAccessRead);
    if (opened > 0) return in.RecordCount() > 0 ? SourceHolds::Items : SourceHolds::Nothing;
    if (opened == -ENOENT) return SourceHolds::Nothing;
    ShowFileOpenFault(JoinPath(file.Name, file.Folder), opened);
    return SourceHolds::Unread;
}

std::optional<SourceItems> ReadSourceItems(const ParameterSourceFile& file) {
    r_open in;
    // A missing or empty source ends here without a message; a failed open has had its own from
    // OpenSource.
    if (!OpenSource(in, file) || in.RecordCount() <= 0) return std::nullopt;
    SourceItems items;
    items.ItemKind = file.ItemKind;
    items.RecordLength = in.RecordLength();
    if (file.Block) {
        const int blockKind = in.GetUserInt(kBlockKindUserInt);
        items.BlockKind = blockKind;
        items.ItemKind = ItemKindOfBlock(blockKind);
        items.TextPosition = in.GetUserInt(kTextPositionUserInt);
        if (file.Program == kAggTaskList && !AggregationBlockKind(blockKind)) {
            items.ItemKind = kItemNone;
            items.TextPosition = 1;
        }
    } else {
        items.TextPosition = ItemTextPosition(file.ItemKind);
    }
    const auto damaged = [&] {
        ShowFileStructureFault(JoinPath(file.Name, file.Folder));
        return std::nullopt;
    };
    // A record may be longer than its kind needs but not shorter, or Decode would read past its
    // end. The position must lie inside the record, as ItemText subtracts 1 from it and needs at
    // least one byte of room: in a 40-byte record 40 passes and 41 does not.
    if (items.RecordLength < ItemRecordLength(items.ItemKind) || items.TextPosition < 1 ||
        items.TextPosition > items.RecordLength) {
        return damaged();
    }
    // All or nothing: one record that fails gives up the whole source, so a copy does not run with
    // items missing.
    for (std::int32_t k = 1; k <= in.RecordCount(); ++k) {
        std::vector<std::uint8_t> record(static_cast<std::size_t>(items.RecordLength));
        if (in.ReadRecord(k, record.data()) != items.RecordLength) {
            // A record the file holds that did not read is a read that failed, not damage; one
            // marked absent is damage, as no writer of these files leaves one.
            if (!in.HoldsItsRecords() || in.MarkedAbsent(k)) return damaged();
            ShowFileReadFault(JoinPath(file.Name, file.Folder));
            return std::nullopt;
        }
        items.Records.push_back(std::move(record));
    }
    return items;
}

std::string ItemText(const SourceItems& items, std::size_t k, int target) {
    const std::uint8_t* record = items.Records[k].data();
    const std::size_t from = static_cast<std::size_t>(items.TextPosition - 1);
    const std::size_t room = static_cast<std::size_t>(items.RecordLength) - from;
    const char* text = reinterpret_cast<const char*>(record + from);
    // The text may fill its room without a closing zero, hence the bounded length. A 40-byte
    // meaning record with its text at byte 10 has from = 9 and room = 31; what is found there is
    // then cut to the target's width.
    return text::CutAt(std::string_view(text, ::strnlen(text, room)), static_cast<std::size_t>(OneWidth(target)));
}

std::vector<std::string> ItemCells(const SourceItems& items, std::size_t k, const CopyShape& shape) {
    // Below this line the bytes are decoded as the target's kind, not the source's. All may
    // therefore hold only where the source's records have the target's layout.
    if (!shape.All(items)) return {ItemText(items, k, shape.Target)};
    const std::uint8_t* bytes = items.Records[k].data();
    switch (shape.Target) {
    case kItemColumns: {
        const HeaderColumnItem item = ColumnItem(bytes);
        return {item.Caption, Decimal(LowByte(item.Layer)), Decimal(LowByte(item.Dec)), Letter(item.Attrib),
                Decimal(item.Width)};
    }
    case kItemRows: {
        const HeaderRowItem item = HeaderRowItem::Decode(bytes);
        std::vector<std::string> cells = {item.Caption, item.Number, Decimal(item.Dec)};
        // The level is a fourth cell that is left out, not left blank, where the grid has no
        // column for it.
        if (WithLevel(shape)) cells.push_back(Decimal(item.Lev));
        return cells;
    }
    case kItemTotalRows: {
        const TotalRowItem item = TotalRowItem::Decode(bytes);
        return {item.Text, item.Num == 0 ? "Y" : "N", item.Dec};
    }
    case kItemCodeFields: {
        const CodeStructureRecord item = CodeStructureRecord::Decode(bytes);
        // Read unsigned, so a width from 128 on does not turn negative.
        return {item.Name, Decimal(UnsignedLowByte(item.Width)), Decimal(UnsignedLowByte(item.EnumerableDigits))};
    }
    case kItemCodeMeanings: {
        const CodeMeaningRecord item = CodeMeaningRecord::Decode(bytes);
        return {item.Code, item.Meaning};
    }
    case kItemCodePrintLayout:
    case kItemUnitSheetLayout: {
        const PrintLayoutItem item = PrintLayoutItem::Decode(bytes);
        std::string layer = Decimal(static_cast<std::int8_t>(item.Level));
        // Only the unit sheet shows tenths: level 2 with tenths 5 gives "2.5", and with tenths 0
        // plain "2".
        if (shape.Target == kItemUnitSheetLayout && item.LevelTenths != 0) layer += "." + Decimal(item.LevelTenths);
        return {item.Name, layer, Letter(item.Kind), Decimal(item.Width), item.Content};
    }
    default:
        return {ItemText(items, k, shape.Target)};
    }
}

std::string GridCommandText(const SourceItems& items, const CopyShape& shape, bool overwrite) {
    const bool all = shape.All(items);
    std::string text = Decimal(static_cast<int>(items.Records.size())) + "\n";
    text += overwrite ? "Overwrite\n" : "Insert\n";
    text += all ? "All\n" : "One\n";
    for (std::size_t k = 0; k < items.Records.size(); ++k) {
        const std::uint8_t* bytes = items.Records[k].data();
        std::string line;
        if (!all) {
            line = ItemText(items, k, shape.Target);
        } else if (shape.Target == kItemRows) {
            const HeaderRowItem item = HeaderRowItem::Decode(bytes);
            // The line has four fields for any caller, with level 0 where the caller is not the
            // base tables, whereas ItemCells drops the cell.
            const int level = shape.CallerKind == kSourceBaseTables ? item.Lev : 0;
            line = Joined({item.Caption, item.Number, Decimal(item.Dec), Decimal(level)});
        } else if (shape.Target == kItemTotalRows) {
            // Num goes out as the stored number here, not as the "Y" or "N" that ItemCells shows.
            const TotalRowItem item = TotalRowItem::Decode(bytes);
            line = Joined({item.Text, Decimal(item.Num), item.Dec + "0"});
        } else if (shape.Target == kItemUnitSheetLayout) {
            // Unit sheet items have a branch of their own because ItemCells would add the tenths
            // to the level; this text carries the whole level alone.
            const PrintLayoutItem item = PrintLayoutItem::Decode(bytes);
            line = Joined({item.Name, Decimal(static_cast<std::int8_t>(item.Level)), Letter(item.Kind),
                           Decimal(item.Width), item.Content});
        } else {
            // The remaining targets use the same cells as the grid, so a change in ItemCells
            // changes this text too.
            line = Joined(ItemCells(items, k, shape));
        }
        text += line + "\n";
    }
    return text;
}

}  // namespace qv
