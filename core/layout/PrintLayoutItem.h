#pragma once
// The print formats of code data: the code print format PARA\DMJG.PRN (the code table's column
// header) and the single-unit print format PARA\DHDM.PRN (the single-unit sheet's box of cells).
// Both are plain record files of 57-byte PrintLayoutItem records, items in order as records 1..n.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/CodeFileState.h"

namespace qv {

inline constexpr int kPrintLayoutItemLength = 57;
inline constexpr std::string_view kCodePrintFormatFileName = "DMJG.PRN";
inline constexpr std::string_view kUnitPrintFormatFileName = "DHDM.PRN";

// PrintLayoutItem, 57 bytes:
//   0 41  NAME: heading, group heading or title text (code table); fixed text or title (sheet);
//         zero-terminated, at most 40 characters
//  41  1  LAYER, first byte: header level, 1 = top (code table); box line, 1 = first, 0 = the
//         line above the box (sheet)
//  42  1  LAYER, second byte: 0 (code table); the m of a level typed n.m, tenths of a line lower,
//         the cell spanning lines n and n + 1 (sheet)
//  43  1  ATTRIB: kind letter
//  44  2  WIDTH, int16: width in characters
//  46 11  DYNR: content reference or empty, zero-terminated, at most 10 characters
struct PrintLayoutItem {
    static constexpr int kNameWidth = 41;
    static constexpr int kContentWidth = 11;

    std::string Name;
    std::uint8_t Level = 0;
    std::uint8_t LevelTenths = 0;
    char Kind = 0;
    std::int16_t Width = 0;
    std::string Content;

    static PrintLayoutItem Decode(const std::uint8_t* bytes);  // kPrintLayoutItemLength bytes
    void Encode(std::uint8_t* bytes) const;                    // kPrintLayoutItemLength bytes
    // Both texts end with their zero inside their fields.
    static bool TextsTerminated(const std::uint8_t* bytes);
};

struct [[nodiscard]] PrintLayoutList {
    CodeFileState State = CodeFileState::Missing;
    std::vector<PrintLayoutItem> Items;
    int BadItem = 0;  // the first item that failed (1-based), 0 when the file as a whole did
};

// What each format allows of an item.
struct PrintLayoutRules {
    std::string_view FileName;
    std::string_view Kinds;  // the letters allowed
    int MaxItems;
    int MaxLevel;
    int MaxTenths;           // 0: the second LAYER byte must be 0
    int MaxWidth;
};

// Reads and writes one format: its file in the current task's PARA folder. Read refuses the
// whole file when the record length is not 57, it holds more items than its page shows, or an
// item has a text without its zero, a letter the format does not know, or a level, tenths or
// width out of range. Write rewrites the file whole; false (old file kept) when the items are
// more than the page shows or a write failed.
class PrintLayoutFile {
public:
    explicit PrintLayoutFile(const PrintLayoutRules& rules) : rules_(rules) {}

    PrintLayoutList Read() const;
    // Read, and a file that is there but did not read ("读文件错!") or was refused ("文件的结构
    // 不对") named: its State is then Refused, never Missing, and it holds no items.
    PrintLayoutList ReadOrSay() const;
    bool Write(const std::vector<PrintLayoutItem>& items) const;
    // True when the record (57 bytes) is an item this format allows.
    bool Allows(const std::uint8_t* bytes) const;

private:
    PrintLayoutRules rules_;
};

// DMJG.PRN: letters T, F, Z, C (and W, which the check turns into C); levels 0..20; at most 150.
const PrintLayoutFile& CodePrintFormatFile();
// DHDM.PRN: letters T, F, C, N, S, R, X, W; lines 0..99 and tenths 0..9; at most 250.
const PrintLayoutFile& UnitPrintFormatFile();

}  // namespace qv
