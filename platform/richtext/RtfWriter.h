#pragma once
// Writes a Document as Rich Text Format in the form the word processor stores: RTF 1 with
// \ansi\ansicpg936, every font \fcharset134, characters of GB2312 as their bytes in \'hh, a
// character GB2312 lacks as \uN? (a pair of them beyond U+FFFF), paragraphs with \ql, \qc, \qr or
// \qj and \fi, \li, \ri in twips, runs with \f, \fs, \b, \i and \ul. Paragraphs are separated by
// \par; the last one has none, so reading the result gives the same paragraphs back.

#include <string>

#include "platform/richtext/RichDocument.h"

namespace qv::richtext {

// The family a run without one is written in.
inline constexpr const char* kDefaultFontUtf8 = "宋体";

std::string WriteRtf(const Document& document);

}  // namespace qv::richtext
