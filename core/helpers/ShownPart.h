#pragma once
// The part of a file a form shows and writes back (one unit's record, the cells of a slice, the
// rows of a list), as the show read it. Other programs write other parts of the same file while
// the person types: a save that found the file changed since the show reads the part again under
// its hold, and goes on, writing its part into the file as it stands then, when the part is as
// shown; only a change of the part itself refuses it, said with what to do.

#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "core/helpers/ShownContent.h"

namespace qv {

class ShownPart {
public:
    // The part read from the file as it stands: its bytes; Gone when the file holds it no more
    // (its record went, or the file no longer has the shape that placed it); Damaged when the
    // file no longer reads as its kind; Unread when a read failed.
    struct Now {
        enum class Is { Read, Gone, Damaged, Unread };
        Is is = Is::Unread;
        std::string bytes;
    };
    using Reader = std::function<Now()>;

    ShownPart() = default;
    // `advice` (UTF-8): what the person does after a refusal, said after its words.
    ShownPart(Reader reader, std::string_view advice) : reader_(std::move(reader)), advice_(advice) {}

    bool Set() const { return static_cast<bool>(reader_); }
    // What the show read of the part, or what a save wrote of it.
    void Note(std::string bytes) { bytes_ = std::move(bytes); }

    // The part now against what was noted.
    enum class Compared { Same, Changed, Gone, Damaged, Unread };
    Compared CompareNow() const;

    // The words of a save refused over `compared` (not Same): ShownContent's, with what to do
    // after a change or a removal of the part (`removed`: the whole file went); a damaged file is
    // said changed as a whole file is, one that did not read as such (GB2312).
    std::string RefusedText(std::string_view target, Compared compared, bool removed,
                            std::string_view notDone = "存盘") const;

    // What an editor's person does after such a refusal: reopen, and type again over what is there.
    static constexpr std::string_view kReopenAdvice = "重新打开即显示其它程序改变后的数据,请在其上再修改";

private:
    Reader reader_;
    std::string advice_;
    std::string bytes_;
};

}  // namespace qv
