#pragma once
// What stood at a file a form shows when it was noted: none, or bytes of a count and a digest,
// read through the file layer. The save of such a form holds the file and finds it as noted
// before it writes, else writes nothing and says so in the one set of words below. ShownFile and
// WriteBackFile's noted files both keep theirs in one of these.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv {

namespace files {
class CommitClaim;
}

class ShownContent {
public:
    enum class Found { Missing, Present, Unread };

    // Notes what stands at `target` (a Windows path) now, holding nothing. Unread: it did not
    // read (nothing said), noted as none.
    Found Note(const std::string& target);
    // Notes what `fd` holds from its start. False when it did not read: what was noted stays.
    [[nodiscard]] bool NoteHeld(int fd);
    void NoteMissing() { present_ = false; }

    // Holds `target` (files::HoldForRun) and finds it as noted: true with the hold in `fd`, or
    // -1 when there is none and none was noted. False, nothing held, when another program
    // changed, made or removed it, holds it, or it did not read: each said, naming the file.
    // Where none was noted, `target` is claimed in `claim` before it is looked at, so that no
    // other program makes it between this look and the save's commit (its make is refused, in
    // use): the caller lets the claim go once the save's commit ended and its file is held.
    [[nodiscard]] bool HoldUnchanged(const std::string& target, int& fd, files::CommitClaim& claim) const;
    // HoldUnchanged's hold and look, saying only what refused the hold: Same with the hold in
    // `fd` (-1 when none is there and none was noted), Changed with the hold kept in `fd` (a
    // form that shows part of the file looks closer), Removed, nothing held; Refused after
    // saying that another program holds it, or that it did not read, nothing held.
    enum class Held { Same, Changed, Removed, Refused };
    [[nodiscard]] Held HoldAndCompare(const std::string& target, int& fd, files::CommitClaim& claim) const;

    // Claims `target` (a Windows path) in `claim` for a save that makes it where none was: until
    // the claim goes no other program makes it. False when the claim could not be put in place:
    // said as not written, nothing claimed.
    [[nodiscard]] static bool ClaimNew(const std::string& target, files::CommitClaim& claim);

    // What the file a run holds as `fd` (-1: there is none) is against what was noted: Changed
    // for one made where none was noted, Removed for one noted and gone, Unread when a read of it
    // failed (never taken for a change).
    enum class Compared { Same, Changed, Removed, Unread };
    [[nodiscard]] Compared CompareHeld(int fd) const;

    // The words of a save refused: "(<path>)显示后已被其它程序改变,没有存盘", or "...删除..." for a
    // file removed (GB2312); `notDone` (UTF-8) names what was not done in place of 存盘 (装入 for a
    // load, 删除 for a delete).
    static std::string ChangedText(std::string_view target, bool removed, std::string_view notDone = "存盘");
    static void SayChanged(std::string_view target, bool removed);

private:
    bool present_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t digest_ = 0;
};

}  // namespace qv
