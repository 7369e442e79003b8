#pragma once
// One mail as the bytes an SMTP client sends after DATA: the headers (the subject as GB2312
// encoded words), a multipart/mixed body with a GB2312 text part and each attachment in base64
// under its name. Attachments are read from disk as the bytes are asked for, so a mail of a
// 200 MB database never sits in memory.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock/Clock.h"

namespace qv::comm {

struct MailAttachment {
    std::string gbName;   // the name the recipient sees
    std::string winPath;  // where the file is
};

struct MailContent {
    std::string from;  // one address each, checked by the caller
    std::string to;
    std::string gbSubject;
    std::string gbBody;  // lines ending in CR LF
    std::vector<MailAttachment> attachments;
    DateTime date;
};

// RFC 2047 encoded words of GB2312 text, each at most 75 characters and cut on character
// boundaries, joined by a folding line break; plain printable ASCII stays as it is.
std::string EncodeHeaderText(std::string_view gb);
std::string Base64(std::string_view bytes);

class MailStream {
public:
    // The attachments are opened when the stream is made: an unreadable one is named by
    // OpenError() and the stream gives nothing.
    explicit MailStream(const MailContent& content);
    ~MailStream();
    MailStream(const MailStream&) = delete;
    MailStream& operator=(const MailStream&) = delete;

    const std::string& OpenError() const { return openError_; }
    // Bytes of the whole message, known before it is read.
    std::uint64_t TotalSize() const { return total_; }
    // Fills at most `room` bytes; 0 at the end. A read failure ends the stream early with Error().
    std::size_t Read(char* buffer, std::size_t room);
    const std::string& Error() const { return error_; }

private:
    struct Segment {
        std::string text;  // literal bytes, or
        int fd = -1;       // a file sent in base64 lines, read through the file layer
        bool file = false;
        std::uint64_t fileSize = 0;
        std::string name;
    };
    bool Refill();
    void CloseFiles();

    std::vector<Segment> segments_;
    std::size_t current_ = 0;
    std::string pending_;
    std::size_t pendingPos_ = 0;
    std::uint64_t fileLeft_ = 0;
    std::uint64_t fileOffset_ = 0;
    bool fileStarted_ = false;
    std::uint64_t total_ = 0;
    std::string openError_;
    std::string error_;
};

}  // namespace qv::comm
