/*
 * Searches a rich edit forward and replaces in it, driven by the texts the shared find and replace
 * dialogs hold. Find and Replace run their dialog, set the mode and hand over to FindNext or
 * ReplaceAll; both of these step through SearchForward, which selects a match that
 * ReplaceSelection then overwrites. The editor's selection is thus the only record of how far the
 * search has come.
 */
#include "core/defpageui/FormulaSearch.h"

#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>

#include "controls/richedit/KvlRichEdit.h"
#include "core/find/TKvlFind.h"
#include "core/find/TKvlReplace.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"

namespace qv {

using ui::ToQString;

namespace {

// The selection as the dialog's find text; a selection GB2312 cannot hold is not offered.
void OfferSelection(const KvlRichEdit& editor, TKvlFindBase& dialog) {
    const QString selected = editor.textCursor().selectedText();
    std::string text;
    // With nothing selected, or text that does not convert, the dialog keeps the find text it had.
    if (!selected.isEmpty() && ui::TryFromQString(selected, text)) dialog.FindText = std::move(text);
}

}  // namespace

bool FormulaSearch::SearchForward(const std::string& gbText) {
    QTextCursor from = editor_.textCursor();
    // Setting the position drops the selection and starts behind it: in "abab" with the first "ab"
    // selected, the search begins at 2 and selects 2 to 4.
    from.setPosition(from.selectionEnd());
    const QTextCursor found = editor_.document()->find(ToQString(gbText), from, QTextDocument::FindCaseSensitively);
    // The editor's own cursor is untouched on a miss, so the selection stays where it was.
    if (found.isNull()) return false;
    editor_.setFocus();
    editor_.setTextCursor(found);
    return true;
}

void FormulaSearch::ReplaceSelection(const QString& replacement) {
    // The caret goes behind the new text, so that a replacement holding the text sought is not
    // found again.
    QTextCursor cursor = editor_.textCursor();
    // Inserting replaces whatever is selected; textCursor() is a copy, so it has to be set back on
    // the editor to move the caret.
    cursor.insertText(replacement);
    editor_.setTextCursor(cursor);
}

void FormulaSearch::Find() {
    if (KvlFind == nullptr) return;
    OfferSelection(editor_, *KvlFind);
    KvlFind->Execute();
    if (KvlFind->FindText.empty()) return;
    mode_ = kFind;
    FindNext();
}

void FormulaSearch::Replace() {
    if (editor_.isReadOnly() || KvlReplace == nullptr) return;
    OfferSelection(editor_, *KvlReplace);
    KvlReplace->Execute();
    // Neither flag set means no search was asked for, and the mode stays as it was for the next
    // FindNext.
    if (!KvlReplace->NextFlag && !KvlReplace->ReplaceAllFlag) return;
    mode_ = kReplace;
    if (KvlReplace->ReplaceAllFlag) {
        ReplaceAll();
    } else {
        FindNext();
    }
}

void FormulaSearch::FindNext() {
    const TKvlFindBase* dialog = mode_ == kReplace ? static_cast<const TKvlFindBase*>(KvlReplace)
                                                   : static_cast<const TKvlFindBase*>(KvlFind);
    if (dialog == nullptr || dialog->FindText.empty()) return;
    const std::string& text = dialog->FindText;
    if (!SearchForward(text)) {
        ShowCodedMessage(kMsgNone, kMessageInformation, Gb("已到达文件尾部,没有找到字符串'%s'!").c_str(), text.c_str());
        return;
    }
    // An editor that may not be changed is only searched.
    if (mode_ != kReplace || editor_.isReadOnly()) return;
    const std::string& replacement = KvlReplace->ReplaceText;
    // Answering anything but yes leaves the occurrence selected, so the next call goes on behind
    // it.
    if (ShowCodedMessage(kMsgNone, kMessageYesNo, Gb("是否将'%s'替换为'%s'?").c_str(), text.c_str(),
                         replacement.c_str()) == kAnswerYes) {
        ReplaceSelection(ToQString(replacement));
    }
}

void FormulaSearch::ReplaceAll() {
    // An empty find text would match everywhere and never end.
    if (KvlReplace == nullptr || KvlReplace->FindText.empty() || editor_.isReadOnly()) return;
    // With "a" replaced by "aa", "aXa" searched from its start becomes "aaXaa" and the loop ends,
    // as each search begins behind the inserted text.
    editor_.setFocus();
    const QString replacement = ToQString(KvlReplace->ReplaceText);
    while (SearchForward(KvlReplace->FindText)) ReplaceSelection(replacement);
}

}  // namespace qv
