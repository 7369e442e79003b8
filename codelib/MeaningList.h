#pragma once
// The meaning list of the meanings page as data: its check (codes of the field's enumerable
// digits, sorted stably without regard to case, no two equal), the items the parameter-source
// dialog leaves in TEMP\FILEGRID.$$$, rows pasted from the grid's clip file, and the text export
// TEMP\nnn.TXT. The list never holds more than kMaxCodeMeanings records. No window code.

#include <string>
#include <string_view>
#include <vector>

#include "codelib/CodeMeaningFile.h"

namespace qv {

inline constexpr std::string_view kGridCommandFile = "FILEGRID.$$$";
inline constexpr int kMeaningClipKind = 71;

struct MeaningFault {
    int Row = 0;          // from 1; 0 when the list passes
    std::string Message;  // GB2312, shown by the caller
};

// Removes the blanks of every code, then checks each is `digits` long ("第(%d)行位数错"), sorts
// the list by code without regard to case (equal codes keep their order) and refuses the first
// code equal to the one before it ("有重码,请剔除--%s", the row of the first of the two).
MeaningFault CheckMeanings(std::vector<CodeMeaningRecord>& list, int digits);

// Reads FILEGRID.$$$ (`winPath`) into `list`: "Insert" puts the items at `row` (from 1; the rows
// from there move down), anything else replaces the list. Codes are cut to 8 and meanings to 30
// characters; an "All" line without a comma is a meaning alone; items that would pass
// kMaxCodeMeanings are left out. The number of items taken (0 when the file does not open).
// `replaced` tells which way it went.
int TakeGridCommandFile(std::string_view winPath, std::vector<CodeMeaningRecord>& list, int row, bool& replaced);

// Pastes the records of the clip file `winPath` at `row` (from 1): from a kind-71 clip the code
// before the first "|" cut to `digits` and the meaning after it (commas kept) cut to 30; from
// another kind the field numbered by its clip column as the meaning, with an empty code. Items
// beyond kMaxCodeMeanings are left out. The number pasted.
int PasteMeaningClip(std::string_view winPath, std::vector<CodeMeaningRecord>& list, int row, int digits);
// Writes records first..last (from 1) as a kind-71 clip ("%s|%s"); false when the write failed.
bool CopyMeaningClip(std::string_view winPath, const std::vector<CodeMeaningRecord>& list, int first, int last);

// TEMP\nnn.TXT: one line "%s  %s" per meaning, the meaning without its blanks (the list keeps
// them). False when the file could not be written.
bool WriteMeaningText(std::string_view winPath, const std::vector<CodeMeaningRecord>& list);

}  // namespace qv
