/*
 * Decides what a typed cell shows once it is left, and whether its value is refused.
 * ShowTypedCellsAsSaved hooks both onto a grid: after an edit it asks cellOf for the cell's rules,
 * lets TypedCellRefusal check the value, and only then has TypedCellText rewrite the text. That
 * order matters, since TypedCellText clamps a whole number without a word and would hide an
 * overflow.
 */
#include "core/tablegrid/TypedCells.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

#include "controls/lists/TKvlAutoStringGrid.h"
#include "core/clipfiles/CellNumbers.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/layout/FieldValue.h"
#include "core/messages/CodedMessage.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// Whether the text begins with a number (after blanks and a sign) too large for a double: it
// would be read as no number at all, 0.
bool NumberBeyondADouble(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '+' || text[i] == '-')) ++i;
    if (i < text.size() && text[i] == '.') ++i;
    // Text with no digit here, such as a word, is not too large; it goes on to be read as 0.
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return false;
    std::size_t end = 0;
    return !LeadingCellNumber(text, end).has_value();
}

}  // namespace

std::string WrongValueMessage(std::string_view text) {
    constexpr std::size_t kMostShown = 24;
    std::string shown;
    // The cast keeps GB2312 bytes, negative where char is signed, from counting as control
    // characters.
    for (char c : text) shown += static_cast<unsigned char>(c) < 32 ? ' ' : c;  // a tab of a pasted block
    if (shown.size() > kMostShown) shown = text::CutAt(shown, kMostShown) + "...";
    return "'" + shown + "' " + Gb("不是有效的数值");
}

std::string TypedCellRefusal(std::string_view typed, const TypedCell& cell) {
    std::string bare(typed);
    NormaliseBlanks(bare, kBlanksRemoveAll);
    if (bare.empty()) return {};
    if (cell.kind == TypedCell::Kind::Number && NumberBeyondADouble(bare)) return WrongValueMessage(typed);
    int decimals = 0;
    double value = 0;
    if (cell.kind == TypedCell::Kind::Whole) {
        // strtoll sets errno on overflow but does not reset it on success, so an old ERANGE would
        // refuse a good number.
        errno = 0;
        const long long whole = std::strtoll(bare.c_str(), nullptr, 10);
        if (errno != ERANGE && whole >= std::numeric_limits<std::int32_t>::min() &&
            whole <= std::numeric_limits<std::int32_t>::max()) {
            return {};
        }
        // Only the sign goes on to the message: -3000000000 is passed as -1 with no decimals.
        value = bare[0] == '-' ? -1.0 : 1.0;
    } else if (cell.kind == TypedCell::Kind::Number && cell.scaled32) {
        decimals = cell.saved >= 0 ? cell.saved : cell.decimals;
        value = CellLeadingNumber(typed);
        // With 2 decimals, 30000000 would scale to 3000000000, past the 32-bit limit of
        // 2147483647, and is refused.
        if (ScaledFieldInteger(value, decimals)) return {};
    } else {
        return {};
    }
    return ScaledFieldRefusal(value, decimals);
}

std::string TypedCellText(std::string_view typed, const TypedCell& cell) {
    std::string bare(typed);
    NormaliseBlanks(bare, kBlanksRemoveAll);
    if (cell.kind == TypedCell::Kind::Text || bare.empty()) return std::string(typed);
    if (cell.kind == TypedCell::Kind::Whole) {
        // Text that starts with no digits gives 0, and 12abc gives 12.
        const long long value = std::strtoll(bare.c_str(), nullptr, 10);
        return std::to_string(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                    std::numeric_limits<std::int32_t>::max()));
    }
    double value = CellLeadingNumber(typed);
    // Rounding to the saved decimals comes first, so the cell shows no digits that saving would
    // drop: 1.26 saved with 1 decimal and shown with 3 becomes 1.300.
    if (cell.saved >= 0 && cell.saved < cell.decimals) value = RoundToDecimals(value, cell.saved);
    return FixedTableCellText(value, cell.decimals);
}

void ShowTypedCellsAsSaved(TKvlAutoStringGrid& grid, std::function<TypedCell(int col, int row)> cellOf) {
    grid.OnInputRefused = [](const std::string& refused) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", WrongValueMessage(refused).c_str());
    };
    grid.OnCellEdited = [&grid, cellOf = std::move(cellOf)](int col, int row) {
        const std::string typed = grid.GetCells(col, row);
        const TypedCell cell = cellOf(col, row);
        // Stored, such a value would be lost (a scaled field keeps its old bytes): it never
        // stands in the cell.
        if (const std::string refusal = TypedCellRefusal(typed, cell); !refusal.empty()) {
            // The text from before the edit goes back before the message is shown, so the refused
            // value is already gone while the message is up.
            grid.SetCells(col, row, grid.EditStartText());
            ShowCodedMessage(kMsgNone, kMessageError, "%s", refusal.c_str());
            return;
        }
        const std::string shown = TypedCellText(typed, cell);
        if (shown != typed) grid.SetCells(col, row, shown);
    };
}

}  // namespace qv
