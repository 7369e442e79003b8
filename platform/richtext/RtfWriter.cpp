#include "platform/richtext/RtfWriter.h"

#include <cstdio>
#include <string_view>
#include <vector>

#include "platform/text/Gb2312.h"

namespace qv::richtext {

namespace {

// The next code point of UTF-8 text at `pos` (advanced); U+FFFD for a broken sequence.
char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
    const auto b = static_cast<unsigned char>(s[pos++]);
    if (b < 0x80) return b;
    int more = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
    if (more < 0) return 0xFFFD;
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 further bytes. E4
    // B8 AD starts as 4, then becomes 0x138 and 0x4E2D.
    char32_t c = b & (0x3F >> more);
    for (; more > 0; --more) {
        // The byte that breaks the sequence is not consumed, so it is decoded next as the start of
        // another character.
        if (pos >= s.size() || (static_cast<unsigned char>(s[pos]) & 0xC0) != 0x80) return 0xFFFD;
        c = (c << 6) | (static_cast<unsigned char>(s[pos++]) & 0x3F);
    }
    return c;
}

void AppendHexByte(std::string& out, unsigned char b) {
    static const char kHex[] = "0123456789abcdef";
    out += "\\'";
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
}

void AppendUnicodeUnit(std::string& out, char32_t unit) {
    // \uN takes a signed 16-bit number; the '?' stands in for readers without Unicode.
    const int n = unit > 0x7FFF ? static_cast<int>(unit) - 0x10000 : static_cast<int>(unit);
    out += "\\u" + std::to_string(n) + "?";
}

// Text as RTF: GB2312 characters as \'hh bytes, others as \uN?, and `stop` (';' in the font
// table) escaped as well.
void AppendRtfText(std::string& out, std::string_view utf8, bool fontName) {
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const char32_t c = NextCodePoint(utf8, pos);
        if (c == '\\' || c == '{' || c == '}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\t') {
            out += fontName ? "" : "\\tab ";
        } else if (c == 0x2028) {
            out += fontName ? "" : "\\line ";
        } else if (c == ';' && fontName) {
            AppendHexByte(out, ';');
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7F) {
            // control characters have no place in the text
        } else {
            std::string gb;
            if (c != 0xFFFD && text::TryFromUtf8(utf8.substr(start, pos - start), gb) && !gb.empty()) {
                for (unsigned char b : gb) AppendHexByte(out, b);
            } else if (c > 0xFFFF) {
                // U+1F600 gives v = 0xF600, hence the units 0xD83D and 0xDE00, written as -10179
                // and -8704.
                const char32_t v = c - 0x10000;
                AppendUnicodeUnit(out, 0xD800 + (v >> 10));
                AppendUnicodeUnit(out, 0xDC00 + (v & 0x3FF));
            } else {
                AppendUnicodeUnit(out, c);
            }
        }
    }
}

const char* AlignmentWord(Alignment a) {
    switch (a) {
    case Alignment::Right: return "\\qr";
    case Alignment::Center: return "\\qc";
    case Alignment::Justify: return "\\qj";
    case Alignment::Left: break;
    }
    return "\\ql";
}

}  // namespace

std::string WriteRtf(const Document& document) {
    std::vector<std::string> fonts;
    auto fontNumber = [&fonts](const std::string& name) {
        // Control characters cannot be written in a name; a name of nothing else is the default.
        std::string family;
        for (char c : name) {
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) family += c;
        }
        if (family.empty()) family = kDefaultFontUtf8;
        for (std::size_t i = 0; i < fonts.size(); ++i) {
            if (fonts[i] == family) return i;
        }
        fonts.push_back(family);
        return fonts.size() - 1;
    };
    // Asking for an empty name first puts the default family at index 0, the font \deff0 refers
    // to, so the table has an entry even without runs.
    fontNumber({});
    for (const Paragraph& p : document.paragraphs) {
        for (const Run& r : p.runs) fontNumber(r.font);
    }

    std::string out = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl";
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset134 ";
        AppendRtfText(out, fonts[i], true);
        out += ";}";
    }
    out += "}\r\n\\uc1";
    for (std::size_t i = 0; i < document.paragraphs.size(); ++i) {
        const Paragraph& p = document.paragraphs[i];
        if (i > 0) out += "\\par\r\n";
        // \pard clears the previous paragraph's settings, so zero indents can be left out; \plain
        // does the same below for a run's styles.
        out += "\\pard";
        out += AlignmentWord(p.alignment);
        if (p.firstIndent != 0) out += "\\fi" + std::to_string(p.firstIndent);
        if (p.leftIndent != 0) out += "\\li" + std::to_string(p.leftIndent);
        if (p.rightIndent != 0) out += "\\ri" + std::to_string(p.rightIndent);
        for (const Run& r : p.runs) {
            out += "\\plain\\f" + std::to_string(fontNumber(r.font)) + "\\fs" + std::to_string(r.halfPoints);
            if (r.bold) out += "\\b";
            if (r.italic) out += "\\i";
            if (r.underline) out += "\\ul";
            // This space ends the last control word and is not text: a run " 6" becomes \fs24, two
            // spaces and 6.
            out += ' ';
            AppendRtfText(out, r.text, false);
        }
    }
    out += "}\r\n";
    return out;
}

}  // namespace qv::richtext
