#pragma once
// A header of three levels: a label, a head over a second head (two months) and a half-year,
// and a total.

#include <vector>

#include "core/headerlayout/tests/HeaderItemBuilders.h"
#include "platform/text/Gb2312.h"

namespace qv::test {

inline std::vector<HeaderColumnItem> ThreeLevelHeader() {
    return {Col('W', Gb("项目"), 1, 20),   Col('Z', Gb("本年累计"), 1), Col('Z', Gb("上半年"), 2),
            Col('F', Gb("一月"), 3, 8),    Col('F', Gb("二月"), 3, 8),  Col('F', Gb("下半年"), 2, 8),
            Col('N', Gb("合计"), 1, 8)};
}

}  // namespace qv::test
