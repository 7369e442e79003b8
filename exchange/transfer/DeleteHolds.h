#pragma once
// What a delete of files keeps on each of them from before its question to its commit: a hold
// (files::HoldForCommit), not a read, so a damaged file goes as any other. Another program's save
// meanwhile is refused, or, saved whole under the name, found by the commit and said in use: never
// removed with the file untold. A file another program holds, or whose hold did not read, is said
// before anything is asked.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct ShownTarget;
class WorkCopies;

class DeleteHolds {
public:
    DeleteHolds() = default;
    ~DeleteHolds();  // the holds taken here let go
    DeleteHolds(const DeleteHolds&) = delete;
    DeleteHolds& operator=(const DeleteHolds&) = delete;

    // Holds each of `names` (files of `folder`, a Windows path ending in '\'); one not there is
    // left unheld. Where `shown` names one, `shownHold` (the caller's, kept by the caller) serves
    // as its hold. False when one could not be held, said ("(A,B)不能删除" after why, a line each:
    // in use, or the read that failed).
    [[nodiscard]] bool Take(const std::vector<std::string>& names, const std::string& folder,
                            const ShownTarget* shown = nullptr, int shownHold = -1);

    // Take of every file of `folder` matching `pattern` (a table's files, listed before its
    // question: one another program makes meanwhile stays). `unlisted` tells a folder that did
    // not list (false, nothing said, nothing held).
    [[nodiscard]] bool TakeMatching(std::string_view pattern, const std::string& folder, bool& unlisted);
    // Each file held goes with `work`'s run, under its hold here (kept until this goes); one not
    // there when taken is left.
    void RemoveWith(WorkCopies& work) const;

    // The hold of each name in the order given (-1: none), for the commit and the trash entries.
    const std::vector<int>& Each() const { return each_; }
    // The hold of the file `name` (any case); -1 when none.
    int Of(std::string_view name) const;

private:
    std::vector<std::string> names_;  // upper case
    std::vector<std::string> paths_;  // as taken
    std::vector<int> each_;
    std::vector<int> own_;  // those taken here
};

}  // namespace qv
