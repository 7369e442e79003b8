/*
 * Keeps the saves standing on a thread as a linked stack of the objects themselves, searched
 * innermost first. They must be destroyed in reverse order, on the thread that made them.
 */
#include "platform/files/SaveUnderHold.h"

#include "platform/text/Gb2312.h"

namespace qv::files {

namespace {
thread_local const SaveUnderHold* innermost = nullptr;

// A path as saves match it: case-blind, either separator.
std::string Matched(std::string_view winPath) {
    std::string path = text::UpperCase(winPath);
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}
}  // namespace

SaveUnderHold::SaveUnderHold(std::string_view winPath, int fd)
    : path_(Matched(winPath)), fd_(fd), outer_(innermost) {
    innermost = this;
}

SaveUnderHold::~SaveUnderHold() { innermost = outer_; }

int SaveUnderHold::HoldOf(std::string_view winPath) {
    if (innermost == nullptr) return -1;
    const std::string path = Matched(winPath);
    for (const SaveUnderHold* save = innermost; save != nullptr; save = save->outer_) {
        // A negative descriptor is skipped, so an outer hold of the same path still answers.
        if (save->fd_ >= 0 && save->path_ == path) return save->fd_;
    }
    return -1;
}

}  // namespace qv::files
