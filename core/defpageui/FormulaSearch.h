#pragma once
// Finding and replacing in a formula editor (Ctrl+F, Ctrl+R, Ctrl+L). The find and replace
// dialogs of the run only collect the texts; this searches the editor forward from the end of
// its selection, matching case, and remembers whether the last use was a find or a replace, so
// that Ctrl+L goes on the same way. A read-only editor is only searched, never changed.

#include <string>

class QString;

namespace qv {

class KvlRichEdit;

class FormulaSearch {
public:
    enum Mode : int { kFind = 1, kReplace = 2 };

    explicit FormulaSearch(KvlRichEdit& editor) : editor_(editor) {}

    // Ctrl+F: the selection becomes the find text, the find dialog runs, then FindNext.
    void Find();
    // Ctrl+R: nothing while the editor is read-only. The selection becomes the find text, the
    // replace dialog runs; 查找下一个 and 替换 go on with FindNext, 全部替换 with ReplaceAll.
    void Replace();
    // The next occurrence after the selection, selected; "已到达文件尾部,没有找到字符串'%s'!"
    // when there is none. In replace mode each occurrence is offered: "是否将'%s'替换为'%s'?".
    void FindNext();
    // Every occurrence after the selection replaced without asking. An empty find text replaces
    // nothing.
    void ReplaceAll();

    Mode CurrentMode() const { return mode_; }

private:
    // Selects the next occurrence of `gbText` after the selection; false when there is none.
    bool SearchForward(const std::string& gbText);
    void ReplaceSelection(const QString& replacement);

    KvlRichEdit& editor_;
    Mode mode_ = kFind;
};

}  // namespace qv
