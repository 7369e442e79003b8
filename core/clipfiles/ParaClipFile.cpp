/*
 * Packs copied grid rows into 500-byte records behind a header of 10-character fields, and reads
 * them back. In the plain form each row has one record, read with Next; the row form adds a row
 * count and lets a row fill several records, read with NextRow. The rowForm flag given to Open
 * must match the way the file was written, because it decides how many header bytes are consumed
 * and so where the first record starts.
 */
#include "core/clipfiles/ParaClipFile.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// A header field: the number it begins with after blanks (0 when there is none or it does not
// fit 32 bits).
std::int32_t LeadingInt(std::string_view field) {
    const std::size_t start = field.find_first_not_of(' ');
    if (start == std::string_view::npos) return 0;
    field.remove_prefix(start);
    // from_chars takes no leading plus. It stops at the first character that is no digit, so the
    // blanks that pad the field do no harm.
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    return error == std::errc() ? value : 0;
}

std::string HeaderField(std::int32_t value) {
    char field[kParaClipFieldSize + 8];
    const int n = std::snprintf(field, sizeof field, "%-10d", static_cast<int>(value));
    // The format pads but does not cut: 1234567890 just fits, while -1234567890 takes 11
    // characters and would shift all that follows.
    if (n != kParaClipFieldSize) std::snprintf(field, sizeof field, "%-10d", 0);
    return std::string(field, kParaClipFieldSize);
}

// Calls `at` with the offset of every separator that is a character of its own.
template <class F>
void ForEachSeparator(std::string_view text, F at) {
    for (std::size_t i = 0; i < text.size(); i += text::CharLength(text, i)) {
        if (text[i] == kParaClipSeparator) at(i);
    }
}

}  // namespace

std::string EncodeParaClip(std::int32_t kind, std::int32_t column, const std::vector<std::string>& rowTexts) {
    std::string bytes = HeaderField(kind) + HeaderField(column);
    bytes.reserve(bytes.size() + rowTexts.size() * kParaClipRecordSize);
    for (const std::string& row : rowTexts) {
        std::string record = text::CutAt(row, kParaClipMaxText);
        // The cut leaves at most 499 bytes, so the padding adds at least one NUL and the records
        // stay 500 bytes apart.
        record.resize(kParaClipRecordSize, '\0');
        bytes += record;
    }
    return bytes;
}

std::string EncodeParaClipRows(std::int32_t kind, std::int32_t column, const std::vector<std::string>& rowTexts) {
    std::string bytes = HeaderField(kind) + HeaderField(column) + HeaderField(static_cast<std::int32_t>(rowTexts.size()));
    for (const std::string& row : rowTexts) {
        std::string_view rest = row;
        // The body runs once even for an empty row, which keeps the number of rows equal to the
        // count in the header. A row of 1200 single-byte characters becomes pieces of 499, 499 and
        // 202, the first two marked as continued.
        do {
            std::string piece = text::CutAt(rest, kParaClipMaxText);
            if (piece.empty() && !rest.empty()) piece.assign(rest.substr(0, 1));  // never stuck on a broken byte
            rest.remove_prefix(piece.size());
            piece.resize(kParaClipRecordSize, '\0');
            if (!rest.empty()) piece[kParaClipMaxText] = kParaClipContinued;
            bytes += piece;
        } while (!rest.empty());
    }
    return bytes;
}

bool HoldsParaClipSeparator(std::string_view text) {
    bool found = false;
    ForEachSeparator(text, [&](std::size_t) { found = true; });
    return found;
}

// There is one field more than separators: "a||b" gives "a", an empty field and "b", and an empty
// text gives one empty field.
std::vector<std::string> SplitParaClipFields(std::string_view text) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    ForEachSeparator(text, [&](std::size_t at) {
        fields.emplace_back(text.substr(start, at - start));
        start = at + 1;
    });
    fields.emplace_back(text.substr(start));
    return fields;
}

bool ParaClipReader::Open(const std::string& winPath, bool rowForm) {
    kind_ = column_ = rows_ = 0;
    damaged_ = false;
    if (!file_.Open(winPath, "", "rb")) return false;
    char header[kParaClipHeaderSize + kParaClipFieldSize] = {};
    const std::size_t size = kParaClipHeaderSize + (rowForm ? kParaClipFieldSize : 0);
    const long read = file_.Read(header, size);
    if (read < 0) return false;
    const auto got = static_cast<std::size_t>(read);
    damaged_ = got < kParaClipHeaderSize;
    auto field = [&](std::size_t k) {
        // A field cut off by the end of the file is read from what is there. With 13 bytes, the
        // column comes from 3 characters, a third field is 0, and the clip counts as damaged.
        return got > k * kParaClipFieldSize
                   ? LeadingInt(std::string_view(header, got).substr(k * kParaClipFieldSize, kParaClipFieldSize))
                   : 0;
    };
    kind_ = field(0);
    column_ = field(1);
    rows_ = rowForm ? field(2) : 0;
    return true;
}

bool ParaClipReader::NextRow(std::string& text) {
    text.clear();
    if (!file_.IsOpen()) return false;
    char record[kParaClipRecordSize];
    // Tells a row whose continuation is absent, which still counts, from the plain end where no
    // record was read.
    bool any = false;
    while (file_.Read(record, sizeof record) == static_cast<long>(sizeof record)) {
        any = true;
        // The search stops at 499 bytes, so the continuation mark never enters the text.
        text.append(record, strnlen(record, kParaClipMaxText));
        if (record[kParaClipMaxText] != kParaClipContinued) return true;
    }
    return any && !file_.ReadFailed();
}

bool ParaClipReader::Next(std::string& text) {
    if (!file_.IsOpen()) return false;
    char record[kParaClipRecordSize];
    const long read = file_.Read(record, sizeof record);
    if (read != static_cast<long>(sizeof record)) {
        // Some bytes, but fewer than 500, are a record cut short; 0 is the normal end. Once set,
        // the flag stays until the next Open.
        damaged_ = damaged_ || read > 0;
        return false;
    }
    // The length is bounded by the record, so one without any NUL gives 500 characters and no read
    // beyond the array.
    text.assign(record, strnlen(record, sizeof record));
    return true;
}

}  // namespace qv
