#pragma once
// The rows of an enterprise's basic-information sheet ("企业基本情况表"), written into the work
// file CODE\DHDMDY.$$$ that the preview form prints: one row per code field of the task's code
// structure, the field's number and name on the left, the enterprise's value (and its meaning
// for enumerable fields other than the first) on the right.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/layout/CodeStructure.h"
#include "core/store/RecordFileFormat.h"

namespace orvenda {

inline constexpr std::string_view kBasicInfoWorkFile = "DHDMDY.$$$";

// A record of the work file, 66 bytes, its fields described in memory only:
//   0 25  "002": "%2d、%s" with the field's number and name, at most 24 bytes, zero-terminated
//  25 41  "003": the value, or "%s:%s" with the value and its meaning, at most 40 bytes
// Both texts are cut on a character boundary.
inline constexpr int kBasicInfoRecordLength = 66;
inline constexpr int kBasicInfoItemWidth = 24;
inline constexpr int kBasicInfoContentWidth = 40;

// The descriptors of the two fields, as the preview form reads them.
std::array<qv::FieldDescriptor, 2> BasicInfoFields();

// The current task's CODE\DHDMDY.$$$.
std::string BasicInfoWorkPath();

// Creates the work file anew with one row per code field. `fields` are the descriptors of the
// enterprise's record, code fields first; with `blank` (or no descriptors) the right column
// stays empty. False when the file could not be created or written whole, or when a meaning
// list that is there did not read or is damaged: `meaningFault` then says it, naming the list (a
// blank meaning would pass for a code the list does not hold); empty for a write that failed.
bool WriteBasicInfoFile(const std::vector<qv::CodeStructureRecord>& codes, std::span<const std::uint8_t> record,
                        std::span<const qv::FieldDescriptor> fields, bool blank, std::string& meaningFault);

}  // namespace orvenda
