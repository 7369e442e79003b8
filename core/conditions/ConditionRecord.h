#pragma once
// The condition set of a retrieval or statistics run, kept by the retrieval, query, estimation
// and statistics forms and stored whole, as record 1 of a named condition file <name>.TJK, by
// LoadOrSaveConditionFile. The image is 1656 bytes; text fields are GB2312, zero-terminated,
// and every byte of them (after the zero too) is kept, so an image read and written again is the
// same byte for byte.
//
//   offset  width  field
//        0   1024  condition: source text of a condition; empty = every unit
//     1024    512  sort expression: source text of a value expression
//     1536      2  sort direction: "S" ascending, "J" descending
//     1538     14  result name (as typed, up to 8 characters; with the database extension while
//                  a result is produced)
//     1552      4  units kept: signed 32-bit little-endian; 0 or less = all
//     1556    100  comment

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/text/RecordBytes.h"

namespace qv {

struct ConditionRecord {
    static constexpr std::size_t kSize = 1656;
    static constexpr std::size_t kConditionOffset = 0;
    static constexpr std::size_t kSortExpressionOffset = 1024;
    static constexpr std::size_t kDirectionOffset = 1536;
    static constexpr std::size_t kResultNameOffset = 1538;
    static constexpr std::size_t kUnitsKeptOffset = 1552;
    static constexpr std::size_t kCommentOffset = 1556;

    std::array<char, kSortExpressionOffset - kConditionOffset> Condition{};
    std::array<char, kDirectionOffset - kSortExpressionOffset> SortExpression{};
    std::array<char, kResultNameOffset - kDirectionOffset> Direction{};
    std::array<char, kUnitsKeptOffset - kResultNameOffset> ResultName{};
    std::int32_t UnitsKept = 0;
    std::array<char, kSize - kCommentOffset> Comment{};

    // Writes the kSize-byte image.
    void Encode(std::uint8_t* out) const {
        std::memcpy(out + kConditionOffset, Condition.data(), Condition.size());
        std::memcpy(out + kSortExpressionOffset, SortExpression.data(), SortExpression.size());
        std::memcpy(out + kDirectionOffset, Direction.data(), Direction.size());
        std::memcpy(out + kResultNameOffset, ResultName.data(), ResultName.size());
        le::PutInt32(out + kUnitsKeptOffset, UnitsKept);
        std::memcpy(out + kCommentOffset, Comment.data(), Comment.size());
    }

    // Reads a kSize-byte image.
    static ConditionRecord Decode(const std::uint8_t* in) {
        ConditionRecord r;
        std::memcpy(r.Condition.data(), in + kConditionOffset, r.Condition.size());
        std::memcpy(r.SortExpression.data(), in + kSortExpressionOffset, r.SortExpression.size());
        std::memcpy(r.Direction.data(), in + kDirectionOffset, r.Direction.size());
        std::memcpy(r.ResultName.data(), in + kResultNameOffset, r.ResultName.size());
        r.UnitsKept = le::GetInt32(in + kUnitsKeptOffset);
        std::memcpy(r.Comment.data(), in + kCommentOffset, r.Comment.size());
        return r;
    }
};

static_assert(ConditionRecord::kCommentOffset - ConditionRecord::kUnitsKeptOffset == sizeof(std::int32_t));

}  // namespace qv
