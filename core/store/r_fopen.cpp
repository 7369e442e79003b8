#include "core/store/r_fopen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "core/store/RecordFileFormat.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"

namespace qv {

namespace {

struct StreamRule {
    files::Access access;
    files::Disposition disposition;
};

// The access and creation rule of a standard mode text ("r", "r+", "w", "w+", "a", "a+",
// with or without "b"); false for anything else.
bool RuleOf(const char* mode, StreamRule& rule) {
    if (mode == nullptr) {
        return false;
    }
    const std::string_view text(mode);
    const std::string_view rest = text.empty() ? text : text.substr(1);
    if (text.empty() || rest.size() > 2 || rest.find_first_not_of("+b") != std::string_view::npos ||
        (rest.size() == 2 && rest[0] == rest[1])) {
        return false;
    }
    const bool update = rest.find('+') != std::string_view::npos;
    switch (text.front()) {
    case 'r':
        rule = {update ? files::Access::ReadWrite : files::Access::Read, files::Disposition::OpenExisting};
        return true;
    case 'w':
        rule = {update ? files::Access::ReadWrite : files::Access::Write, files::Disposition::CreateAlways};
        return true;
    case 'a':
        rule = {update ? files::Access::ReadWrite : files::Access::Write, files::Disposition::OpenAlways};
        return true;
    default:
        return false;
    }
}

}  // namespace

r_fopen::r_fopen(std::string_view name, std::string_view folder, const char* mode) {
    (void)Open(name, folder, mode);  // callers ask IsOpen()
}

r_fopen::~r_fopen() {
    Close();
}

std::FILE* r_fopen::Open(std::string_view name, std::string_view folder, const char* mode) {
    Close();
    StreamRule rule;
    const std::string path = files::JoinWindowsPath(folder, name);
    if (!RuleOf(mode, rule) || path.size() > static_cast<std::size_t>(kMaxPathLength)) {
        return nullptr;
    }
    const files::HostPath host = files::ToHostPath(path);
    if (!host) {
        return nullptr;
    }
    // Streams deny nothing, but a file another opener holds with "deny read" stays closed.
    const int fd = files::OpenShared(host.path, rule.access, rule.disposition, files::Share::DenyNone);
    if (fd < 0) {
        return nullptr;
    }
    // The stream gets its own descriptor; ours keeps the share markers until Close.
    const int streamFd = ::dup(fd);
    std::FILE* stream = streamFd < 0 ? nullptr : ::fdopen(streamFd, mode);
    if (stream == nullptr) {
        if (streamFd >= 0) {
            ::close(streamFd);
        }
        (void)files::CloseShared(fd);  // nothing was written through it
        return nullptr;
    }
    stream_ = stream;
    fd_ = fd;
    open_ = 1;
    binary_ = std::strchr(mode, 'b') != nullptr;
    afterCr_ = false;
    return stream_;
}

int r_fopen::ReadLine(char* buffer, int size) {
    if (!IsOpen() || buffer == nullptr || size < 2) {
        return -1;
    }
    afterCr_ = false;
    // Byte by byte rather than fgets: a NUL in a damaged file would end the text there and lose
    // the rest of the line. It reads as a blank, so the line stays whole and its length true.
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    std::size_t length = 0;
    while (length < room) {
        const int c = std::getc(stream_);
        if (c == EOF) {
            break;
        }
        buffer[length++] = c == '\0' ? ' ' : static_cast<char>(c);
        if (c == '\n') {
            break;
        }
    }
    if (length == 0) {
        return -1;
    }
    buffer[length] = '\0';
    bool lineEnd = false;
    if (length > 0 && buffer[length - 1] == '\n') {
        lineEnd = true;
        --length;
    } else if (length > 0 && buffer[length - 1] == '\r') {
        // A CR LF split by the buffer's end still ends this line.
        const int next = std::fgetc(stream_);
        if (next == '\n') {
            lineEnd = true;
        } else if (next != EOF) {
            std::ungetc(next, stream_);
        }
    }
    if (!lineEnd) {
        return static_cast<int>(length);
    }
    if (length > 0 && buffer[length - 1] == '\r') {
        --length;
    }
    buffer[length] = '\0';
    // The line end counts as one character, whether it was LF or CR LF.
    return static_cast<int>(length) + 1;
}

int r_fopen::Printf(const char* format, ...) {
    if (!IsOpen()) {
        return 0;
    }
    std::va_list args;
    va_start(args, format);
    int written = 0;
    if (binary_) {
        written = std::vfprintf(stream_, format, args);
    } else {
        std::va_list measure;
        va_copy(measure, args);
        const int length = std::vsnprintf(nullptr, 0, format, measure);
        va_end(measure);
        if (length < 0) {
            written = -1;
        } else {
            std::string text(static_cast<std::size_t>(length) + 1, '\0');
            std::vsnprintf(text.data(), text.size(), format, args);
            written = WriteText(text.data(), static_cast<std::size_t>(length)) ? length : -1;
        }
    }
    va_end(args);
    return written < 0 || std::ferror(stream_) ? 0 : 1;
}

bool r_fopen::WriteText(const char* text, std::size_t length) {
    std::string out;
    out.reserve(length + length / 16);
    for (std::size_t i = 0; i < length; ++i) {
        // A line end already given as CR LF is not doubled.
        if (text[i] == '\n' && !afterCr_) out += '\r';
        out += text[i];
        afterCr_ = text[i] == '\r';
    }
    return std::fwrite(out.data(), 1, out.size(), stream_) == out.size();
}

long r_fopen::Length() const {
    struct stat info {};
    if (!IsOpen() || ::fstat(fd_, &info) != 0) {
        return 0;
    }
    return static_cast<long>(info.st_size);
}

void r_fopen::Rewind() {
    if (IsOpen()) {
        std::rewind(stream_);
        afterCr_ = false;
    }
}

int r_fopen::Close() {
    if (stream_ == nullptr) {
        return 0;
    }
    const int closed = std::fclose(stream_);
    (void)files::CloseShared(fd_);  // the stream's own close above says whether the text was written
    stream_ = nullptr;
    fd_ = -1;
    open_ = 0;
    return closed;
}

}  // namespace qv
