// Finding and replacing in the formula editor. The find and replace dialogs only collect the
// texts; the search runs forward from the end of the selection, case-sensitive.

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include "controls/richedit/KvlRichEdit.h"
#include "core/find/TKvlFind.h"
#include "core/find/TKvlReplace.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "tables/basetableform/TFHBDY.h"

namespace orvenda {

using qv::Gb;
using qv::ui::FromQString;
using qv::ui::ToQString;

namespace {

constexpr int kFindMode = 1;
constexpr int kReplaceMode = 2;

bool TextPage(int page) { return page >= TFHBDY::kFootPage && page < TFHBDY::kPageCount; }

}  // namespace

bool TFHBDY::SearchForward(const std::string& gbText) {
    QTextCursor from = GsBox->textCursor();
    from.setPosition(from.selectionEnd());
    const QTextCursor found = GsBox->document()->find(ToQString(gbText), from, QTextDocument::FindCaseSensitively);
    if (found.isNull()) return false;
    GsBox->setFocus();
    GsBox->setTextCursor(found);
    return true;
}

void TFHBDY::Find1Click() {
    if (!TextPage(CurrentPage()) || qv::KvlFind == nullptr) return;
    const QString selected = GsBox->textCursor().selectedText();
    if (!selected.isEmpty()) qv::KvlFind->FindText = FromQString(selected);
    qv::KvlFind->Execute();
    if (qv::KvlFind->FindText.empty()) return;
    searchMode_ = kFindMode;
    FindNextInFormulaBox();
}

void TFHBDY::Replace1Click() {
    if (!TextPage(CurrentPage()) || GsBox->isReadOnly() || qv::KvlReplace == nullptr) return;
    const QString selected = GsBox->textCursor().selectedText();
    if (!selected.isEmpty()) qv::KvlReplace->FindText = FromQString(selected);
    qv::KvlReplace->Execute();
    if (!qv::KvlReplace->NextFlag && !qv::KvlReplace->ReplaceAllFlag) return;
    searchMode_ = kReplaceMode;
    if (qv::KvlReplace->ReplaceAllFlag) {
        ReplaceAllInFormulaBox();
    } else {
        FindNextInFormulaBox();
    }
}

void TFHBDY::FindAgin1Click() {
    if (TextPage(CurrentPage())) FindNextInFormulaBox();
}

void TFHBDY::FindNextInFormulaBox() {
    const qv::TKvlFindBase* dialog = searchMode_ == kReplaceMode ? static_cast<qv::TKvlFindBase*>(qv::KvlReplace)
                                                                 : static_cast<qv::TKvlFindBase*>(qv::KvlFind);
    if (dialog == nullptr || dialog->FindText.empty()) return;
    const std::string& text = dialog->FindText;
    if (!SearchForward(text)) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, Gb("已到达文件尾部,没有找到字符串'%s'!").c_str(), text.c_str());
        return;
    }
    // A page that may not be edited is only searched.
    if (searchMode_ != kReplaceMode || GsBox->isReadOnly()) return;
    const std::string& replacement = qv::KvlReplace->ReplaceText;
    if (qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNo, Gb("是否将'%s'替换为'%s'?").c_str(), text.c_str(),
                             replacement.c_str()) == qv::kAnswerYes) {
        GsBox->textCursor().insertText(ToQString(replacement));
    }
}

void TFHBDY::ReplaceAllInFormulaBox() {
    // An empty find text would match everywhere and never end.
    if (qv::KvlReplace == nullptr || qv::KvlReplace->FindText.empty() || GsBox->isReadOnly()) return;
    const QString replacement = ToQString(qv::KvlReplace->ReplaceText);
    while (SearchForward(qv::KvlReplace->FindText)) GsBox->textCursor().insertText(replacement);
}

}  // namespace orvenda
