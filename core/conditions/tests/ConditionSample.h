#pragma once
// A condition set with a Chinese condition, a sort direction, units kept and a comment that fills
// its field, and the image it is stored as, for the tests of its file and of the prompt over it.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "core/conditions/ConditionRecord.h"
#include "platform/text/Gb2312.h"

namespace qv::test {

inline ConditionRecord SampleCondition() {
    ConditionRecord r;
    const std::string condition = Gb("A1>100 且 B2<5");
    std::copy(condition.begin(), condition.end(), r.Condition.begin());
    r.Direction[0] = 'J';
    r.UnitsKept = 20;
    r.Comment.fill('x');  // bytes after any terminator are kept too
    return r;
}

inline std::array<std::uint8_t, ConditionRecord::kSize> ConditionImage(const ConditionRecord& r) {
    std::array<std::uint8_t, ConditionRecord::kSize> image{};
    r.Encode(image.data());
    return image;
}

}  // namespace qv::test
