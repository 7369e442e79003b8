#pragma once
// A file a form shows and writes back at its saves (an editor's result, a code library): held
// from before the read that shows it until the form lets it go (files::HoldForRun), so that
// another program's save meanwhile is refused, and said in use at its side, rather than lost
// under the form's. Each save goes in under the hold (files::SaveUnderHold), which then holds the
// file saved. What takes no hold may still remove or replace the file: the save finds it, says so
// ("(…)显示后已被其它程序删除,没有存盘", "…改变…") and writes nothing, the form keeping what
// was typed.

#include <functional>
#include <string>

#include "platform/files/FileInfo.h"

namespace qv {

class ShownFile {
public:
    enum class Taken {
        Held,     // held: the form reads and shows it
        Missing,  // nothing there: a save makes it only while nothing is there still
        InUse,    // another program holds it for writing: nothing held (files::RefusedAsHeld)
        Unread,   // its look-up or hold failed: it may be there
    };
    enum class Saved {
        Yes,
        Refused,  // the file is not the one shown: said, nothing written
        Failed,   // the writer failed: the caller says it (the file as it was)
    };

    ShownFile() = default;
    ~ShownFile() { LetGo(); }
    ShownFile(ShownFile&& other) noexcept { *this = std::move(other); }
    ShownFile& operator=(ShownFile&& other) noexcept;

    // Holds `path` (Windows) before the form reads it; what was held before is let go.
    Taken Take(const std::string& path);
    // Take, saying why not, naming the file: in use ("…正被其它程序使用…") or a read that failed.
    // False then; true when held or missing.
    bool TakeOrSay(const std::string& path);
    // Lets the file go (the form shows another, or closes).
    void LetGo();

    // A save of the file shown through `write`, any writer whose new file goes in place through a
    // ReplaceFile (a removal too). Refused, after saying so, when the file is no longer the one
    // shown (removed, or another put in its place; or made by another program where there was
    // none). After a save the hold is on the file saved, or on none when the save removed it.
    Saved Save(const std::function<bool()>& write);

    const std::string& Path() const { return path_; }
    bool Holds() const { return fd_ >= 0; }

private:
    // Whether the file held is the one `found` at the path.
    bool HeldAt(const files::PathLookup& found) const;
    // Whether the file at the path is still the one shown; says why not.
    bool StillShownOrSay() const;
    std::string path_;
    int fd_ = -1;
};

}  // namespace qv
