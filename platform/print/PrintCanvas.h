#pragma once
// The drawing surface of printed pages as the page layout sees it: a document of pages with a
// font, a pen, texts and lines. Plain C++ so that the layout arithmetic runs and is tested
// without windows; the page canvas implements it over QPainter, tests by recording.

#include <string>
#include <string_view>

namespace qv::print {

// A font as the forms describe it: a GB2312 family name and a height in pixels at 96 pixels per
// inch (negative: the character height). On the page it keeps its point size.
struct PrintFont {
    std::string name;
    int height = -13;
    bool bold = false;
    bool italic = false;
    friend bool operator==(const PrintFont&, const PrintFont&) = default;
};

class PrintCanvas {
public:
    virtual ~PrintCanvas() = default;

    // Drops every recorded page.
    virtual void Clear() = 0;
    // Starts a document on a new page; EndDoc finishes its last page.
    virtual void BeginDoc() = 0;
    virtual void EndDoc() = 0;
    virtual void NewPage() = 0;
    virtual void SetTitle(std::string_view gbTitle) = 0;
    // The printable page in device pixels.
    virtual int PageWidth() const = 0;
    virtual int PageHeight() const = 0;

    // Takes the font with its point size kept on the page.
    virtual void SetFont(const PrintFont& font) = 0;
    // The character height of the current font in device pixels, and setting it.
    virtual int FontHeight() const = 0;
    virtual void SetFontHeight(int pixels) = 0;
    virtual int PenWidth() const = 0;
    virtual void SetPenWidth(int pixels) = 0;

    // Text with its top-left corner at (x, y).
    virtual void TextOut(int x, int y, std::string_view gbText) = 0;
    virtual int TextWidth(std::string_view gbText) = 0;
    virtual void MoveTo(int x, int y) = 0;
    // A line from the pen position, leaving out its last point.
    virtual void LineTo(int x, int y) = 0;
    // The outline only: pages are never filled.
    virtual void Rectangle(int left, int top, int right, int bottom) = 0;
};

}  // namespace qv::print
