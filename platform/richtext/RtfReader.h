#pragma once
// Reads Rich Text Format into a Document: any RTF, whatever wrote it. What the document model
// keeps (text, fonts and sizes, bold, italic, underline, alignment and indents) is taken; every
// other group and control word is passed over. Text bytes are decoded in the code page of their
// font's character set (\fcharset134: GB2312), else of \ansicpgN; \uN takes the character and
// skips the \ucN characters that stand in for it. Damaged input never fails: a byte that does
// not decode becomes U+FFFD, a missing closing brace ends the document, and nesting deeper than
// a fixed limit is passed over. Time and memory grow linearly with the input.

#include <string_view>

#include "platform/richtext/RichDocument.h"

namespace qv::richtext {

// Whether `bytes` is a file in Rich Text Format (it starts with "{\rtf").
bool IsRtf(std::string_view bytes);

Document ReadRtf(std::string_view bytes);

// A file that is not RTF taken as plain GB2312 text: one paragraph per line (CR LF, LF or a
// lone CR ending a line), each in one run of `font` at `halfPoints`. Bytes that do not decode
// become U+FFFD.
Document ReadPlainText(std::string_view gbBytes, std::string_view font, int halfPoints);

// The RTF reader or the plain-text one, by what the bytes are.
Document ReadDocument(std::string_view bytes, std::string_view plainFont, int plainHalfPoints);

}  // namespace qv::richtext
