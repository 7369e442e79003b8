#pragma once
// A file a form shows and writes back at its save (an editor's values, a unit's record, a
// slice), as it stood when shown. The form holds nothing while the person types, so another
// program's run goes on meanwhile; its save holds the file from its check to its commit and finds
// whether another program changed or removed it since the show, and then writes nothing and says
// so, naming the file, the typed figures left on screen: no save of another program is lost under
// it. The bytes decide: a file put in place again with the same bytes loses nothing under the save.
//
//   shown_.Note(path)            before the show reads the file (false: said, nothing shown)
//   shown_.HoldUnchanged()       at the save, before anything is written (false: said, not saved)
//   write, handing shown_.Hold() to the commit (it carries the hold over to the file saved)
//   shown_.Saved() or shown_.Release()

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/helpers/ShownContent.h"
#include "core/helpers/ShownPart.h"
#include "platform/files/CommitClaim.h"

namespace qv {

class ShownFile {
public:
    ShownFile() = default;
    ~ShownFile() { Release(); }
    ShownFile(const ShownFile&) = delete;
    ShownFile& operator=(const ShownFile&) = delete;
    ShownFile(ShownFile&& other) noexcept { *this = std::move(other); }
    ShownFile& operator=(ShownFile&& other) noexcept;

    // Notes what stands at `target` (a Windows path) now, before the form reads it to show: its
    // bytes, or that there is none. False when it did not read: said, naming the file (unless
    // `say` is false: the caller says it its own way), and nothing noted.
    [[nodiscard]] bool Note(const std::string& target, bool say = true);
    const std::string& Target() const { return target_; }
    // For a form that shows only part of the file (one unit's record, a slice): after Note, the
    // part as the show read it (ShownPart::Note), and after each save the part as written. A
    // save then refuses only where the part itself changed or went since, said with what to do:
    // another program's change elsewhere in the file goes under this save's hold, and the save
    // writes its part into the file as it stands.
    void ShowsPart(ShownPart part) { part_ = std::move(part); }
    ShownPart& Part() { return part_; }

    // Before a save: holds the file (no other program writes it until the save's commit ends;
    // one noted as none is claimed, so that no other program makes it meanwhile) and finds it as
    // noted. False, with nothing held, when another program changed it
    // ("(<path>)显示后已被其它程序改变,没有存盘"), removed it ("(<path>)显示后已被其它程序删除,没有存盘")
    // or holds it ("<path>正被其它程序使用,没有写入!"), or it did not read: each said.
    [[nodiscard]] bool HoldUnchanged();
    // The hold HoldUnchanged took, for the save's commit (-1 when there was no file to hold).
    int Hold() const { return fd_; }
    // After the save went in: notes the file as saved, read through the hold its commit carried
    // over (one of a file the save made is taken now), and lets the hold go. Should that read
    // fail, the hold is kept until the next save instead (nothing said: the save went in).
    void Saved();
    // After a save that did not go in: lets the hold go; what was noted stays.
    void Release();
    // After a save as `target`, a file the person chose: noted as Saved notes it, under a hold
    // taken now.
    void SavedAs(const std::string& target);

    // The words of a save refused: "(<path>)显示后已被其它程序改变,没有存盘", or "...删除..." for a
    // file removed (GB2312).
    static std::string ChangedText(std::string_view target, bool removed) {
        return ShownContent::ChangedText(target, removed);
    }

private:
    // None: nothing noted (nothing to check); Noted: content_ stands for it; Kept: held since this
    // one's save, its bytes not noted; Stale: taken by another program right after this one's
    // save, before it was noted; Unread: it did not look up after this one's save.
    enum class State { None, Noted, Kept, Stale, Unread };
    std::string target_;
    State state_ = State::None;
    ShownContent content_;
    ShownPart part_;  // unset: the form shows the whole file
    int fd_ = -1;
    // A save's claim of the file where none was noted, from its check until its file is held.
    std::unique_ptr<files::CommitClaim> claim_;
};

}  // namespace qv
