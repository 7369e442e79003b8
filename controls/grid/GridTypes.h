#pragma once
// The small types every grid of the family shares: cell coordinates and blocks, the option set,
// draw states, editing rules (alignment, keystroke filter, letter case) and the grid's errors.

#include <stdexcept>
#include <string>

#include "platform/messagebox/ShownError.h"
#include "platform/ui/EditCharCase.h"
#include "platform/ui/FlagSet.h"

namespace qv {

struct TGridCoord {
    int X = 0;  // column
    int Y = 0;  // row
    friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};

// Columns Left..Right and rows Top..Bottom, inclusive.
struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool Contains(int col, int row) const { return col >= Left && col <= Right && row >= Top && row <= Bottom; }
    friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

// Bit i of the 16-bit option set, in the order the forms store them.
enum TGridOption : unsigned {
    goFixedVertLine = 1u << 0,
    goFixedHorzLine = 1u << 1,
    goVertLine = 1u << 2,
    goHorzLine = 1u << 3,
    goRangeSelect = 1u << 4,
    goDrawFocusSelected = 1u << 5,
    goRowSizing = 1u << 6,
    goColSizing = 1u << 7,
    goRowMoving = 1u << 8,
    goColMoving = 1u << 9,
    goEditing = 1u << 10,
    goTabs = 1u << 11,
    goRowSelect = 1u << 12,
    goAlwaysShowEditor = 1u << 13,
    goThumbTracking = 1u << 14,
};

using TGridOptions = ui::FlagSet<TGridOption, 0x7FFFu>;

enum TGridDrawStateFlag : unsigned { gdSelected = 1u << 0, gdFocused = 1u << 1, gdFixed = 1u << 2 };
using TGridDrawState = unsigned;  // a set of TGridDrawStateFlag

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };

enum TScrollDirection : unsigned { sdLeft = 1u << 0, sdRight = 1u << 1, sdUp = 1u << 2, sdDown = 1u << 3 };
using TScrollDirections = unsigned;  // a set of TScrollDirection

enum TMyAlign { myRight = 0, myLeft = 1, myCenter = 2 };

// Which keystrokes a cell accepts: myFloat "+", "-", "." and digits; myNumber digits;
// myCharAlpha letters A-Z and a-z; myNoCare anything.
enum TMyEditMask { myFloat = 0, myNumber = 1, myCharAlpha = 2, myNoCare = 3 };

// The grid's own errors; what() is one of the fixed English texts below, Message() its
// Chinese text.
class EKvlInvalidGridOperation : public std::runtime_error, public ShownError {
public:
    using std::runtime_error::runtime_error;
    std::string Message() const override;
};

// A list addressed with an index it cannot have: "List index out of bounds (%d)".
class EListError : public std::out_of_range, public ShownError {
public:
    explicit EListError(int index);
    std::string Message() const override;

private:
    int index_;
};

namespace grid_messages {
inline constexpr const char* kIndexOutOfRange = "Grid index out of range";
inline constexpr const char* kFixedColsTooMany = "Fixed column count must be less than column count";
inline constexpr const char* kFixedRowsTooMany = "Fixed row count must be less than row count";
inline constexpr const char* kCannotInsertDelete = "Cannot insert or delete rows from grid";
inline constexpr const char* kTooLarge = "Grid too large for operation";
inline constexpr const char* kTooManyDeleted = "Too many rows or columns deleted";
}  // namespace grid_messages

// In the paged mode the cell storage holds this many data rows from the top visible row.
inline constexpr int kFileGridWindowRows = 40;

// The most entries a width, height or tab-stop table may hold.
inline constexpr int kMaxExtentEntries = 134217725;

}  // namespace qv
