#pragma once
// What a table editor's cell shows once the person leaves it after typing: the value as it will be
// saved. A number cell shows the number its text is read as (its leading number; none: 0) rounded
// to the decimals it is saved with and written with the cell's decimals, as a loaded value is; a
// whole-number cell the integer it is saved as; a text cell what was typed. An emptied cell stays
// empty. Every table editor hands its grids' cells to this one piece.

#include <functional>
#include <string>
#include <string_view>

namespace qv {

class TKvlAutoStringGrid;

struct TypedCell {
    enum class Kind { Text, Whole, Number };
    Kind kind = Kind::Text;
    int decimals = 0;  // Number: the decimals shown
    int saved = -1;    // Number: the decimals the value is saved with (-1: those shown)
    // Number: saved as a 32-bit integer scaled by 10^saved (10^decimals when saved is -1).
    bool scaled32 = false;

    static TypedCell Text() { return {}; }
    static TypedCell Whole() { return {Kind::Whole, 0, -1}; }
    static TypedCell Number(int decimals, int saved = -1) { return {Kind::Number, decimals, saved}; }
};

// The text a cell of kind `cell` shows once left with `typed` in it.
std::string TypedCellText(std::string_view typed, const TypedCell& cell);

// The message (GB2312) that refuses `typed` in a cell of kind `cell`, when its value is beyond
// what the cell's field holds (a whole-number cell's 32-bit integer, a Number cell's scaled
// 32-bit field) or, in a Number cell, its digits are beyond any number (WrongValueMessage);
// empty when it fits.
std::string TypedCellRefusal(std::string_view typed, const TypedCell& cell);

// The message (GB2312) that refuses `text` as a cell's value: "'<text>' 不是有效的数值", the
// text cut short when long.
std::string WrongValueMessage(std::string_view text);

// Every cell of `grid` left after typing is shown as `cellOf` (col, row) says; a value its field
// cannot hold is refused: the cell gets back what it held and the message says the largest. A
// number cell's keystroke or paste that its rules would change (a letter dropped, a block's tabs
// dropped, a text cut) is refused as it comes, with WrongValueMessage.
void ShowTypedCellsAsSaved(TKvlAutoStringGrid& grid, std::function<TypedCell(int col, int row)> cellOf);

}  // namespace qv
