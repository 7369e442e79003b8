/*
 * Turns a numeric error state into its text and asks about it in a Yes/No box. ReportFormulaError
 * reads the global FormulaErrorState twice, for the text and for whether the line number is
 * dropped, so the state must be set before the call. AskAboutFailedFormula works from its
 * arguments alone and never touches that global.
 */
#include "core/messages/FormulaError.h"

#include <array>
#include <string_view>

#include "core/messages/CodedMessage.h"
#include "core/messages/MessageBoxText.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/messagebox/MessageBox.h"

namespace qv {

int FormulaErrorState = 0;

namespace {

// Indexed by error state.
constexpr std::array<std::string_view, 42> kErrorTexts = {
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
    "元素中含有年度或集标识符",
    "年度错",
    "代码含义说明错",
    "代码字段超界",
    "",
    "公式含有不可识别的字符",
    "(*)号替换错",
    "集标识符或年度错",
    "提取公式中没有说明参加测算的集、年、月、季",
    "当前任务没有入集,不能跨任务测算",
    "当前任务没有入集,不能做跨年度简表",
    "所有元素中没有年度说明",
    "允许参加测算的任务仅有一个,不能跨任务测算",
    "跨月份测算月份说明错",
    "跨季度测算季度说明错",
    "年度任务不能含有月份或季度说明",
    "非同户测算,不同年度不能在一行说明",
    "非同户测算,不同月份不能在一行说明",
    "非同户测算,不同季度不能在一行说明",
    "非跨月份测算,元素中不能含有月份说明",
    "非跨季度测算,元素中不能含有季度说明",
    "同户同时提取,口径不允许$$说明",
    "同户不同时提取,口径不允许出现不同集、年、季、月的元素",
    "同户同时提取,不允许有连续的$$说明",
    "有连续的$$说明,不允许同户同时提取",
    "简表不允许出现$$说明",
    "单任务测算,不允许出现多个年度或多个集",
    "请先设置提取公式",
    "提取公式中没有使用该集或年度",
};

}  // namespace

std::string FormulaErrorText(int state) {
    // The table has 42 entries, so 0 to 41 pass; -1 or 42 gives an empty string instead of an
    // index outside the array.
    if (state < 0 || state >= static_cast<int>(kErrorTexts.size())) {
        return {};
    }
    return Gb(kErrorTexts[static_cast<std::size_t>(state)]);
}

bool IsWholeSetError(int state) { return (state >= 21 && state <= 25) || state == 39 || state == 40; }

int AskAboutFailedFormula(const std::string& text, int line, bool wholeSet, const char* lineWord) {
    // The mark comes on top of the padded 50 bytes and is not counted in them. The temporary
    // string from Gb lives until the whole expression ends, so its c_str() stays valid during the
    // call.
    const std::string lineMark = wholeSet ? std::string() : FormatText("(%d)%s:", line, Gb(lineWord).c_str());
    const int result = ui::MessageBox(lineMark + PadMessage(text), MessageTitle(), ui::MessageButtons::YesNo, ui::MessageIcon::Question);
    // Whatever is not Yes, Esc included, counts as No.
    return result == ui::mrYes ? kAnswerYes : kAnswerNo;
}

int ReportFormulaError(int line) {
    return AskAboutFailedFormula(FormulaErrorText(FormulaErrorState), line, IsWholeSetError(FormulaErrorState), "行");
}

}  // namespace qv
