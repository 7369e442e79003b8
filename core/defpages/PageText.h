#pragma once
// The text files of the definition pages (foot text, formula sources) read whole: a file that is
// there and does not read, or is damaged, is named and the page holds nothing of it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/helpers/WriteBackFile.h"

namespace qv {

// A page's text file that is there and did not read, else nothing (an empty path).
struct UnreadText {
    std::string Path;
    bool Damaged = false;  // cut inside its last line, not a read that failed

    bool Unread() const { return !Path.empty(); }
    void Clear() { *this = {}; }
    // Names the file: "(<path>)文件已损坏" when damaged, else "<path>读文件错!".
    void Say() const;
    // Takes `winPath` as not read (`damaged`) and says so.
    void Take(std::string_view winPath, bool damaged);
};

// The lines of `name` in `folder`, a file that is there. nullopt after `unread` took and said it:
// damaged when its last line has no line end (every line the pages write ends), else not read.
std::optional<std::vector<std::string>> ReadPageText(std::string_view name, std::string_view folder,
                                                     UnreadText& unread);

// ReadPageText of a page that writes the file back: its content noted in `shown` before the read
// (WriteBackFile::Note, nothing held), so that the page's save finds what another program saved
// meanwhile (forms of other programs may show the file too) and refuses rather than write over
// it. nullopt also when there is no file.
std::optional<std::vector<std::string>> ReadShownPageText(std::string_view name, std::string_view folder,
                                                          WriteBackFile& shown, UnreadText& unread);

}  // namespace qv
