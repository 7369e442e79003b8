#pragma once
// The meaning list of an enumerable code field, PARA\DMJG.nnn: records of 40 bytes
// (CodeMeaningRecord, core/layout/CodeStructure.h), sorted by code without regard to case, no two
// codes equal without regard to case, so that LookupCodeMeaning can halve it. It is read and
// judged as the look-up judges it (ReadCodeMeanings, core/layout/CodeMeaningRead.h).

#include <string>
#include <vector>

#include "core/layout/CodeFileState.h"
#include "core/layout/CodeMeaningRead.h"
#include "core/layout/CodeStructure.h"

namespace qv {

struct CodeMeaningList {
    CodeFileState State = CodeFileState::Missing;
    std::vector<CodeMeaningRecord> Records;
    int BadRecord = 0;  // the first record that failed (1-based), 0 when the file as a whole did
    // Refused: true for damage (its header refused, a record marked absent, cut or failing its
    // checks, codes out of order), false for a read (or an open) that failed.
    bool Damaged = false;
};

enum class CodeMeaningSave {
    Saved,
    Duplicate,  // two codes equal without regard to case; Code names one of them
    TooMany,    // more than kMaxCodeMeanings records
    TooLong,    // a code of more than 8 or a meaning of more than 30 bytes; Code names it
    Failed,     // the file could not be written; the old one is kept
};

struct CodeMeaningSaveResult {
    CodeMeaningSave Result = CodeMeaningSave::Saved;
    std::string Code;
};

class CodeMeaningFile {
public:
    // DMJG.nnn of code field k in the current task's PARA folder (read-only), refused whole as
    // LookupCodeMeaning refuses it: a header the store refuses, a record marked absent, a code or
    // meaning without its terminating zero, codes not rising without regard to case.
    static CodeMeaningList Read(int k);
    // The same, a list there that did not read said, naming it (damaged, or a read that failed):
    // Refused then, and nothing is to be shown from it.
    static CodeMeaningList ReadOrSay(int k);

    // Sorts the records by code without regard to case (equal codes keep their order, so the
    // duplicate found is reported) and rewrites the file whole.
    static CodeMeaningSaveResult Write(int k, std::vector<CodeMeaningRecord> records);

    // Sorts in place; the index of the second of two codes equal without regard to case, or -1.
    static int SortByCode(std::vector<CodeMeaningRecord>& records);
};

}  // namespace qv
