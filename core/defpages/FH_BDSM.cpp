/*
 * Loads, shows and saves the free text below a table. Load fills the lines and notes the file's
 * state in shown_, Attach puts them in an editor, and Save reads the editor back, drops blank
 * lines at the end and writes the rest in upper case. A save to the page's own file relies on that
 * note, so Load has to come first.
 */
#include "core/defpages/FH_BDSM.h"

#include "core/defpages/EditorText.h"
#include "core/defpages/PageFiles.h"
#include "core/helpers/PathHelpers.h"
#include "core/messages/PageMessages.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

void FH_BDSM::Load(int table, const TableParamRecord& record) {
    table_ = table;
    record_ = record;
    lines_.clear();
    unreadSource_.Clear();
    shown_ = ShownFile();
    const std::string name = FootTextFileName(kind_, table_);
    const std::string folder = PageFolder(kind_);
    if (name.empty()) return;
    // Noted before it is read: a change another program makes after the read is found at the save.
    if (const std::string path = files::JoinWindowsPath(folder, name); !shown_.Note(path, false)) {
        unreadSource_.Take(path, false);
        return;
    }
    if (!FileExistsIn(name, folder)) {
        return;
    }
    if (auto lines = ReadPageText(name, folder, unreadSource_)) lines_ = std::move(*lines);
}

void FH_BDSM::Attach(PageLines& editor) {
    editor_ = &editor;
    editor.SetLines(lines_);
    editor.SetCaret(0, 0);
    editor.SetTopLine(0);
}

// With no editor bound the loaded lines stand as they are, and a save writes those.
bool FH_BDSM::ReadEditor() {
    return editor_ == nullptr || ReadEditorLines(*editor_, lines_);
}

int FH_BDSM::Save(bool toTemp) {
    // The two uses report in opposite senses: a failure is 0 for the work block and 1 for the
    // page's own file.
    const int failed = toTemp ? 0 : 1;
    if (!toTemp && SourceUnread()) {
        unreadSource_.Say();
        return failed;
    }
    if (!ReadEditor()) {
        return failed;
    }
    const DefinitionPageKind target = toTemp ? DefinitionPageKind::TempBlock : kind_;
    const std::string name = toTemp ? std::string(kTempBlockName) : FootTextFileName(kind_, table_);
    const std::string folder = PageFolder(target);
    if (name.empty() || folder.empty()) {
        return failed;
    }
    const std::string path = files::JoinWindowsPath(folder, name);

    std::size_t count = lines_.size();
    for (; count > 0; --count) {
        // Blanks are removed from a copy, since the line itself may be stored with its blanks.
        // Blank lines between others stay: "a", "", "b", " " gives a count of 3.
        std::string bare = lines_[count - 1];
        if (NormaliseBlanks(bare, kBlanksRemoveAll) > 0) {
            break;
        }
    }
    PageFiles files;
    if (count == 0) {
        files.Remove(path);
    } else {
        std::vector<std::string> stored;
        stored.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
            stored.push_back(text::UpperCase(lines_[i]));
        }
        files.Text(path, stored);
    }
    if (toTemp) return files.Commit() ? 1 : failed;
    // Only over the file as it was loaded: another program's change since is said.
    if (!shown_.HoldUnchanged()) return failed;
    // The hold that shown_ took is passed on, so the file stays held from the check until it is
    // replaced.
    files.HoldTarget(path, shown_.Hold());
    if (!files.Commit()) {
        shown_.Release();
        return failed;
    }
    shown_.Saved();
    return 0;
}

}  // namespace qv
