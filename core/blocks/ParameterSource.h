#pragma once
// What the parameter source dialog copies: the source file a choice names, its items read and
// checked, and what each item becomes in the caller's grid or in the exchange file
// FILEGRID.$$$. When the source holds items of the kind the caller edits ("All") every field
// travels; otherwise ("One") only each item's text, from its text position.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/blocks/SourceTasks.h"

namespace qv {

inline constexpr std::string_view kGridCommandFileName = "FILEGRID.$$$";

// The choice in the dialog.
struct ParameterChoice {
    int Kind = 0;             // SourceKind of the tab
    int Header = 0;           // 0 the first item of the header choice, 1 the second
    int Row = 0;              // the list's row, from 1
    int CodeField = 0;        // code tab, row 4 and below: the code field's number
    std::string BlockPath;    // blocks tab: the block's name in TEMP, or a browsed file's whole path
};

// A source file and the kind of its items; a block's kind is in its header.
struct ParameterSourceFile {
    std::string Name;
    std::string Folder;  // empty for a browsed block (its name is the whole path)
    int ItemKind = 0;
    bool Block = false;
    int Program = kUnitTaskList;  // the program reading it (SourceTasks::Program)
};

// The block kinds the aggregation program reads by kind; a block of any other kind is texts
// from its first byte.
bool AggregationBlockKind(int blockKind);

// The file of a choice; nullopt when the choice names no file (no task on that side, a row
// outside the list; in the aggregation program the vertical header choice of a simple table).
std::optional<ParameterSourceFile> SourceFileOf(const SourceTasks& tasks, const ParameterChoice& choice);

// The items of a source, read whole.
struct SourceItems {
    int ItemKind = -1;     // kItemNone for a block of an unknown kind
    int TextPosition = 1;  // 1-based byte of the item's text
    int RecordLength = 0;
    int BlockKind = 0;  // a block's kind as its header gives it (user integer 1); 0 for a list
    std::vector<std::vector<std::uint8_t>> Records;
};

// Whether the source opens and holds at least one record (what it holds is not checked):
// Nothing when it is missing or empty, Unread after saying, naming it, that it is there and did
// not open (a read that failed, or its header damaged).
enum class SourceHolds { Items, Nothing, Unread };
SourceHolds SourceHoldsItems(const ParameterSourceFile& file);

// Reads the source whole. nullopt, silently, when it is missing or empty; nullopt after saying,
// naming it, that it did not open or a record it holds did not read; nullopt with "文件已损坏"
// when its records are shorter than its item kind's, a block's text position lies outside its
// record, or it is cut short of its records.
std::optional<SourceItems> ReadSourceItems(const ParameterSourceFile& file);

// How a copy writes: the caller's kinds and the choice that shape the cells.
struct CopyShape {
    int CallerKind = 0;   // the caller's SourceKind
    int Target = 0;       // the ItemKind the caller edits
    int ChosenKind = 0;   // the SourceKind of the tab chosen
    int GridColumns = 0;  // the caller grid's ColCount (for the LEV column of row items)
    bool All(const SourceItems& items) const { return items.ItemKind == Target; }
};

// The texts of columns 1, 2, ... of item k (from 0) in the caller's grid. Row items bring their
// level (a fourth text) into base and single tables, and into a five-column grid from a table.
std::vector<std::string> ItemCells(const SourceItems& items, std::size_t k, const CopyShape& shape);

// The item's text as the "One" copy takes it: from the text position to its end, at most the
// target's width in bytes, cut on a character boundary.
std::string ItemText(const SourceItems& items, std::size_t k, int target);

// The exchange file's text: the count, "Overwrite" or "Insert", "All" or "One", then one line
// per item.
std::string GridCommandText(const SourceItems& items, const CopyShape& shape, bool overwrite);

}  // namespace qv
