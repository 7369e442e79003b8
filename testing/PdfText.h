#pragma once
// Reads printed pages back from a PDF file with poppler's command-line tools.

#include <filesystem>
#include <string>
#include <vector>

namespace qv::test {

// The text of the file laid out as on the page (pdftotext -layout), UTF-8; pages are separated
// by form feeds.
std::string PdfText(const std::filesystem::path& pdf);
// The text of each page.
std::vector<std::string> PdfPages(const std::filesystem::path& pdf);
// The pages of a text PdfText read.
std::vector<std::string> PdfPagesOf(const std::string& text);
int PdfPageCount(const std::filesystem::path& pdf);

// One word as pdftotext -bbox places it, in points from the page's top left.
struct PdfWord {
    std::string text;
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int page = 0;  // from 1
};
std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf);
// The top of the first word holding `utf8`, in points; -1 when there is none.
double PdfWordTop(const std::vector<PdfWord>& words, const std::string& utf8);

}  // namespace qv::test
