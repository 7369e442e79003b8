#pragma once
// HXC.@@@ in TEMP: the rows a definition grid copied, for any definition grid (of this or
// another form, task or run) to paste. Written anew by every copy.
//
//   offset     size  content
//   0          10    clip kind: the copying grid's ClipKind, decimal, left-aligned, blank-padded
//   10         10    clip column: the copying grid's ClipCol, the same form
//   20 + 500k  500   record k (from 0): one copied row, its cell texts from FixedCols on joined
//                    by "|" (none after the last), then NUL; the rest of the record NUL
//
// Records follow in row order; cell texts are GB2312 as stored.
//
// The row form (the simple-table editor's JBBJ.@@@) adds a third header field, the number of
// rows, and lets a row run over several records: a record whose last byte is a newline goes on
// in the next one (its text up to the first NUL before that byte, cut at a character boundary).
//
// The file comes from outside the
// grid: a reader takes whole records only, finds each text within its record, and reads the
// numbers of the header without trusting them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/r_fopen.h"

namespace qv {

inline constexpr const char* kParaClipFileName = "HXC.@@@";
inline constexpr int kParaClipFieldSize = 10;   // each of the two header fields
inline constexpr int kParaClipHeaderSize = 2 * kParaClipFieldSize;
inline constexpr int kParaClipRecordSize = 500;
inline constexpr int kParaClipMaxText = kParaClipRecordSize - 1;  // the NUL ends every text
inline constexpr char kParaClipSeparator = '|';

// The file's bytes for a header and the joined row texts. A kind or column that needs more than
// 10 characters cannot be told apart from the next field and is written as 0; a text longer
// than kParaClipMaxText is cut at a character boundary (callers refuse such rows first).
std::string EncodeParaClip(std::int32_t kind, std::int32_t column, const std::vector<std::string>& rowTexts);

// A cell text holds the separator as a character of its own (not as the second byte of a
// double-byte character).
bool HoldsParaClipSeparator(std::string_view text);
// The fields of a record text, split at separators that are characters of their own.
std::vector<std::string> SplitParaClipFields(std::string_view text);

// The row form: header "%-10d%-10d%-10d" (kind, column, row count) and each row in as many
// records as it needs.
std::string EncodeParaClipRows(std::int32_t kind, std::int32_t column, const std::vector<std::string>& rowTexts);
inline constexpr char kParaClipContinued = '\n';

class ParaClipReader {
public:
    // False when the file cannot be opened or its header does not read (Unread); the header is
    // read as far as the file goes (with `rowForm`, the third field too).
    [[nodiscard]] bool Open(const std::string& winPath, bool rowForm = false);
    // A read of the file failed: what Next and NextRow gave is not the file's whole content, and
    // their last false was no end.
    bool Unread() const { return file_.ReadFailed(); }
    // The file is shorter than its header, or Next met a record cut short: what it gave is not
    // the whole clip (a reader that pastes names the file damaged).
    bool Damaged() const { return damaged_; }
    std::int32_t Kind() const { return kind_; }
    std::int32_t Column() const { return column_; }
    // The row form's row count as the header says it (not trusted: rows are read until the
    // file ends).
    std::int32_t Rows() const { return rows_; }
    // The text of the next whole record; false at the end (a shorter last piece is ignored) or
    // when a read failed.
    bool Next(std::string& text);
    // The row form: the next row joined from its records; false at the end or when a read
    // failed. A row continued past the end of the file is the text it had.
    bool NextRow(std::string& text);

private:
    r_fopen file_;
    std::int32_t kind_ = 0;
    std::int32_t column_ = 0;
    std::int32_t rows_ = 0;
    bool damaged_ = false;
};

}  // namespace qv
