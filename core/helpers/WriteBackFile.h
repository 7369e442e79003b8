#pragma once
// A file a form shows and writes back at its saves (an editor's result, a code library, a
// definition page's file, a settings file), in one of two ways:
//   - Held (Take): held from before the read that shows it until the form lets it go
//     (files::HoldForRun), so that another program's save meanwhile is refused, and said in use
//     at its side, rather than lost under the form's. What takes no hold may still remove or
//     replace the file: the save finds it, says so and writes nothing.
//   - Noted (Note), for a file that forms of other programs may show too while this one stands
//     open (the code structure, the in/out folders): its content is noted before the read,
//     nothing held; a save takes the hold, finds the content still what was noted, else says it
//     changed (or was removed) and writes nothing, and lets the hold go once the new file is
//     noted.
// Either way the save goes in under the hold (files::SaveUnderHold), and a save refused keeps
// what was typed: "(…)显示后已被其它程序改变,没有存盘", "(…)显示后已被其它程序删除,没有存盘".

#include <functional>
#include <string>

#include "core/helpers/ShownContent.h"
#include "platform/files/CommitClaim.h"
#include "platform/files/FileInfo.h"

namespace qv {

class WriteBackFile {
public:
    enum class Taken {
        Held,     // held (Take) or its content noted (Note): the form reads and shows it
        Missing,  // nothing there: a save makes it only while nothing is there still
        InUse,    // another program holds it for writing: nothing held (files::RefusedAsHeld)
        Unread,   // its look-up, hold or read failed: it may be there
    };
    enum class Saved {
        Yes,
        Refused,  // the file is not the one shown, or in use: said, nothing written
        Failed,   // the writer failed: the caller says it (the file as it was)
    };

    WriteBackFile() = default;
    ~WriteBackFile() { LetGo(); }
    WriteBackFile(WriteBackFile&& other) noexcept { *this = std::move(other); }
    WriteBackFile& operator=(WriteBackFile&& other) noexcept;

    // Holds `path` (Windows) before the form reads it; what was held before is let go.
    Taken Take(const std::string& path);
    // Notes the content of `path` before the form reads it, holding nothing.
    Taken Note(const std::string& path);
    // Take or Note at a form's load, saying why not, naming the file: in use, so that the form
    // does not open ("…正被其它程序使用,不能打开!"), or a read that failed. False then; true when
    // held, noted or missing.
    bool TakeOrSay(const std::string& path) { return Said(Take(path), path, false); }
    bool NoteOrSay(const std::string& path) { return Said(Note(path), path, false); }
    // TakeOrSay at a save, of a file the form did not hold until then: in use said as not
    // written ("…正被其它程序使用,没有写入!").
    bool TakeToSaveOrSay(const std::string& path) { return Said(Take(path), path, true); }
    // Lets the file go (the form shows another, or closes).
    void LetGo();

    // A save of the file shown through `write`, any writer whose new file goes in place through a
    // ReplaceFile (a removal too). Refused, after saying so, when the file is no longer the one
    // shown (removed, changed or replaced; or made by another program where there was none), or
    // another program holds it. After a save a held file is held on (none after a removal), and
    // a noted one noted anew. Before any Take or Note, `write` alone.
    Saved Save(const std::function<bool()>& write);

    const std::string& Path() const { return path_; }

private:
    static bool Said(Taken taken, const std::string& path, bool atSave);
    // Whether the file held is the one `found` at the path.
    bool HeldAt(const files::PathLookup& found) const;
    // Whether the file at the path is still the one shown (a noted one held from now on); says
    // why not. One shown as none is claimed in `claim` first: no other program makes it until
    // the save's file is held.
    bool StillShownOrSay(files::CommitClaim& claim);
    std::string path_;
    int fd_ = -1;
    bool noted_ = false;     // Note: content_ stands for the file, held only in a save
    ShownContent content_;
};

}  // namespace qv
