#pragma once
// Block files: the content of one definition page kept in a file of its own, to be taken into
// another table or task later. A record block (.BLK) is a record file ("V1.0", type code 10) of
// the page's items with the page's field descriptors; its user integer 1 is the BlockKind and
// user integer 2 the 1-based byte where an item's text begins. A text block (.LST) holds a
// formula or text page line by line; audit formulas start with the marker "//SHGS.$$$" and
// take three lines per formula (formula, message, third part).
//
// A page writes its content to the work block LSWJ in TEMP first; WriteBlockFile then turns it
// into the block file the person named.

#include <string_view>

namespace qv {

inline constexpr std::string_view kWorkBlockName = "LSWJ";
inline constexpr std::string_view kRecordBlockExtension = ".BLK";
inline constexpr std::string_view kTextBlockExtension = ".LST";
inline constexpr std::string_view kAuditBlockMarker = "//SHGS.$$$";
inline constexpr int kBlockKindUserInt = 1;
inline constexpr int kTextPositionUserInt = 2;
// The prompt's limit for the name with its drive and range.
inline constexpr int kBlockNameLength = 8;

enum BlockKind : int {
    kBlockColumns = 1,           // horizontal header items
    kBlockRows = 2,              // vertical header items
    kBlockCodeMeanings = 3,      // meanings of one code field
    kBlockCodeFields = 8,        // code structure
    kBlockCodePrintLayout = 10,  // print layout of the code table
    kBlockRunningUnits = 11,     // running units of an aggregation task
    kBlockTotalRows = 12,        // total rows of a simple table
    kBlockUnitSheetLayout = 13,  // print layout of the single-unit code sheet
};

// The ItemKind a block of this kind is read as; kItemNone for any other kind.
int ItemKindOfBlock(int blockKind);

// Turns the work block into the block file named by `typed` ("H1", "A:H1", "H1,3,5": name,
// first and last item; for audit formulas the range counts formulas). `extension` is
// kRecordBlockExtension or kTextBlockExtension. Returns 1 when the block file was written. 0
// when the name was empty, the range empty, or the name refused ("指定错": another drive than
// A: or B:, or a name that cannot be a file); 0 with "硬盘错误/硬盘没有空间" when a read or write
// failed, and then an old block file of that name stays as it was. The work block is deleted
// in every case.
int WriteBlockFile(std::string_view typed, std::string_view extension);

}  // namespace qv
