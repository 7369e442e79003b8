/*
 * Turns the condition set behind a retrieval result into the single record of its settings file
 * and back. Writing goes from the encoder into record 1 of a replace helper's work file; the
 * commit follows at once for a lone settings file, or is left to a caller that has more files to
 * put in place. Reading checks the record length and count before the record goes into a fixed
 * buffer, and decodes it after that.
 */
#include "tables/retrieval/ResultSettings.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

namespace {

using L = ResultSettingsLayout;

// The whole field has to hold a zero somewhere, so a text filling its field to the last byte is
// refused.
bool Terminated(const std::uint8_t* field, std::size_t size) {
    return std::memchr(field, 0, size) != nullptr;
}

// Copies the zero-terminated text at `in` (terminated within `size`) into `out`.
template <std::size_t N>
void CopyText(const std::uint8_t* in, std::size_t size, std::array<char, N>& out) {
    out.fill(0);
    // Stopping at N - 1 leaves the last byte of `out` zero even where the record's field is wider
    // than the member.
    const std::size_t length = ::strnlen(reinterpret_cast<const char*>(in), std::min(size, N - 1));
    std::memcpy(out.data(), in, length);
}

// A field without a zero gives all its N characters, so the view stays inside the array.
template <std::size_t N>
std::string_view TextOf(const std::array<char, N>& field) {
    return {field.data(), ::strnlen(field.data(), N)};
}

}  // namespace

void EncodeResultSettings(const ConditionRecord& settings, std::uint8_t* out) {
    std::memset(out, 0, ConditionRecord::kSize);
    std::uint8_t image[ConditionRecord::kSize];
    settings.Encode(image);
    // Condition, sort expression and direction stand where the condition record has them.
    std::memcpy(out, image, ConditionRecord::kResultNameOffset);
    // The last byte of each copied text is forced to zero, because the decoder rejects a record
    // with an unterminated field.
    out[ConditionRecord::kResultNameOffset - 1] = 0;
    out[ConditionRecord::kDirectionOffset - 1] = 0;
    out[ConditionRecord::kSortExpressionOffset - 1] = 0;
    std::string_view name = TextOf(settings.ResultName);
    // Without a '.', find gives npos and the limit of 12 decides; "ABC.DBF" gives "ABC".
    name = name.substr(0, std::min(name.find('.'), L::kStemSize - 1));
    std::memcpy(out + L::kStemOffset, name.data(), name.size());
    le::PutInt32(out + L::kUnitsKeptOffset, settings.UnitsKept);
    const std::string_view comment = TextOf(settings.Comment);
    // At most 99 bytes are copied, so the field's last byte keeps the zero from the memset.
    std::memcpy(out + L::kCommentOffset, comment.data(), std::min(comment.size(), L::kCommentSize - 1));
}

std::optional<ConditionRecord> DecodeResultSettings(const std::uint8_t* in) {
    constexpr std::size_t kConditionSize = ConditionRecord::kSortExpressionOffset;
    constexpr std::size_t kSortSize = ConditionRecord::kDirectionOffset - ConditionRecord::kSortExpressionOffset;
    constexpr std::size_t kDirectionSize = ConditionRecord::kResultNameOffset - ConditionRecord::kDirectionOffset;
    // These checks come before any copy, since CopyText would silently cut an unterminated text.
    if (!Terminated(in, kConditionSize) || !Terminated(in + ConditionRecord::kSortExpressionOffset, kSortSize) ||
        !Terminated(in + ConditionRecord::kDirectionOffset, kDirectionSize) ||
        !Terminated(in + L::kStemOffset, L::kStemSize) || !Terminated(in + L::kCommentOffset, L::kCommentSize)) {
        return std::nullopt;
    }
    const char direction = static_cast<char>(in[ConditionRecord::kDirectionOffset]);
    if ((direction != 'S' && direction != 'J') || in[ConditionRecord::kDirectionOffset + 1] != 0) {
        return std::nullopt;
    }
    ConditionRecord r;
    CopyText(in, kConditionSize, r.Condition);
    CopyText(in + ConditionRecord::kSortExpressionOffset, kSortSize, r.SortExpression);
    CopyText(in + ConditionRecord::kDirectionOffset, kDirectionSize, r.Direction);
    CopyText(in + L::kStemOffset, L::kStemSize, r.ResultName);
    r.UnitsKept = le::GetInt32(in + L::kUnitsKeptOffset);
    CopyText(in + L::kCommentOffset, L::kCommentSize, r.Comment);
    return r;
}

std::string ResultSettingsName(std::string_view resultName) {
    std::string stem(resultName.substr(0, resultName.find('.')));
    return stem + std::string(kResultSettingsExtension);
}

bool WriteResultSettingsWork(files::ReplaceFile& replace, const ConditionRecord& settings) {
    std::uint8_t image[ConditionRecord::kSize];
    EncodeResultSettings(settings, image);
    r_open file(replace.WorkPath(), kModeCreate, "V1.0", kTypePlain, ConditionRecord::kSize, "");
    // A failed Close counts as a failed write, so a caller commits only a file that closed
    // properly.
    return file.IsOpen() && file.WriteRecord(1, image) != 0 && file.Close() == 0;
}

bool WriteResultSettings(std::string_view dataFolder, std::string_view resultName, const ConditionRecord& settings) {
    files::ReplaceFile replace(std::string(dataFolder) + ResultSettingsName(resultName));
    return WriteResultSettingsWork(replace, settings) && replace.Commit();
}

std::optional<ConditionRecord> ReadResultSettings(std::string_view dataFolder, std::string_view resultName) {
    r_open file(ResultSettingsName(resultName), dataFolder, kAccessRead);
    // The length is compared before reading because the buffer below holds exactly one record of
    // kSize bytes.
    if (!file.IsOpen() || file.RecordLength() != ConditionRecord::kSize || file.RecordCount() < 1) {
        return std::nullopt;
    }
    std::uint8_t image[ConditionRecord::kSize];
    if (file.ReadRecord(1, image) == 0) {
        return std::nullopt;
    }
    return DecodeResultSettings(image);
}

}  // namespace qv
