#pragma once
// A rich-text document as the word processor keeps it between the editor and its files: a list
// of paragraphs, each with its alignment and three indents, holding runs of text that share one
// font, size and style. Texts are UTF-8 here, since a document may hold characters GB2312 lacks;
// a tab is '\t' and a line break inside a paragraph U+2028.

#include <string>
#include <vector>

namespace qv::richtext {

enum class Alignment { Left, Right, Center, Justify };

struct Run {
    std::string text;        // UTF-8
    std::string font;        // family name, UTF-8; empty: the document's default font
    int halfPoints = 24;     // size in half points (12 pt)
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool SameLook(const Run& other) const {
        return font == other.font && halfPoints == other.halfPoints && bold == other.bold &&
               italic == other.italic && underline == other.underline;
    }
    friend bool operator==(const Run&, const Run&) = default;
};

struct Paragraph {
    Alignment alignment = Alignment::Left;
    // In twips (1/20 point): the first line's indent relative to the left indent (may be
    // negative), the left indent of the paragraph and its right indent.
    int firstIndent = 0;
    int leftIndent = 0;
    int rightIndent = 0;
    std::vector<Run> runs;

    friend bool operator==(const Paragraph&, const Paragraph&) = default;
};

struct Document {
    std::vector<Paragraph> paragraphs;
    friend bool operator==(const Document&, const Document&) = default;
};

// The paragraph's text, runs joined (UTF-8).
std::string ParagraphText(const Paragraph& paragraph);

}  // namespace qv::richtext
