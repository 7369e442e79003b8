/*
 * Turns a formula check's error code into text and asks a Yes/No question about it. The check
 * stores its code in the shared global first, and the report reads it both for the text and for
 * whether the line is named. Texts are looked up in the local table, then in the shared one.
 */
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

// The checks share the compiler's texts but for these codes, which mean other things here.
struct OwnText {
    int code;
    std::string_view text;
};
constexpr std::array<OwnText, 6> kOwnTexts = {{
    {13, "元素中含有年度或任务标识符"},
    {14, "元素中年度错"},
    {17, "提取因子错"},
    {18, ""},
    {20, "跨任务年度或任务标识符错"},
    {21, "没有选择跨任务测算任务"},
}};

}  // namespace

std::string AggFormulaErrorText(int code) {
    if (code < 0 || code > kLastError) return {};
    // Code 18 ends here with its empty text, so the shared table is not asked for it.
    for (const OwnText& own : kOwnTexts) {
        if (own.code == code) return Gb(own.text);
    }
    return FormulaErrorText(code);
}

bool IsWholeFormulaError(int code) { return code >= kFirstWholeError && code <= kLastError; }

int ReportAggFormulaError(int line) {
    return AskAboutFailedFormula(AggFormulaErrorText(AggFormulaErrorCode), line, IsWholeFormulaError(AggFormulaErrorCode),
                                 "行错");
}

}  // namespace qv
