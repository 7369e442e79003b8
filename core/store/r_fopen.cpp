#include "core/store/r_fopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string>

#include "core/store/RecordFileFormat.h"
#include "platform/files/FileIo.h"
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

bool r_fopen::Open(std::string_view name, std::string_view folder, const char* mode) {
    Close();
    readFailed_ = false;
    StreamRule rule;
    const std::string path = files::JoinWindowsPath(folder, name);
    if (!RuleOf(mode, rule) || path.size() > static_cast<std::size_t>(kMaxPathLength)) {
        return false;
    }
    const files::HostPath host = files::ToHostPath(path);
    if (!host) {
        return false;
    }
    // Deny nothing, but a file another opener holds with "deny read" stays closed.
    const int fd = files::OpenShared(host.path, rule.access, rule.disposition, files::Share::DenyNone);
    if (fd < 0) {
        return false;
    }
    if (rule.access != files::Access::Read) {
        // The writing stream gets its own descriptor; ours keeps the share markers until Close.
        // Neither goes to a program this one starts.
        const int streamFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        std::FILE* stream = streamFd < 0 ? nullptr : ::fdopen(streamFd, mode);
        if (stream == nullptr) {
            if (streamFd >= 0) {
                ::close(streamFd);
            }
            (void)files::CloseShared(fd);  // nothing was written through it
            return false;
        }
        stream_ = stream;
    }
    fd_ = fd;
    open_ = 1;
    binary_ = std::strchr(mode, 'b') != nullptr;
    afterCr_ = false;
    readFailed_ = false;
    buffer_.clear();
    taken_ = 0;
    readAt_ = 0;
    return true;
}

bool r_fopen::Fill() {
    constexpr std::size_t kChunk = 16384;
    // What was written must be in the file before it is read.
    if (stream_ != nullptr && std::fflush(stream_) != 0) {
        readFailed_ = true;
        return false;
    }
    buffer_.resize(kChunk);
    const ssize_t n = files::ReadAt(fd_, buffer_.data(), kChunk, readAt_);
    if (n < 0) {
        readFailed_ = true;
        buffer_.clear();
        taken_ = 0;
        return false;
    }
    buffer_.resize(static_cast<std::size_t>(n));
    taken_ = 0;
    readAt_ += n;
    return true;
}

int r_fopen::NextByte(bool take) {
    if (readFailed_) {
        return kReadFailed;
    }
    if (taken_ == buffer_.size() && !Fill()) {
        return kReadFailed;
    }
    if (taken_ == buffer_.size()) {
        return -1;
    }
    const auto c = static_cast<unsigned char>(buffer_[taken_]);
    if (take) {
        ++taken_;
    }
    return c;
}

void r_fopen::DropReadBuffer() {
    readAt_ -= static_cast<off_t>(buffer_.size() - taken_);
    buffer_.clear();
    taken_ = 0;
}

int r_fopen::ReadLine(char* buffer, int size) {
    if (!IsOpen() || buffer == nullptr || size < 2) {
        return -1;
    }
    afterCr_ = false;
    // Byte by byte rather than as a C string: a NUL in a damaged file would end the text there
    // and lose the rest of the line. It reads as a blank, so the line stays whole and its
    // length true.
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    std::size_t length = 0;
    while (length < room) {
        const int c = NextByte();
        if (c == kReadFailed) {
            buffer[0] = '\0';  // a line that did not read whole is no line
            return kReadFailed;
        }
        if (c < 0) {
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
    if (buffer[length - 1] == '\n') {
        lineEnd = true;
        --length;
    } else if (buffer[length - 1] == '\r') {
        // A CR LF split by the buffer's end still ends this line.
        const int next = NextByte(false);
        if (next == kReadFailed) {
            buffer[0] = '\0';
            return kReadFailed;
        }
        if (next == '\n') {
            (void)NextByte();  // the LF just looked at
            lineEnd = true;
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

long r_fopen::Read(void* buffer, std::size_t count) {
    if (!IsOpen()) {
        return -1;
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        if (readFailed_ || (taken_ == buffer_.size() && !Fill())) {
            return kReadFailed;
        }
        if (taken_ == buffer_.size()) {
            break;  // end of file
        }
        const std::size_t n = std::min(count - done, buffer_.size() - taken_);
        std::memcpy(out + done, buffer_.data() + taken_, n);
        taken_ += n;
        done += n;
    }
    return static_cast<long>(done);
}

int r_fopen::Printf(const char* format, ...) {
    if (!IsOpen() || stream_ == nullptr) {
        return 0;
    }
    DropReadBuffer();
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

bool r_fopen::Write(const void* data, std::size_t size) {
    if (!IsOpen() || stream_ == nullptr) {
        return false;
    }
    DropReadBuffer();
    return std::fwrite(data, 1, size, stream_) == size;
}

bool r_fopen::Flush() {
    return IsOpen() && stream_ != nullptr && std::fflush(stream_) == 0;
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
        if (stream_ != nullptr) {
            std::rewind(stream_);
        }
        buffer_.clear();
        taken_ = 0;
        readAt_ = 0;
        readFailed_ = false;
        afterCr_ = false;
    }
}

int r_fopen::Close() {
    if (!IsOpen()) {
        return 0;
    }
    // The stream's own close says whether the text was written; the read side loses nothing.
    const int closed = stream_ != nullptr ? std::fclose(stream_) : 0;
    (void)files::CloseShared(fd_);
    stream_ = nullptr;
    fd_ = -1;
    open_ = 0;
    buffer_.clear();
    buffer_.shrink_to_fit();
    taken_ = 0;
    readAt_ = 0;
    return closed;
}

}  // namespace qv
