#pragma once
// The one way the program speaks to the user: a fixed text named by a message code, a caller's
// printf format with its arguments, shown in a modal box titled "提示信息". Blocks until the
// user answers; window thread only.

#include <cstdarg>

namespace qv {

// The box a message is shown in; any other value gives a plain box with an OK button.
enum MessageKind : int {
    kMessageError = 1,        // stop icon, OK
    kMessageInformation = 2,  // information icon, OK
    kMessageYesNo = 3,        // question icon, Yes and No
    kMessageYesNoCancel = 4,  // question icon, Yes, No and Cancel
};

// The fixed texts that many places share. 0, and any code not listed, adds no text.
enum MessageCode : int {
    kMsgNone = 0,
    kMsgNoMemory = 1,                 // 内存空间不够
    kMsgTableParamsIncomplete = 2,    // 报表参数不全
    kMsgNoHorizontalHeader = 3,       // 没有横表头
    kMsgNoVerticalHeader = 4,         // 没有纵表头
    kMsgNoAuditFormula = 5,           // 没有审核公式
    kMsgNoComputeFormula = 6,         // 没有运算公式
    kMsgNoExtractionFormula = 7,      // 没有提取公式
    kMsgNoScope = 8,                  // 没有统计口径
    kMsgCodeParamsIncomplete = 11,    // 代码参数不全
    kMsgNoCodeStructure = 12,         // 没有代码结构
    kMsgNoMeaningText = 13,           // 含义文字不存在
    kMsgNotFound = 21,                // 不存在
    kMsgDatabaseProtected = 22,       // 数据库已保护
    kMsgDatabaseLayoutWrong = 23,     // 库结构不对,请删除
    kMsgDatabaseEmpty = 24,           // 数据库没有内容
    kMsgConditionWrong = 31,          // 条件错,请检查
    kMsgSortExpressionWrong = 32,     // 排序表达式错,请检查
    kMsgNothingSelected = 41,         // 没有选择
    kMsgDuplicateCodes = 42,          // 有重码,请剔除--%s
    kMsgModifiedSave = 101,           // 被修改,存盘吗?
    kMsgConfirmDelete = 102,          // 确实要删除吗?
    kMsgExistsOverwrite = 103,        // 已存在,覆盖吗?
    kMsgNoCrossTaskNote = 192,        // 公式中没有跨任务说明,请检查
    kMsgNotedSetOrYearMissing = 193,  // 公式中说明的集或年度不存在,请检查
    kMsgFormulaTitleMismatch = 194,   // 公式与标题说明不符
};

// Answers: 'Y', 'N' or 'C' from a question box (a Yes/No/Cancel box closed with Esc or the
// close box gives 'C'); an OK box returns its modal result unchanged (1 for OK).
inline constexpr int kAnswerYes = 'Y';
inline constexpr int kAnswerNo = 'N';
inline constexpr int kAnswerCancel = 'C';

// The code's text alone ("不存在" for code 21).
int ShowCodedMessage(int code, int kind);

// The caller's format, expanded with its arguments, followed by the code's text (format
// "%s" with "数据库" and code 21 reads "数据库不存在"). A code whose text has a placeholder
// (code 42) takes the expanded text there instead ("有重码,请剔除--" followed by it). Person- or
// file-supplied text is always an argument, never the format. The text is padded with blanks
// to at least 50 bytes so that short messages do not make a narrow box.
int ShowCodedMessage(int code, int kind, const char* format, ...) __attribute__((format(printf, 3, 4)));

// The same with the arguments in a list, for functions that pass on their own arguments.
int ShowCodedMessageV(int code, int kind, const char* format, std::va_list args);

// What every print command says when its printer cannot start (an error box).
void ShowPrinterCannotStart();

}  // namespace qv
