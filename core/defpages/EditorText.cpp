/*
 * Takes an editor's lines for storing and shows an error when the editor cannot give them in
 * storable form.
 */
#include "core/defpages/EditorText.h"

#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"

namespace qv {

bool ReadEditorLines(const PageLines& editor, std::vector<std::string>& lines) {
    if (editor.GetLines(lines)) {
        return true;
    }
    ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("文本中有不能存储的字符").c_str());
    return false;
}

}  // namespace qv
