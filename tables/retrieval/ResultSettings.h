#pragma once
// The settings file <stem>.JTJ beside a retrieval result: one 1656-byte record holding the
// condition set the result was made with, placed differently from a ConditionRecord image:
//
//   offset  width  field
//        0   1024  condition
//     1024    512  sort expression
//     1536      2  sort direction
//     1538     13  the result's name without its extension (the stem)
//     1551      4  units kept, signed 32-bit little-endian (unaligned)
//     1555    100  comment
//     1655      1  not used
//
// A .JTJ travels with its database and may come from anywhere: one that is not exactly this
// (another record length, a text without its zero) is not offered.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/conditions/ConditionRecord.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

inline constexpr std::string_view kResultSettingsExtension = ".JTJ";

struct ResultSettingsLayout {
    static constexpr std::size_t kStemOffset = 1538;
    static constexpr std::size_t kStemSize = 13;
    static constexpr std::size_t kUnitsKeptOffset = 1551;
    static constexpr std::size_t kCommentOffset = 1555;
    static constexpr std::size_t kCommentSize = 100;
};

// Writes the record image (ConditionRecord::kSize bytes) of `settings`; the result name is cut
// at its '.' to the stem.
void EncodeResultSettings(const ConditionRecord& settings, std::uint8_t* out);
// The settings of a record image (the result name is the stem); nullopt when a text field
// holds no terminating zero or the direction is neither "S" nor "J".
std::optional<ConditionRecord> DecodeResultSettings(const std::uint8_t* in);

// "<stem>.JTJ" for a result name with or without its extension.
std::string ResultSettingsName(std::string_view resultName);

// Replaces DATA's <stem>.JTJ by one holding `settings`; false when it could not be written (the
// old file is then as it was).
bool WriteResultSettings(std::string_view dataFolder, std::string_view resultName, const ConditionRecord& settings);
// The same in two steps, for a run that replaces the result too: the work file of `replace`
// (made for DATA's ResultSettingsName) is written here and committed by the caller once every
// file of the run is written.
bool WriteResultSettingsWork(files::ReplaceFile& replace, const ConditionRecord& settings);
// The settings beside the result `resultName` in `dataFolder`; nullopt when there is none or
// it is not a sound settings file.
std::optional<ConditionRecord> ReadResultSettings(std::string_view dataFolder, std::string_view resultName);

}  // namespace qv
