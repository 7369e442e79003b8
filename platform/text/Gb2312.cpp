#include "platform/text/Gb2312.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace qv::text {

namespace {

constexpr const char* kSystemCharset = "CP936";
constexpr const char* kHostCharset = "UTF-8";

// One conversion direction, opened once per thread (iconv descriptors carry state).
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
    ~Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) {
            ::iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Whole-text conversion; false on any byte sequence without a form in the target, or on
    // a sequence cut off at the end. No replacement characters are ever produced.
    bool Convert(std::string_view in, std::string& out) {
        if (cd_ == reinterpret_cast<iconv_t>(-1)) {
            return false;
        }
        ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string result(in.size() * 2 + 8, '\0');
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        std::size_t written = 0;
        while (srcLeft > 0) {
            char* dst = result.data() + written;
            std::size_t dstLeft = result.size() - written;
            const std::size_t rc = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            written = result.size() - dstLeft;
            if (rc != static_cast<std::size_t>(-1)) {
                break;
            }
            if (errno != E2BIG) {
                return false;  // EILSEQ: no form in the target; EINVAL: cut-off sequence
            }
            result.resize(result.size() * 2);
        }
        result.resize(written);
        out = std::move(result);
        return true;
    }

private:
    iconv_t cd_;
};

bool IsAscii(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

// Second byte of a CP936 double-byte character.
bool IsTrailByte(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

bool IsBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

template <typename Map>
std::string MapSingleBytes(std::string_view gb, Map map) {
    std::string out(gb);
    for (std::size_t pos = 0; pos < out.size();) {
        const std::size_t len = CharLength(out, pos);
        if (len == 1) {
            out[pos] = static_cast<char>(map(static_cast<unsigned char>(out[pos])));
        }
        pos += len;
    }
    return out;
}

}  // namespace

bool TryToUtf8(std::string_view gb, std::string& out) {
    if (IsAscii(gb)) {
        out.assign(gb);
        return true;
    }
    thread_local Converter converter(kHostCharset, kSystemCharset);
    return converter.Convert(gb, out);
}

bool TryFromUtf8(std::string_view utf8, std::string& out) {
    if (IsAscii(utf8)) {
        out.assign(utf8);
        return true;
    }
    thread_local Converter converter(kSystemCharset, kHostCharset);
    return converter.Convert(utf8, out);
}

std::string ToUtf8(std::string_view gb) {
    std::string out;
    if (!TryToUtf8(gb, out)) {
        throw ConversionError("text is not valid GB2312");
    }
    return out;
}

std::string FromUtf8(std::string_view utf8) {
    std::string out;
    if (!TryFromUtf8(utf8, out)) {
        throw ConversionError("text has no GB2312 form: " + std::string(utf8));
    }
    return out;
}

// A lead byte followed by a byte that cannot be a trail byte stands alone, so damaged text
// (a character cut in half and then padded) still splits into blanks and letters correctly.
std::size_t CharLength(std::string_view gb, std::size_t pos) {
    if (pos + 1 < gb.size() && IsLeadByte(static_cast<unsigned char>(gb[pos])) &&
        IsTrailByte(static_cast<unsigned char>(gb[pos + 1]))) {
        return 2;
    }
    return 1;
}

std::string UpperCase(std::string_view gb) {
    // Most texts are upper case already: without a lower-case letter byte nothing changes,
    // whichever bytes pair up.
    if (std::none_of(gb.begin(), gb.end(), [](char c) { return c >= 'a' && c <= 'z'; })) {
        return std::string(gb);
    }
    return MapSingleBytes(gb, [](unsigned char c) { return UpperAscii(c); });
}

std::string LowerCase(std::string_view gb) {
    return MapSingleBytes(gb, [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; });
}

std::string TrimLeft(std::string_view gb) {
    std::size_t start = 0;
    while (start < gb.size() && IsBlank(static_cast<unsigned char>(gb[start]))) {
        ++start;
    }
    return std::string(gb.substr(start));
}

// Blanks lie below the trail-byte range, so a blank byte at either end is always a
// single-byte character of its own.
std::string TrimRight(std::string_view gb) {
    std::size_t end = gb.size();
    while (end > 0 && IsBlank(static_cast<unsigned char>(gb[end - 1]))) {
        --end;
    }
    return std::string(gb.substr(0, end));
}

std::string Trim(std::string_view gb) { return TrimRight(TrimLeft(gb)); }

std::string CutAt(std::string_view gb, std::size_t maxBytes) {
    if (maxBytes >= gb.size()) {
        return std::string(gb);
    }
    std::size_t end = 0;
    while (end < gb.size()) {
        const std::size_t next = end + CharLength(gb, end);
        if (next > maxBytes) {
            break;
        }
        end = next;
    }
    return std::string(gb.substr(0, end));
}

bool IsCharBoundary(std::string_view gb, std::size_t pos) {
    if (pos > gb.size()) {
        return false;
    }
    std::size_t at = 0;
    while (at < pos) {
        at += CharLength(gb, at);
    }
    return at == pos;
}

}  // namespace qv::text

namespace qv {

std::string Gb(std::string_view utf8Literal) { return text::FromUtf8(utf8Literal); }

}  // namespace qv
