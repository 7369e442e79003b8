/*
 * Writes and reads small notes whose last line, "END", shows that they were written whole. Writing
 * adds that line and flushes the note and then its folder; reading refuses a text without it and
 * hands back the rest. A process owner is stored either as a note of its own under a header or as
 * one "O" line among others, and each form has its own reader.
 */
#include "platform/files/CommitNotes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace qv::files {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOwnerHeader = "QV OWNER 1\n";

}  // namespace

// A write may take only part of the text, so the loop goes on from `done`. An interrupted call is
// repeated; a result of 0 counts as failure, which keeps the loop from spinning.
bool WriteAllOf(int fd, std::string_view text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A failed write or flush removes the note. A failed folder flush also returns false but leaves
// the note in place, so false doesn't mean that no file exists.
bool WriteNoteTo(int fd, const fs::path& path, const std::string& body) {
    if (!WriteAllOf(fd, body + "END\n") || ::fsync(fd) != 0) {
        ::unlink(path.c_str());
        return false;
    }
    const int folder = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool flushed = folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0) ::close(folder);
    return flushed;
}

bool WriteNote(const fs::path& path, const std::string& body, bool exclusive) {
    // With `exclusive` an existing note makes the open fail; without it, its old content is cut
    // off first.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : O_TRUNC), 0600);
    if (fd < 0) return false;
    const bool written = WriteNoteTo(fd, path, body);
    ::close(fd);
    return written;
}

std::optional<std::string> ReadNote(const fs::path& path) {
    std::string text = SmallFileText(path.c_str());
    constexpr std::string_view kEnd = "END\n";
    if (text.size() < kEnd.size() || text.compare(text.size() - kEnd.size(), kEnd.size(), kEnd) != 0) return std::nullopt;
    text.resize(text.size() - kEnd.size());
    return text;
}

// "T\t/a\n" gives {"T", "/a"}, and an empty line gives one empty field. Text after the last line
// end is dropped.
std::vector<std::vector<std::string>> NoteLines(const std::string& body) {
    std::vector<std::vector<std::string>> lines;
    std::size_t from = 0;
    for (std::size_t end; (end = body.find('\n', from)) != std::string::npos; from = end + 1) {
        const std::string line = body.substr(from, end - from);
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
            fields.push_back(line.substr(start, tab - start));
        }
        fields.push_back(line.substr(start));
        lines.push_back(std::move(fields));
    }
    return lines;
}

std::string OwnerBody() {
    NoteThisBoot();
    return std::string(kOwnerHeader) + ProcessOwner::Self().Format() + "\n";
}

std::optional<ProcessOwner> ReadOwner(const fs::path& note) {
    const std::optional<std::string> body = ReadNote(note);
    if (!body || body->compare(0, kOwnerHeader.size(), kOwnerHeader) != 0) return std::nullopt;
    std::string line = body->substr(kOwnerHeader.size());
    if (line.empty() || line.back() != '\n') return std::nullopt;
    line.pop_back();
    return ProcessOwner::Parse(line);
}

std::string OwnerLine() {
    NoteThisBoot();
    return "O\t" + ProcessOwner::Self().Format() + "\n";
}

std::optional<ProcessOwner> OwnerOfLine(const std::vector<std::string>& fields) {
    if (fields.size() < 2 || fields[0] != "O") return std::nullopt;
    std::string owner = fields[1];
    // NoteLines split the owner at its tabs too, so they are put back: {"O", "a", "b"} is parsed
    // as "a\tb".
    for (std::size_t i = 2; i < fields.size(); ++i) owner += '\t' + fields[i];
    return ProcessOwner::Parse(owner);
}

}  // namespace qv::files
