#pragma once
// The code structure as the code definition form keeps it: PARA\DMJG.QVF read for its page (at
// most 40 fields), checked, and saved together with the first field numbers of the base tables
// in PARA\BT.FHB when the number of code fields changes. No window code.

#include <string>
#include <vector>

#include "core/layout/CodeStructure.h"

namespace qv {

inline constexpr int kMaxStructureFields = 40;
inline constexpr int kMaxCodeFieldWidth = 40;
// A meaning's code holds at most this many characters, so no more digits can be enumerable.
inline constexpr int kMaxEnumerableDigits = 8;

struct CodeStructureLoad {
    std::vector<CodeStructureRecord> Fields;
    // More fields than the page holds (written elsewhere): the page shows the first 40 and must
    // not save, or the rest would be lost.
    bool TooMany = false;
    // DMJG.QVF is there but did not read (no fields then): the page must not open, or what is
    // typed would replace it.
    bool Unread = false;
};

CodeStructureLoad LoadCodeStructureForEditing();

struct StructureFault {
    int Row = 0;          // from 1; 0 when every field passes
    std::string Message;  // GB2312: "第(%d)行位数错" or "第(%d)行可枚举部分错"
};

// Widths 1..40; enumerable digits 0..the width and at most 8. The first fault found.
StructureFault CheckCodeStructure(const std::vector<CodeStructureRecord>& fields);

// Writes DMJG.QVF anew with `fields`; when BT.FHB exists and was laid out for another number of
// code fields, every record's first field number becomes its first cell number plus the new
// count and its user integer 2 the new count. Both files are written to work files first and
// replace the old ones only when both were written. False when anything failed (both files then
// as they were); with `directoryRefused` set when that was BT.FHB, there but damaged or unread
// (named then), nothing written; otherwise with `unwritten` set to the file that could not be
// written (its Windows path).
bool SaveCodeStructure(const std::vector<CodeStructureRecord>& fields, bool* directoryRefused = nullptr,
                       std::string* unwritten = nullptr);

// The numbers (from 1) of the fields whose enumerable digits are not 0, in structure order.
std::vector<int> EnumerableFields(const std::vector<CodeStructureRecord>& fields);

}  // namespace qv
