#include "platform/richtext/RtfReader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <iconv.h>

#include "platform/text/Gb2312.h"

namespace qv::richtext {

namespace {

constexpr std::size_t kMaxRtfDepth = 256;       // deeper groups are passed over
constexpr std::size_t kMaxRtfWordLength = 32;   // letters of a control word kept
constexpr int kMaxRtfDigits = 10;               // digits of a parameter read
constexpr int kMaxRtfTwips = 31680;             // 22 inches, any indent beyond is cut
constexpr int kMaxRtfHalfPoints = 3276;
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
    if (c >= 0xD800 && c <= 0xDFFF) c = kReplacement;
    if (c > 0x10FFFF) c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The 0x80..0x9F row of Windows-1252; the rest of it is Latin-1.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

// Decodes bytes of code page `codePage` to UTF-8, one character at a time so that a bad byte
// costs only itself.
void DecodeCodePage(int codePage, std::string_view bytes, std::string& out) {
    if (codePage == 936) {
        std::string whole;
        if (text::TryToUtf8(bytes, whole)) {
            out += whole;
            return;
        }
    }
    if (codePage == 1252 || codePage == 0) {
        for (unsigned char b : bytes) {
            AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : b);
        }
        return;
    }
    iconv_t cd = reinterpret_cast<iconv_t>(-1);
    if (codePage != 936) {
        const std::string name = "CP" + std::to_string(codePage);
        cd = iconv_open("UTF-8", name.c_str());
    }
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        const std::size_t len =
            i + 1 < bytes.size() && text::IsLeadByte(b) && static_cast<unsigned char>(bytes[i + 1]) >= 0x40 &&
                    static_cast<unsigned char>(bytes[i + 1]) != 0x7F
                ? 2
                : 1;
        const std::string_view one = bytes.substr(i, len);
        bool done = false;
        if (codePage == 936) {
            std::string utf8;
            done = text::TryToUtf8(one, utf8);
            if (done) out += utf8;
        } else if (cd != reinterpret_cast<iconv_t>(-1)) {
            char buffer[16];
            char* in = const_cast<char*>(one.data());
            std::size_t inLeft = one.size();
            char* to = buffer;
            std::size_t outLeft = sizeof buffer;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            done = iconv(cd, &in, &inLeft, &to, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
            if (done) out.append(buffer, static_cast<std::size_t>(to - buffer));
        }
        if (!done) AppendUtf8(out, kReplacement);
        i += len;
    }
    if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
}

// The code page of a font's \fcharset.
int CodePageOfCharset(int charset, int ansiCodePage) {
    switch (charset) {
    case 0: return 1252;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    default: return ansiCodePage;
    }
}

enum class RtfDestination { Text, FontTable, FontName, Skip };

struct RtfGroupState {
    RtfDestination destination = RtfDestination::Text;
    int font = -1;  // -1: the default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int skipAfterUnicode = 1;  // \ucN
    Paragraph paragraph;       // its formatting only; runs stay empty
};

struct RtfFont {
    int charset = -1;
    std::string name;  // UTF-8, without the closing ';'
};

class RtfParser {
public:
    explicit RtfParser(std::string_view in) : in_(in) {}

    Document Parse() {
        states_.emplace_back();
        while (pos_ < in_.size()) {
            const char c = in_[pos_];
            if (c == '{') {
                ++pos_;
                OpenGroup();
            } else if (c == '}') {
                ++pos_;
                if (CloseGroup()) break;  // the document's own group is closed
            } else if (c == '\\') {
                ++pos_;
                ControlWord();
            } else {
                ++pos_;
                if (c == '\r' || c == '\n') continue;
                if (c == '\t') {
                    TextChar(U'\t');
                } else if (static_cast<unsigned char>(c) >= 0x20) {
                    TextByte(static_cast<unsigned char>(c));
                }
            }
        }
        FlushBytes();
        if (!current_.runs.empty() || !document_.paragraphs.empty()) {
            document_.paragraphs.push_back(std::move(current_));
        }
        for (Paragraph& p : document_.paragraphs) {
            for (Run& r : p.runs) r.font = FontName(r.font);
        }
        return std::move(document_);
    }

private:
    RtfGroupState& State() { return states_.back(); }

    void OpenGroup() {
        FlushBytes();
        if (skipDepth_ > 0 || states_.size() >= kMaxRtfDepth) {
            ++skipDepth_;
            return;
        }
        states_.push_back(states_.back());
        unicodeSkip_ = 0;
        ignorableNext_ = false;
    }

    // True when the document's outermost group was closed.
    bool CloseGroup() {
        FlushBytes();
        if (skipDepth_ > 0) {
            --skipDepth_;
            return false;
        }
        if (states_.size() == 1) return false;  // a stray brace outside every group
        const RtfDestination ended = State().destination;
        if (ended == RtfDestination::FontName || ended == RtfDestination::FontTable) {
            EndFontName();
        }
        states_.pop_back();
        unicodeSkip_ = 0;
        ignorableNext_ = false;
        return states_.size() == 1;
    }

    bool Skipping() const { return skipDepth_ > 0 || states_.back().destination == RtfDestination::Skip; }

    void ControlWord() {
        if (pos_ >= in_.size()) return;
        const char c = in_[pos_];
        if (!IsLetter(c)) {
            ++pos_;
            ControlSymbol(c);
            return;
        }
        std::string word;
        while (pos_ < in_.size() && IsLetter(in_[pos_])) {
            if (word.size() < kMaxRtfWordLength) word += in_[pos_];
            ++pos_;
        }
        bool hasParam = false;
        bool negative = false;
        std::int64_t value = 0;
        if (pos_ < in_.size() && in_[pos_] == '-' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < in_.size() && IsDigit(in_[pos_])) {
            if (digits < kMaxRtfDigits) value = value * 10 + (in_[pos_] - '0');
            ++digits;
            hasParam = true;
            ++pos_;
        }
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;
        if (negative) value = -value;
        value = std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX);
        Keyword(word, hasParam, static_cast<int>(value));
    }

    void ControlSymbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            TextByte(static_cast<unsigned char>(c), true);
            break;
        case '\'': {
            int value = 0;
            int got = 0;
            while (got < 2 && pos_ < in_.size() && IsHex(in_[pos_])) {
                value = value * 16 + HexValue(in_[pos_]);
                ++pos_;
                ++got;
            }
            if (got == 2) {
                TextByte(static_cast<unsigned char>(value), true);
            } else if (unicodeSkip_ > 0) {
                --unicodeSkip_;
            } else {
                TextChar(kReplacement);
            }
            break;
        }
        case '~':
        case '_':
            if (unicodeSkip_ > 0) {
                --unicodeSkip_;
            } else {
                TextChar(c == '~' ? char32_t{0x00A0} : U'-');
            }
            break;
        case '*':
            ignorableNext_ = true;
            break;
        case '\r':
        case '\n':
            Keyword("par", false, 0);
            break;
        default:
            // \-, \|, \: and unknown symbols count as one character after \u.
            if (unicodeSkip_ > 0) --unicodeSkip_;
            break;
        }
    }

    void Keyword(const std::string& word, bool hasParam, int value) {
        const bool ignorable = ignorableNext_;
        ignorableNext_ = false;
        if (word == "bin") {
            // Binary data of `value` bytes follows; it is never text.
            FlushBytes();
            const std::size_t n = hasParam && value > 0 ? static_cast<std::size_t>(value) : 0;
            pos_ += std::min(n, in_.size() - pos_);
            return;
        }
        if (skipDepth_ > 0) return;
        RtfGroupState& s = State();
        if (s.destination == RtfDestination::Skip) return;
        if (unicodeSkip_ > 0 && word != "u") {
            --unicodeSkip_;
            return;
        }
        if (IsSkippedDestination(word) || (ignorable && !IsKnownDestination(word))) {
            FlushBytes();
            s.destination = RtfDestination::Skip;
            return;
        }
        if (s.destination == RtfDestination::FontTable || s.destination == RtfDestination::FontName) {
            FontTableKeyword(word, hasParam, value);
            return;
        }
        const bool on = !hasParam || value != 0;
        if (word == "rtf") {
        } else if (word == "fonttbl") {
            FlushBytes();
            s.destination = RtfDestination::FontTable;
        } else if (word == "ansi") {
            ansiCodePage_ = 1252;
        } else if (word == "ansicpg") {
            if (hasParam && value > 0) ansiCodePage_ = value;
        } else if (word == "deff") {
            if (hasParam) defaultFont_ = value;
        } else if (word == "par" || word == "row" || word == "sect" || word == "page") {
            EndParagraph();
        } else if (word == "line") {
            TextChar(0x2028);
        } else if (word == "tab" || word == "cell") {
            TextChar(U'\t');
        } else if (word == "pard") {
            FlushBytes();
            s.paragraph = Paragraph{};
            ParagraphChanged();
        } else if (word == "plain") {
            FlushBytes();
            s.font = -1;
            s.halfPoints = 24;
            s.bold = s.italic = s.underline = false;
        } else if (word == "b") {
            FlushBytes();
            s.bold = on;
        } else if (word == "i") {
            FlushBytes();
            s.italic = on;
        } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" ||
                   word == "ulth" || word == "ulwave") {
            FlushBytes();
            s.underline = on;
        } else if (word == "ulnone") {
            FlushBytes();
            s.underline = false;
        } else if (word == "f") {
            FlushBytes();
            if (hasParam) s.font = value;
        } else if (word == "fs") {
            FlushBytes();
            if (hasParam) s.halfPoints = value > 0 ? std::min(value, kMaxRtfHalfPoints) : 24;
        } else if (word == "ql" || word == "qr" || word == "qc" || word == "qj") {
            s.paragraph.alignment = word == "ql"   ? Alignment::Left
                                    : word == "qr" ? Alignment::Right
                                    : word == "qc" ? Alignment::Center
                                                   : Alignment::Justify;
            ParagraphChanged();
        } else if (word == "fi" || word == "li" || word == "ri") {
            const int twips = std::clamp(hasParam ? value : 0, -kMaxRtfTwips, kMaxRtfTwips);
            (word == "fi" ? s.paragraph.firstIndent : word == "li" ? s.paragraph.leftIndent : s.paragraph.rightIndent) =
                twips;
            ParagraphChanged();
        } else if (word == "uc") {
            if (hasParam) s.skipAfterUnicode = std::clamp(value, 0, 10);
        } else if (word == "u") {
            FlushBytes();
            int code = hasParam ? value : 0;
            if (code < 0) code += 65536;
            UnicodeUnit(static_cast<char32_t>(code & 0xFFFF));
            unicodeSkip_ = s.skipAfterUnicode;
        } else if (word == "emdash") {
            TextChar(0x2014);
        } else if (word == "endash") {
            TextChar(0x2013);
        } else if (word == "bullet") {
            TextChar(0x2022);
        } else if (word == "lquote") {
            TextChar(0x2018);
        } else if (word == "rquote") {
            TextChar(0x2019);
        } else if (word == "ldblquote") {
            TextChar(0x201C);
        } else if (word == "rdblquote") {
            TextChar(0x201D);
        }
        // Anything else changes nothing that the document keeps.
    }

    void FontTableKeyword(const std::string& word, bool hasParam, int value) {
        RtfGroupState& s = State();
        if (word == "f" && hasParam) {
            EndFontName();
            fontNumber_ = value;
            fontBytes_.clear();
            fontNameText_.clear();
            fontOpen_ = true;
            fonts_[value];
            s.destination = RtfDestination::FontName;
        } else if (word == "fcharset" && hasParam && fontOpen_) {
            fonts_[fontNumber_].charset = value;
        } else if (word == "u" && fontOpen_) {
            int code = hasParam ? value : 0;
            if (code < 0) code += 65536;
            FlushFontBytes();
            AppendUtf8(fontNameText_, static_cast<char32_t>(code & 0xFFFF));
            unicodeSkip_ = s.skipAfterUnicode;
        }
    }

    // A ';' ends the name unless it was written escaped.
    void FontNameByte(unsigned char b, bool escaped) {
        if (!fontOpen_) return;
        if (b == ';' && !escaped) {
            EndFontName();
            return;
        }
        if (fontNameText_.size() + fontBytes_.size() < 256) fontBytes_ += static_cast<char>(b);
    }

    void FlushFontBytes() {
        if (fontBytes_.empty()) return;
        const auto it = fonts_.find(fontNumber_);
        const int charset = it == fonts_.end() ? -1 : it->second.charset;
        DecodeCodePage(CodePageOfCharset(charset, ansiCodePage_), fontBytes_, fontNameText_);
        fontBytes_.clear();
    }

    void EndFontName() {
        if (!fontOpen_) return;
        FlushFontBytes();
        std::string& name = fonts_[fontNumber_].name;
        if (name.empty()) name = fontNameText_;
        fontNameText_.clear();
        fontOpen_ = false;
    }

    // A text byte in the current code page; bytes are gathered so that a two-byte character
    // written as two \'hh decodes as one.
    void TextByte(unsigned char b, bool escaped = false) {
        if (skipDepth_ > 0) return;
        const RtfGroupState& s = State();
        if (s.destination == RtfDestination::Skip) return;
        if (unicodeSkip_ > 0) {
            --unicodeSkip_;
            return;
        }
        if (s.destination == RtfDestination::FontTable || s.destination == RtfDestination::FontName) {
            FontNameByte(b, escaped);
            return;
        }
        if (b < 0x80 && pendingBytes_.empty()) {
            TextChar(b);
            return;
        }
        pendingBytes_ += static_cast<char>(b);
    }

    void FlushBytes() {
        if (pendingBytes_.empty()) return;
        std::string utf8;
        DecodeCodePage(CodePageOfFont(State().font), pendingBytes_, utf8);
        pendingBytes_.clear();
        AppendText(utf8);
    }

    int CodePageOfFont(int font) const {
        const auto it = fonts_.find(font < 0 ? defaultFont_ : font);
        return CodePageOfCharset(it == fonts_.end() ? -1 : it->second.charset, ansiCodePage_);
    }

    void UnicodeUnit(char32_t unit) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            highSurrogate_ = unit;
            return;
        }
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (highSurrogate_ != 0) {
                const char32_t c = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00);
                highSurrogate_ = 0;
                TextChar(c);
            } else {
                TextChar(kReplacement);
            }
            return;
        }
        TextChar(unit);
    }

    void TextChar(char32_t c) {
        if (skipDepth_ > 0 || State().destination != RtfDestination::Text) return;
        if (c < 0x20 && c != U'\t') return;  // control characters are no text
        if (c != 0 && highSurrogate_ != 0 && (c < 0xDC00 || c > 0xDFFF)) {
            highSurrogate_ = 0;
            std::string lone;
            AppendUtf8(lone, kReplacement);
            AppendText(lone);
        }
        if (!pendingBytes_.empty()) FlushBytes();
        std::string utf8;
        AppendUtf8(utf8, c);
        AppendText(utf8);
    }

    void AppendText(const std::string& utf8) {
        if (utf8.empty()) return;
        const RtfGroupState& s = State();
        Run look;
        look.font = std::to_string(s.font < 0 ? defaultFont_ : s.font);  // resolved at the end
        look.halfPoints = s.halfPoints;
        look.bold = s.bold;
        look.italic = s.italic;
        look.underline = s.underline;
        ParagraphChanged();
        if (!current_.runs.empty() && current_.runs.back().SameLook(look)) {
            current_.runs.back().text += utf8;
        } else {
            look.text = utf8;
            current_.runs.push_back(std::move(look));
        }
    }

    void ParagraphChanged() {
        const Paragraph& p = State().paragraph;
        current_.alignment = p.alignment;
        current_.firstIndent = p.firstIndent;
        current_.leftIndent = p.leftIndent;
        current_.rightIndent = p.rightIndent;
    }

    void EndParagraph() {
        FlushBytes();
        if (State().destination != RtfDestination::Text) return;
        ParagraphChanged();
        document_.paragraphs.push_back(std::move(current_));
        current_ = Paragraph{};
        ParagraphChanged();
    }

    std::string FontName(const std::string& number) const {
        const auto it = fonts_.find(std::stoi(number));
        return it == fonts_.end() ? std::string() : it->second.name;
    }

    static bool IsSkippedDestination(const std::string& w) {
        static const char* const kSkipped[] = {
            "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
            "footer", "footerl", "footerr", "footerf", "footnote", "fldinst", "listtable", "listoverridetable",
            "revtbl", "rsidtbl", "generator", "xmlnstbl", "themedata", "colorschememapping", "datastore",
            "latentstyles", "pgdsctbl", "filetbl", "annotation", "atnid", "atnauthor", "bkmkstart", "bkmkend",
            "txe", "xe", "tc", "private", "template", "comment", "doccomm", "nonshppict", "shppict", "shp"};
        return std::find_if(std::begin(kSkipped), std::end(kSkipped), [&](const char* k) { return w == k; }) !=
               std::end(kSkipped);
    }

    static bool IsKnownDestination(const std::string& w) { return w == "fonttbl"; }

    static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    static bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
    static int HexValue(char c) {
        return IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : c - 'A' + 10;
    }

    std::string_view in_;
    std::size_t pos_ = 0;
    std::vector<RtfGroupState> states_;
    std::size_t skipDepth_ = 0;
    bool ignorableNext_ = false;
    int unicodeSkip_ = 0;
    char32_t highSurrogate_ = 0;
    int ansiCodePage_ = 1252;
    int defaultFont_ = 0;
    std::map<int, RtfFont> fonts_;
    int fontNumber_ = 0;
    bool fontOpen_ = false;
    std::string fontBytes_;
    std::string fontNameText_;
    std::string pendingBytes_;
    Paragraph current_;
    Document document_;
};

}  // namespace

std::string ParagraphText(const Paragraph& paragraph) {
    std::string text;
    for (const Run& run : paragraph.runs) text += run.text;
    return text;
}

bool IsRtf(std::string_view bytes) { return bytes.substr(0, 5) == "{\\rtf"; }

Document ReadRtf(std::string_view bytes) { return RtfParser(bytes).Parse(); }

Document ReadPlainText(std::string_view gbBytes, std::string_view font, int halfPoints) {
    Document document;
    std::size_t start = 0;
    while (start <= gbBytes.size()) {
        std::size_t end = gbBytes.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = gbBytes.size();
        Paragraph paragraph;
        std::string utf8;
        DecodeCodePage(936, gbBytes.substr(start, end - start), utf8);
        if (!utf8.empty()) {
            Run run;
            run.text = std::move(utf8);
            run.font = std::string(font);
            run.halfPoints = halfPoints;
            paragraph.runs.push_back(std::move(run));
        }
        document.paragraphs.push_back(std::move(paragraph));
        if (end == gbBytes.size()) break;
        start = end + (gbBytes[end] == '\r' && end + 1 < gbBytes.size() && gbBytes[end + 1] == '\n' ? 2 : 1);
    }
    return document;
}

Document ReadDocument(std::string_view bytes, std::string_view plainFont, int plainHalfPoints) {
    return IsRtf(bytes) ? ReadRtf(bytes) : ReadPlainText(bytes, plainFont, plainHalfPoints);
}

}  // namespace qv::richtext
