#include "aggregation/core/messages/AggFormulaError.h"

#include <array>
#include <string_view>

#include "core/messages/FormulaError.h"
#include "platform/text/Gb2312.h"

namespace qv {

int AggFormulaErrorCode = 0;

namespace {

constexpr int kFirstWholeError = 21;
constexpr int kLastError = 28;

// Indexed by error code.
constexpr std::array<std::string_view, kLastError + 1> kErrorTexts = {
    "",
    "括号不匹配",
    "语法检查有错",
    "连加符两端表符号不一致",
    "连加符两端找不到相同下标",
    "下标错",
    "引号不匹配",
    "找不到等号",
    "等号左端错",
    "单元交换两端元素不匹配",
    "元素错",
    "表符号错",
    "条件语句错",
    "元素中含有年度或任务标识符",
    "元素中年度错",
    "代码含义说明错",
    "代码字段超界",
    "提取因子错",
    "",
    "(*)号替换错",
    "跨任务年度或任务标识符错",
    "没有选择跨任务测算任务",
    "当前任务没有入集,不能跨任务测算",
    "当前任务没有入集,不能做跨年度简表",
    "所有元素中没有年度说明",
    "允许参加测算的任务仅有一个,不能跨任务测算",
    "跨月份测算月份说明错",
    "跨季度测算季度说明错",
    "年度任务不能含有月份或季度说明",
};

}  // namespace

std::string AggFormulaErrorText(int code) {
    if (code < 0 || code > kLastError) return {};
    return Gb(kErrorTexts[static_cast<std::size_t>(code)]);
}

bool IsWholeFormulaError(int code) { return code >= kFirstWholeError && code <= kLastError; }

int ReportAggFormulaError(int line) {
    return AskAboutFailedFormula(AggFormulaErrorText(AggFormulaErrorCode), line, IsWholeFormulaError(AggFormulaErrorCode),
                                 "行错");
}

}  // namespace qv
