/*
 * Builds a MIME mail as a list of segments and hands it out in pieces of the size the caller asks
 * for. The MailStream constructor lays out literal text and opened attachments in sending order
 * and adds up the exact total. Read copies from pending_, and Refill loads it again from the
 * current segment, encoding file data as it goes. The stream runs forward once, since text is
 * moved out and files are closed as they are used up. A caller must look at OpenError() after
 * construction and at Error() after the last Read.
 */
#include "platform/comm/MailMessage.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <sys/types.h>

#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"

namespace qv::comm {

namespace {

constexpr std::string_view kBoundary = "----=_QV_Part_0001";
// A multiple of three, so a full line needs no padding and "=" can appear only at the end of the
// data.
constexpr std::size_t kLineBytes = 57;  // one base64 line of 76 characters
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 in lines of 76 characters, each ending in CR LF.
std::string Base64Lines(std::string_view bytes) {
    std::string out;
    for (std::size_t pos = 0; pos < bytes.size(); pos += kLineBytes) out += Base64(bytes.substr(pos, kLineBytes)) + "\r\n";
    return out;
}

// Must agree with Base64Lines to the byte, because TotalSize() rests on it. For 100 bytes: one
// full line is 78 with its CR LF, the remaining 43 bytes give 60 characters plus 2, so 140 in all.
std::uint64_t Base64LinesSize(std::uint64_t bytes) {
    const std::uint64_t full = bytes / kLineBytes;
    const std::uint64_t rest = bytes % kLineBytes;
    return full * 78 + (rest != 0 ? (rest + 2) / 3 * 4 + 2 : 0);
}

// Quotes and backslashes are excluded because attachment names go inside quoted strings, "=" and
// "?" because they mark encoded words. Control bytes, CR and LF among them, also force encoding.
bool PlainAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char ch) {
        const auto c = static_cast<unsigned char>(ch);
        return c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '=' && c != '?';
    });
}

// Days since 1970-01-01 of a civil date.
long DaysFromCivil(int y, int m, int d) {
    // January and February count as months 10 and 11 of the year before, which puts the leap day
    // at the year's end. For 1970-01-01 y becomes 1969, era 4, yoe 369, doy 306 and doe 135080;
    // 584388 + 135080 - 719468 is 0.
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const long yoe = y - era * 400;
    const long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

std::string MailDate(const DateTime& t) {
    // Day 0, 1970-01-01, was a Thursday, so the table starts there. The double modulo below keeps
    // the index in 0..6 for earlier dates, whose day count is negative.
    static const char* const kDays[] = {"Thu", "Fri", "Sat", "Sun", "Mon", "Tue", "Wed"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const long days = DaysFromCivil(t.year, t.month, t.day);
    char text[64];
    // The clock gives local time without its zone: "-0000" says so.
    std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d -0000", kDays[((days % 7) + 7) % 7], t.day,
                  kMonths[std::clamp(t.month, 1, 12) - 1], t.year, t.hour, t.minute, t.second);
    return text;
}

}  // namespace

std::string Base64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        const auto c = static_cast<unsigned char>(bytes[i + 2]);
        out += kAlphabet[a >> 2];
        out += kAlphabet[((a & 3) << 4) | (b >> 4)];
        out += kAlphabet[((b & 15) << 2) | (c >> 6)];
        out += kAlphabet[c & 63];
    }
    // One or two bytes are left over: one gives two characters and "==", two give three characters
    // and a single "=".
    if (i < bytes.size()) {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const unsigned b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        out += kAlphabet[a >> 2];
        out += kAlphabet[((a & 3) << 4) | (b >> 4)];
        out += i + 1 < bytes.size() ? kAlphabet[(b & 15) << 2] : '=';
        out += '=';
    }
    return out;
}

std::string EncodeHeaderText(std::string_view gb) {
    if (PlainAscii(gb)) return std::string(gb);
    // 45 bytes give 60 base64 characters, 72 with "=?GB2312?B?" and "?=".
    constexpr std::size_t kChunk = 45;
    std::string out;
    std::size_t pos = 0;
    while (pos < gb.size()) {
        std::size_t end = pos;
        while (end < gb.size()) {
            // A character that would pass the limit moves whole to the next word. With two-byte
            // characters a word therefore holds 44 bytes, not 45.
            const std::size_t next = end + text::CharLength(gb, end);
            if (next - pos > kChunk) break;
            end = next;
        }
        // Mail readers drop the line break and blank between two encoded words, so the text joins
        // up again without a gap.
        if (!out.empty()) out += "\r\n ";
        out += "=?GB2312?B?" + Base64(gb.substr(pos, end - pos)) + "?=";
        pos = end;
    }
    return out;
}

// The segments are the headers with the body, then a part header and a file for each attachment,
// then the closing boundary. One attachment that cannot be opened undoes them all, so no partial
// mail is offered.
MailStream::MailStream(const MailContent& mail) {
    std::string head;
    head += "Date: " + MailDate(mail.date) + "\r\n";
    head += "From: <" + mail.from + ">\r\n";
    head += "To: <" + mail.to + ">\r\n";
    head += "Subject: " + EncodeHeaderText(mail.gbSubject) + "\r\n";
    head += "MIME-Version: 1.0\r\n";
    head += "Content-Type: multipart/mixed;\r\n\tboundary=\"" + std::string(kBoundary) + "\"\r\n\r\n";
    head += "This is a multi-part message in MIME format.\r\n\r\n";
    head += "--" + std::string(kBoundary) + "\r\n";
    head += "Content-Type: text/plain; charset=\"GB2312\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    head += Base64Lines(mail.gbBody);
    segments_.push_back(Segment{head, -1, false, 0, {}});

    for (const MailAttachment& a : mail.attachments) {
        const files::HostPath host = files::ToHostPath(a.winPath);
        int fd = -1;
        std::uint64_t size = 0;
        const files::PathLookup found = host ? files::LookUpHostPath(host.path) : files::PathLookup{};
        if (found.IsFile()) {
            // This size is used twice, for the total and as the number of bytes Refill must read,
            // so both describe the same length.
            size = found.info.size;
            fd = files::OpenShared(host.path, files::Access::Read, files::Disposition::OpenExisting, files::Share::DenyWrite);
        }
        if (!found.IsFile() || fd < 0) {
            if (fd >= 0) (void)files::CloseShared(fd);  // read only: a failed close loses nothing
            openError_ = a.gbName;
            CloseFiles();
            segments_.clear();
            total_ = 0;
            return;
        }
        const std::string name = EncodeHeaderText(a.gbName);
        std::string part = "--" + std::string(kBoundary) + "\r\n";
        part += "Content-Type: application/octet-stream;\r\n\tname=\"" + name + "\"\r\n";
        part += "Content-Transfer-Encoding: base64\r\n";
        part += "Content-Disposition: attachment;\r\n\tfilename=\"" + name + "\"\r\n\r\n";
        segments_.push_back(Segment{part, -1, false, 0, {}});
        segments_.push_back(Segment{{}, fd, true, size, a.gbName});
    }
    segments_.push_back(Segment{"--" + std::string(kBoundary) + "--\r\n", -1, false, 0, {}});
    for (const Segment& s : segments_) total_ += s.file ? Base64LinesSize(s.fileSize) : s.text.size();
}

MailStream::~MailStream() { CloseFiles(); }

// Setting fd to -1 makes a repeated call harmless and skips files that Refill has already closed.
void MailStream::CloseFiles() {
    for (Segment& s : segments_) {
        if (s.fd >= 0) (void)files::CloseShared(s.fd);  // attachments are only read
        s.fd = -1;
    }
}

// Returns true with bytes in pending_, or false at the end or after a failure. An empty file adds
// nothing: its fileLeft_ starts at 0, so it is closed and the loop goes on to the next segment.
bool MailStream::Refill() {
    pending_.clear();
    pendingPos_ = 0;
    while (current_ < segments_.size()) {
        Segment& s = segments_[current_];
        if (!s.file) {
            pending_ = std::move(s.text);
            ++current_;
            return !pending_.empty() || Refill();
        }
        if (!fileStarted_) {
            fileStarted_ = true;
            fileLeft_ = s.fileSize;
            fileOffset_ = 0;
        }
        if (fileLeft_ == 0) {
            (void)files::CloseShared(s.fd);  // read whole: a failed close loses nothing
            s.fd = -1;
            fileStarted_ = false;
            ++current_;
            continue;
        }
        // A chunk is at most 57 * 256 = 14592 bytes, a whole number of base64 lines. Only a file's
        // last chunk can end in a short line, as Base64LinesSize assumes.
        std::string chunk(static_cast<std::size_t>(std::min<std::uint64_t>(fileLeft_, kLineBytes * 256)), '\0');
        const ssize_t got = files::ReadAt(s.fd, chunk.data(), chunk.size(), static_cast<off_t>(fileOffset_));
        if (got < 0 || static_cast<std::size_t>(got) != chunk.size()) {
            // The read failed, or the file got shorter than it was when the mail was made: the
            // mail is not sent.
            error_ = s.name;
            // Skipping past the last segment makes later reads give 0 as well; the open files are
            // left to the destructor.
            current_ = segments_.size();
            return false;
        }
        fileLeft_ -= chunk.size();
        fileOffset_ += chunk.size();
        pending_ = Base64Lines(chunk);
        return true;
    }
    return false;
}

// Bytes copied before a failure are still returned, so a short count or 0 does not tell a complete
// mail from a broken one; Error() does.
std::size_t MailStream::Read(char* buffer, std::size_t room) {
    std::size_t done = 0;
    while (done < room) {
        if (pendingPos_ >= pending_.size() && !Refill()) break;
        const std::size_t n = std::min(room - done, pending_.size() - pendingPos_);
        std::copy_n(pending_.data() + pendingPos_, n, buffer + done);
        pendingPos_ += n;
        done += n;
    }
    return done;
}

}  // namespace qv::comm
