/*
 * Turns a message code, a box kind and optional printf arguments into one modal box and reduces
 * the answer to a question to a letter. A caller's format is expanded first, then Compose joins
 * the result with the fixed text of the code, and Show picks icon and buttons, pads the text and
 * opens the box. The caller's part is already plain text when it meets the code's text, so the
 * joined message is not used as a format here. The table of fixed texts is the only shared state,
 * built on first use and constant afterwards.
 */
#include "core/messages/CodedMessage.h"

#include <cstdarg>
#include <map>
#include <string>

#include "core/messages/MessageBoxText.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/messagebox/MessageBox.h"

namespace qv {

namespace {

// The code texts, in GB2312. Their commas and question marks are single-byte characters.
const std::map<int, std::string>& CodeTexts() {
    static const std::map<int, std::string> texts = {
        {kMsgNoMemory, Gb("内存空间不够")},
        {kMsgTableParamsIncomplete, Gb("报表参数不全")},
        {kMsgNoHorizontalHeader, Gb("没有横表头")},
        {kMsgNoVerticalHeader, Gb("没有纵表头")},
        {kMsgNoAuditFormula, Gb("没有审核公式")},
        {kMsgNoComputeFormula, Gb("没有运算公式")},
        {kMsgNoExtractionFormula, Gb("没有提取公式")},
        {kMsgNoScope, Gb("没有统计口径")},
        {kMsgCodeParamsIncomplete, Gb("代码参数不全")},
        {kMsgNoCodeStructure, Gb("没有代码结构")},
        {kMsgNoMeaningText, Gb("含义文字不存在")},
        {kMsgNotFound, Gb("不存在")},
        {kMsgDatabaseProtected, Gb("数据库已保护")},
        {kMsgDatabaseLayoutWrong, Gb("库结构不对,请删除")},
        {kMsgDatabaseEmpty, Gb("数据库没有内容")},
        {kMsgConditionWrong, Gb("条件错,请检查")},
        {kMsgSortExpressionWrong, Gb("排序表达式错,请检查")},
        {kMsgNothingSelected, Gb("没有选择")},
        {kMsgDuplicateCodes, Gb("有重码,请剔除--%s")},
        {kMsgModifiedSave, Gb("被修改,存盘吗?")},
        {kMsgConfirmDelete, Gb("确实要删除吗?")},
        {kMsgExistsOverwrite, Gb("已存在,覆盖吗?")},
        {kMsgNoCrossTaskNote, Gb("公式中没有跨任务说明,请检查")},
        {kMsgNotedSetOrYearMissing, Gb("公式中说明的集或年度不存在,请检查")},
        {kMsgFormulaTitleMismatch, Gb("公式与标题说明不符")},
    };
    return texts;
}

constexpr std::string_view kPlaceholder = "%s";

// The placeholder is found by a plain search and only the first one is replaced. The inserted text
// is not searched again, so a %s within it stays as written.
std::string Compose(int code, std::string callerText) {
    const auto it = CodeTexts().find(code);
    if (it == CodeTexts().end()) {
        return callerText;
    }
    // A copy, since replace works in place and the table is const and shared.
    std::string text = it->second;
    const std::size_t at = text.find(kPlaceholder);
    if (at == std::string::npos) {
        return callerText + text;
    }
    return text.replace(at, kPlaceholder.size(), callerText);
}

int Show(int kind, const std::string& text) {
    ui::MessageButtons buttons = ui::MessageButtons::Ok;
    ui::MessageIcon icon = ui::MessageIcon::None;
    switch (kind) {
    case kMessageError:
        icon = ui::MessageIcon::Stop;
        break;
    case kMessageInformation:
        icon = ui::MessageIcon::Information;
        break;
    case kMessageYesNo:
        icon = ui::MessageIcon::Question;
        buttons = ui::MessageButtons::YesNo;
        break;
    case kMessageYesNoCancel:
        icon = ui::MessageIcon::Question;
        buttons = ui::MessageButtons::YesNoCancel;
        break;
    default:
        break;
    }
    const int result = ui::MessageBox(PadMessage(text), MessageTitle(), buttons, icon);
    if (buttons == ui::MessageButtons::Ok) {
        return result;
    }
    if (result == ui::mrYes) {
        return kAnswerYes;
    }
    // Any result but Yes or No counts as Cancel, so a caller that tests for kAnswerYes does not
    // take a dismissed box as consent.
    return result == ui::mrNo ? kAnswerNo : kAnswerCancel;
}

}  // namespace

int ShowCodedMessage(int code, int kind) { return Show(kind, Compose(code, {})); }

int ShowCodedMessage(int code, int kind, const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const int answer = ShowCodedMessageV(code, kind, format, args);
    va_end(args);
    return answer;
}

int ShowCodedMessageV(int code, int kind, const char* format, std::va_list args) {
    return Show(kind, Compose(code, FormatTextV(format, args)));
}

void ShowPrinterCannotStart() {
    // kMsgNone has no entry in the table, so the text stands alone. The temporary string behind
    // c_str() lives until the whole call returns, which covers the time the box is open.
    ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("打印机不能启动,请检查打印机后再打印").c_str());
}

}  // namespace qv
