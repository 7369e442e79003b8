/*
 * Records print calls in public vectors that a test reads after the render. Font height, pen width
 * and pen position are set by earlier calls, and each recorded entry copies those it needs
 * together with the current page number. Pages count from 1 once BeginDoc has run. Entries of
 * several renders pile up in the same vectors until Clear is called.
 */
#pragma once
// A print canvas that keeps what was drawn: texts with their positions and fonts, lines with
// their pen widths, rectangles, page breaks. Every byte of text is half the font height wide,
// as the layout assumes of the body font.

#include <algorithm>
#include <string>
#include <vector>

#include "platform/print/PrintCanvas.h"

namespace orvenda::test {

class RecordingCanvas : public qv::print::PrintCanvas {
public:
    struct Text {
        int page, x, y;
        std::string text;
        int fontHeight;
    };
    struct Segment {
        int page, x1, y1, x2, y2, pen;
        bool Horizontal() const { return y1 == y2; }
        bool Vertical() const { return x1 == x2; }
    };

    // The page size and resolution are plain members, so a test can change them before the set-up
    // measures the page.
    int pixelsPerInch = 600;
    int width = 4800;
    int height = 6800;
    std::vector<Text> texts;
    std::vector<Segment> lines;
    std::vector<Segment> rectangles;
    int pages = 0;
    int documents = 0;
    std::string title;

    // The page size, title, document count, font and pen stay as they were.
    void Clear() override {
        texts.clear();
        lines.clear();
        rectangles.clear();
        pages = 0;
    }
    void BeginDoc() override {
        ++documents;
        ++pages;
    }
    void EndDoc() override {}
    void NewPage() override { ++pages; }
    void SetTitle(std::string_view t) override { title = std::string(t); }
    int PageWidth() const override { return width; }
    int PageHeight() const override { return height; }
    void SetFont(const qv::print::PrintFont& font) override {
        // Scales from 96 to the inch and drops the sign: a height of -13 at 600 gives 13 * 600 /
        // 96 = 81.
        fontHeight_ = std::abs(font.height) * pixelsPerInch / 96;
    }
    int FontHeight() const override { return fontHeight_; }
    void SetFontHeight(int pixels) override { fontHeight_ = pixels; }
    int PenWidth() const override { return pen_; }
    void SetPenWidth(int pixels) override { pen_ = pixels; }
    void TextOut(int x, int y, std::string_view text) override {
        texts.push_back({pages, x, y, std::string(text), fontHeight_});
    }
    // The half is rounded down first: at a font height of 81 each byte counts 40.
    int TextWidth(std::string_view text) override { return static_cast<int>(text.size()) * (fontHeight_ / 2); }
    void MoveTo(int x, int y) override {
        x_ = x;
        y_ = y;
    }
    void LineTo(int x, int y) override {
        // The end point becomes the next start, so successive calls record a connected path.
        lines.push_back({pages, x_, y_, x, y, pen_});
        x_ = x;
        y_ = y;
    }
    void Rectangle(int l, int t, int r, int b) override { rectangles.push_back({pages, l, t, r, b, pen_}); }

    // The texts whose blanks-trimmed form is `text`.
    std::vector<Text> Find(const std::string& text) const {
        std::vector<Text> found;
        for (const Text& t : texts) {
            // The entry returned keeps its padding, and its x is where the padded text starts.
            if (Trimmed(t.text) == text) found.push_back(t);
        }
        return found;
    }
    static std::string Trimmed(const std::string& s) {
        const auto a = s.find_first_not_of(' ');
        // An all-blank text has no first character, and substr would throw on npos.
        if (a == std::string::npos) return {};
        return s.substr(a, s.find_last_not_of(' ') - a + 1);
    }

private:
    int fontHeight_ = 100;
    int pen_ = 0;
    int x_ = 0;
    int y_ = 0;
};

}  // namespace orvenda::test
