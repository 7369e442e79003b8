#pragma once
// The system's text is GB2312 (read as CP936), kept as std::string of the bytes exactly as
// stored in the files. Conversion to UTF-8 happens only at the edges: widgets and host file names.

#include <stdexcept>
#include <string>
#include <string_view>

namespace qv::text {

// A text that has no form in the other encoding. Never replaced by '?' in stored data.
class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// GB2312/CP936 bytes -> UTF-8. Throws ConversionError on a byte sequence that is not CP936.
std::string ToUtf8(std::string_view gb);
// UTF-8 -> GB2312/CP936 bytes. Throws ConversionError on a character CP936 cannot hold.
std::string FromUtf8(std::string_view utf8);

// Non-throwing forms: false and `out` untouched when the text does not convert.
bool TryToUtf8(std::string_view gb, std::string& out);
bool TryFromUtf8(std::string_view utf8, std::string& out);

// First byte of a double-byte character (0x81..0xFE).
inline bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Length of the character that starts at `pos` (1 or 2; 1 for a lead byte at the very end or
// before a byte that cannot be a trail byte, 0x40..0xFE without 0x7F).
std::size_t CharLength(std::string_view gb, std::size_t pos);

// Upper-cases ASCII letters only; the bytes of a double-byte character are never changed.
std::string UpperCase(std::string_view gb);
// One byte upper-cased as UpperCase does it: only an ASCII letter changes.
inline std::uint8_t UpperAscii(std::uint8_t c) {
    return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}
std::string LowerCase(std::string_view gb);

// Removes ASCII blanks (space, tab, CR, LF) at either end; a trail byte is never taken for one.
std::string TrimLeft(std::string_view gb);
std::string TrimRight(std::string_view gb);
std::string Trim(std::string_view gb);

// The longest prefix of at most maxBytes bytes that ends on a character boundary.
std::string CutAt(std::string_view gb, std::size_t maxBytes);

// True when `pos` falls on a character boundary (0 and size() are boundaries).
bool IsCharBoundary(std::string_view gb, std::size_t pos);

}  // namespace qv::text

namespace qv {

// The one way a UTF-8 literal in the source becomes the system's text:
//   const std::string caption = Gb("请等待");
// Throws text::ConversionError when the literal has no GB2312 form (a programming error).
std::string Gb(std::string_view utf8Literal);

}  // namespace qv
