#pragma once
// Looking up what a code means, and the empty code library of the current task.

#include <string>
#include <string_view>
#include <vector>

#include "core/layout/CodeStructure.h"
#include "core/store/RecordFileFormat.h"

namespace qv {

// The meaning of `value` in code field k (PARA\DMJG.%03d of the current task), blanks removed:
// the record whose code equals the value (ignoring case) when there is one, else the one with
// the longest code that begins the value. 1 and the meaning when found; 0 and an empty text
// otherwise; kMeaningUnread or kMeaningDamaged (and an empty text) when the meaning file is
// there and did not read or is damaged: no answer, never "not in the list". Shows nothing.
inline constexpr int kMeaningUnread = -1;
inline constexpr int kMeaningDamaged = -2;
int LookupCodeMeaning(std::string_view value, int k, std::string& meaning);
// The same; `unread` gets the meaning list's path when the look-up gave kMeaningUnread or
// kMeaningDamaged.
int LookupCodeMeaning(std::string_view value, int k, std::string& meaning, std::string* unread);
// Field k's meaning list in the current task (PARA\DMJG.00k), to name it.
std::string CodeMeaningPath(int k);
// What to tell the user of field k's meaning file after LookupCodeMeaning gave `looked`
// (kMeaningUnread or kMeaningDamaged), naming it.
std::string CodeMeaningFaultText(int k, int looked);

// "新代码库.04C" (GB2312): the empty code library's name for the current year.
std::string EmptyCodeLibraryName();

// The fields of a code library of the structure `codes`: text fields Z1 .. Zn, each as wide as
// the low byte of its width; `recordLength` receives the sum of (width + 1).
std::vector<FieldDescriptor> CodeLibraryFields(const std::vector<CodeStructureRecord>& codes, int& recordLength);

// Creates the empty code library in the current task's CODE folder: the code fields Z1 .. Zn of
// DMJG.QVF (at most 50; each as wide as the low byte of its width) and no records. An existing
// library of that name is replaced only once the new one is whole. 1, or 0 after a message (a
// DMJG.QVF there but not read is named).
int CreateEmptyCodeLibrary();

}  // namespace qv
