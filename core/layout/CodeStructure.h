#pragma once
// The code structure of a task (PARA\DMJG.QVF, one record per code field) and the meanings of
// the values of a code field (PARA\DMJG.%03d).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

inline constexpr std::string_view kCodeStructureFile = "DMJG.QVF";
inline constexpr int kCodeStructureLength = 56;
inline constexpr int kCodeMeaningLength = 40;
inline constexpr int kMaxCodeFields = 50;

// CodeStructureRecord, 56 bytes; record k describes code field k:
//   0 31  code field name, zero-terminated, at most 30 characters
//  31  2  width in characters, int16 (the empty code library reads only its low byte)
//  33  2  enumerable digits, int16
//  35 21  the code-structure editor's own bytes, carried unchanged
struct CodeStructureRecord {
    static constexpr int kNameWidth = 31;

    std::string Name;
    std::int16_t Width = 0;
    std::int16_t EnumerableDigits = 0;
    std::array<std::uint8_t, 21> EditorBytes{};

    static CodeStructureRecord Decode(const std::uint8_t* bytes);  // kCodeStructureLength bytes
    void Encode(std::uint8_t* bytes) const;                        // kCodeStructureLength bytes
};

// CodeMeaningRecord, the first 40 bytes of a record of DMJG.%03d (records sorted by code):
//   0  9  code text, zero-terminated, at most 8 characters
//   9 31  meaning, zero-terminated, at most 30 characters
struct CodeMeaningRecord {
    static constexpr int kCodeWidth = 9;
    static constexpr int kMeaningWidth = 31;

    std::string Code;
    std::string Meaning;

    static CodeMeaningRecord Decode(const std::uint8_t* bytes);  // kCodeMeaningLength bytes
    void Encode(std::uint8_t* bytes) const;                      // kCodeMeaningLength bytes
};

// "DMJG.007": the meaning file of code field k.
std::string CodeMeaningFileName(int k);

// The first `maximum` records of the current task's DMJG.QVF (opened with `access`); empty when
// it is missing, holds no records, or a record cannot be read. `unread`, when given, is set when
// the file is there but did not read (not to be opened, its header refused, a record that did not
// read): that is no task without code fields. An empty file holds no fields, as a missing one.
[[nodiscard]] std::vector<CodeStructureRecord> ReadCodeStructure(int access, std::size_t maximum, bool* unread = nullptr);

// The current task's DMJG.QVF as a Windows path, to name it.
std::string CodeStructurePath();

// ReadCodeStructure for what is shown or written from it: a structure that is there but did not
// read is named ("<path>读文件错!") and answers nullopt; a missing or empty one is no fields.
[[nodiscard]] std::optional<std::vector<CodeStructureRecord>> ReadCodeStructureOrSay(int access, std::size_t maximum);

}  // namespace qv
