/*
 * Draws the numbered pages of a report table onto a canvas. PreparePrintJob fits the geometry;
 * RenderPages or RenderUnitPages then open the document, choose a column page and a row block for
 * each page number in the range and have DrawPage draw it. A page runs from top to bottom with
 * geometry.y as the cursor: title, header, grid, footer, and last the body, which needs the header
 * bottom and the row gap found on the way. A foot text, record or unit that cannot be read sets
 * `unread`, which the caller can check after rendering.
 */
#include "printing/pagelayout/TablePages.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/layout/CodeLibrary.h"
#include "core/layout/TitleMacros.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_fopen.h"
#include "core/store/r_open.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "printing/pagelayout/UnitHeading.h"

namespace qv {
namespace {

using qv::Gb;

// Counts bytes, which for GB2312 text equals its width in half-width characters, the unit of the
// column widths.
int Length(const std::string& text) { return static_cast<int>(text.size()); }

// Measures like the canvas beneath it and draws nothing: the parts of a page that a
// pre-printed form already carries.
class MutedCanvas : public qv::print::PrintCanvas {
public:
    explicit MutedCanvas(qv::print::PrintCanvas& real) : real_(real) {}
    void Clear() override {}
    void BeginDoc() override {}
    void EndDoc() override {}
    void NewPage() override {}
    void SetTitle(std::string_view) override {}
    int PageWidth() const override { return real_.PageWidth(); }
    int PageHeight() const override { return real_.PageHeight(); }
    // Fonts and pens still reach the real canvas, so text measures the same as on a fully drawn
    // page and the body lands in the same place.
    void SetFont(const qv::print::PrintFont& font) override { real_.SetFont(font); }
    int FontHeight() const override { return real_.FontHeight(); }
    void SetFontHeight(int pixels) override { real_.SetFontHeight(pixels); }
    int PenWidth() const override { return real_.PenWidth(); }
    void SetPenWidth(int pixels) override { real_.SetPenWidth(pixels); }
    void TextOut(int, int, std::string_view) override {}
    int TextWidth(std::string_view text) override { return real_.TextWidth(text); }
    void MoveTo(int, int) override {}
    void LineTo(int, int) override {}
    void Rectangle(int, int, int, int) override {}

private:
    qv::print::PrintCanvas& real_;
};

void Line(qv::print::PrintCanvas& canvas, int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}


std::string FormatNumber(double value, int width, int decimals) {
    char buffer[400];
    // The clamps keep the result inside the buffer: the largest double has 309 digits, and a sign,
    // the point and 15 decimals make 326 characters.
    std::snprintf(buffer, sizeof buffer, "%*.*f", std::clamp(width, 0, 64), std::clamp(decimals, 0, 15), value);
    return buffer;
}

}  // namespace

// Writes the number digit by digit with 十 standing for 0, so 10 becomes 一十 and 12 becomes 一二.
std::string ChinesePageNumber(int n) {
    static const char* const kDigits[] = {"十", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    std::string out;
    for (char c : std::to_string(n)) {
        if (c >= '0' && c <= '9') out += Gb(kDigits[c - '0']);
    }
    return out;
}

std::string WithoutMarks(const std::string& text) {
    std::size_t from = 0;
    // At most two marks come off: "@#Name" gives "Name", but "@#!Name" gives "!Name".
    for (int k = 0; k < 2 && from < text.size(); ++k) {
        const char c = text[from];
        if (c != '@' && c != '#' && c != '!') break;
        ++from;
    }
    return text.substr(from);
}

int TablePages::RowPageCount() const {
    if (!rows.empty()) return static_cast<int>(rowBlocks.size());
    if (rowsPerPage <= 0) return static_cast<int>(rowBlocks.size());
    // No records still make one page. 50 records at 20 a page give 49 / 20 + 1 = 3 pages.
    const int n = std::max(valuesPresent ? recordCount : kBlankFormRows, 1);
    return (n - 1) / rowsPerPage + 1;
}

void TablePages::UseBodyFont() {
    Canvas().SetFont(options.bodyFont);
    // Must follow SetFont: the fitted height replaces the one the font brings along.
    Canvas().SetFontHeight(geometry.lineHeight);
}

void TablePages::PreparePrintJob() {
    footText_.reset();  // read again for the new job
    PageGeometry& g = geometry;
    g.widest = 2;
    int width = 2;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A caption starting with '@' opens a new column page; the first column opens page one
        // with or without it. Each page starts from 2 and adds its visible columns, so widths 10
        // and 8 give 2 + 12 + 10 = 24.
        if (i > 0 && !columns[i].Caption.empty() && columns[i].Caption[0] == '@') {
            g.widest = std::max(g.widest, width);
            width = 2;
        }
        if (columns[i].Attrib != 'Z') width += columns[i].Width + 2;
    }
    // The last column page has no '@' after it to close it, so it is compared here.
    g.widest = std::max(g.widest, width);

    // A unit's box wider than the table must fit the paper as well.
    const int fitWidth = hasUnit ? std::max(g.widest, UnitHeadingWidth(UnitHeadingItems(unitFields, unitCodes)) + 2) : g.widest;
    FitPageGeometry(Canvas(), options.bodyFont, {fitWidth, options.leftBlankCharacters, options.topBlankRows}, g);
}

void TablePages::BeginDocument() {
    qv::print::PrintCanvas& canvas = Canvas();
    // Forgets the record and the read failure of an earlier run; a leftover `unread` would
    // suppress the new pages.
    recordRow_ = 0;
    unread = false;
    unreadFile.clear();
    unreadFileDamaged = false;
    canvas.BeginDoc();
    // The grid makes its thick lines by doubling the pen width, and doubling 0 would change
    // nothing.
    if (canvas.PenWidth() == 0) canvas.SetPenWidth(1);
    geometry.y = geometry.topEdge;
    UseBodyFont();
}

void TablePages::DrawNumberedPage(int number, bool& drawn) {
    qv::print::PrintCanvas& canvas = Canvas();
    // BeginDoc has already opened the first page, so NewPage comes before each later page and not
    // after it; the document then ends without an empty sheet.
    if (drawn) {
        geometry.y = geometry.topEdge;
        if (canvas.PenWidth() < 1) canvas.SetPenWidth(1);
        canvas.NewPage();
    }
    drawn = true;
    pageNumber = number;
    DrawPage();
}

void TablePages::RenderPages(int first, int last) {
    qv::print::PrintCanvas& canvas = Canvas();
    BeginDocument();
    bool drawn = false;
    auto draw = [&](int number) {
        if (number >= first && number <= last && !unread) DrawNumberedPage(number, drawn);
    };
    const int columnPageCount = ColumnPageCount();
    // Tables read straight from the records number their pages across: the column pages of one row
    // page come first, then the next row page. Tables with row items number downwards, with the
    // row blocks of one column page first. For 2 column pages and 3 row pages, page 2 is the
    // second column page in the first case and the second row block in the other.
    if (rows.empty() && rowsPerPage > 0) {
        const int r = rowsPerPage;
        const int n = valuesPresent ? recordCount : kBlankFormRows;
        const int rowPages = (std::max(n, 1) - 1) / r + 1;
        currentRowBlock = 0;
        for (int i = 0; i < rowPages; ++i) {
            // Only the pages in the range are looked at, so page k costs no more than page 1.
            if ((i + 1) * columnPageCount < first || i * columnPageCount + 1 > last) continue;
            fileBlock_.MostItems = r;
            // With 50 records at 20 a page, the third page holds 41 to 50. MostItems stays at the
            // full 20, so a partly filled page still gets its whole grid.
            fileBlock_.SubBlocks = {RowSubBlock{i * r + 1, i * r + 1, std::min((i + 1) * r, n)}};
            for (int j = 0; j < columnPageCount; ++j) {
                currentColumnPage = j;
                draw(i * columnPageCount + j + 1);
            }
        }
    } else {
        const int blocks = static_cast<int>(rowBlocks.size());
        for (int i = 0; i < columnPageCount; ++i) {
            for (int j = 0; j < blocks; ++j) {
                currentColumnPage = i;
                currentRowBlock = j;
                draw(i * blocks + j + 1);
            }
        }
    }
    canvas.EndDoc();
}

// `fill` loads the values of one unit page. It is called just before the first page in the range
// that needs them and once per unit page, however many pages that takes. A false result sets
// `unread` and ends the loops, and the document is still closed.
void TablePages::RenderUnitPages(int first, int last, const std::function<bool(int unitPage)>& fill) {
    BeginDocument();
    bool drawn = false;
    const int blocks = static_cast<int>(rowBlocks.size());
    const int across = unitPagesAcrossColumnPages ? std::max(ColumnPageCount(), 1) : 1;
    const int perUnitPage = blocks * across;
    for (int u = 0; u < unitPages && !unread; ++u) {
        // Unit pages wholly outside the range are passed over without being filled.
        if ((u + 1) * perUnitPage < first || u * perUnitPage + 1 > last) continue;
        bool filled = false;
        for (int j = 0; j < across && !unread; ++j) {
            for (int b = 0; b < blocks; ++b) {
                // With 2 row blocks and 3 column pages a unit page takes 6 numbers, so the second
                // one starts at 2 * (0 + 1 * 3) + 0 + 1 = 7.
                const int number = blocks * (j + u * across) + b + 1;
                if (number < first || number > last) continue;
                if (!filled && !fill(u)) {
                    unread = true;
                    break;
                }
                filled = true;
                currentColumnPage = j;
                currentRowBlock = b;
                DrawNumberedPage(number, drawn);
            }
        }
    }
    Canvas().EndDoc();
}

// Builds the entries afresh for each page, because DrawHeaderTree changes them. It also sets the
// boundaries that the grid and the body use: the left edge of each visible column and, at the end,
// the right edge of the last. Widths 10 and 8 at 5 pixels a character give 5, 65 and 115. On an
// early return the boundaries stay empty.
std::vector<HeaderTreeEntry> TablePages::PageEntries(std::vector<int>& itemOfEntry) {
    std::vector<HeaderTreeEntry> entries;
    itemOfEntry.clear();
    geometry.boundaries.clear();
    if (currentColumnPage < 0 || currentColumnPage >= ColumnPageCount()) return entries;
    const ColumnPageLayout& page = columnPages[static_cast<std::size_t>(currentColumnPage)];
    if (page.Groups.empty()) return entries;
    const int first = std::max(page.Groups.front().FirstItem, 1);
    const int last = std::min(page.Groups.back().LastItem, static_cast<int>(columns.size()));
    const int cw = geometry.charWidth;
    int sum = 0;
    for (int k = first; k <= last; ++k) {
        const qv::HeaderColumnItem& item = columns[static_cast<std::size_t>(k - 1)];
        HeaderTreeEntry e;
        e.text = WithoutMarks(item.Caption);
        // Only the low byte counts, read as signed: 0xFF becomes -1, and DrawHeaderTree refuses a
        // level below 1.
        e.level = static_cast<std::int8_t>(item.Layer & 0xFF);
        e.attrib = item.Attrib;
        // Heads start from 0 because DrawHeaderTree adds the children's spans to the width it
        // finds.
        e.width = item.Attrib == 'Z' ? 0 : item.Width;
        if (item.Attrib != 'Z') {
            geometry.boundaries.push_back((1 + sum) * cw);
            sum += e.width + 2;
        }
        entries.push_back(std::move(e));
        itemOfEntry.push_back(k);
    }
    geometry.boundaries.push_back((1 + sum) * cw);
    return entries;
}

int TablePages::DrawPage() {
    MutedCanvas muted(*canvas_);
    qv::print::PrintCanvas* real = canvas_;
    const bool dataOnly = options.rulingStyle == kRulingDataOnly;
    // For a pre-printed form everything but the body goes to the muted canvas. It still has to
    // run, since it moves g.y and sets the header bottom and the row gap.
    if (dataOnly) canvas_ = &muted;

    std::vector<int> itemOfEntry;
    std::vector<HeaderTreeEntry> entries = PageEntries(itemOfEntry);
    PageGeometry& g = geometry;
    const int lastBoundary = g.boundaries.empty() ? 0 : g.boundaries.back();
    // The table keeps one blank character on each side: the first boundary already includes the
    // left one, and charWidth adds the right one.
    if (options.tablePosition == kTableCentred) g.leftEdge = std::max(0, (g.pageWidth - (lastBoundary + g.charWidth)) / 2);
    int w = 2;
    for (const HeaderTreeEntry& e : entries) {
        if (e.attrib != 'Z') w += e.width + 2;
    }
    // A unit's box wider than the table stays centred over it; when that would put the box
    // left of the paper's printable area, the page moves right as far as needed (for this page).
    const int keptLeftEdge = g.leftEdge;
    if (hasUnit) {
        // Repeats the sum for x0 in DrawUnitHeadingBox, so the two have to change together. A box
        // starting at -30 moves the page 30 pixels right.
        const int boxLeft = ((w - 2 - UnitHeadingWidth(UnitHeadingItems(unitFields, unitCodes))) / 2) * g.charWidth + g.leftEdge;
        if (boxLeft < 0) g.leftEdge -= boxLeft;
        DrawUnitTitleBlock(w);
    } else {
        DrawTitleBlock(w);
    }
    g.y += g.lineHeight / 2;
    // Kept because DrawGridFrame draws the outer frame from the top of the header, after the
    // header has moved g.y on.
    const int headerTop = g.y;
    HeaderMetrics metrics{g.lineHeight, g.charWidth, g.leftEdge, g.Scale(18)};
    g.y = DrawHeaderTree(Canvas(), metrics, entries, g.y);
    headerBottom_ = g.y;
    // Has to come before DrawPageBody, which places its rows with the gap chosen in here.
    const int below = DrawGridFrame(headerTop);
    DrawPageFooter(below, w);

    canvas_ = real;
    if (valuesPresent || !rows.empty()) DrawPageBody();
    // Takes back only the shift for the unit box. The centring was done before the edge was kept,
    // so it stays in the geometry.
    g.leftEdge = keptLeftEdge;
    return 1;
}

std::string TablePages::MainTitleText() const {
    std::string title;
    qv::ExpandTitleMacros(record.MainTitle, title, yearText, period);
    const std::size_t mark = title.find("[]");
    if (mark != std::string::npos) {
        // Whatever follows "[]" is dropped along with it. On the second of three column pages
        // "Table[]" becomes "Table(二)"; where there is nothing to tell apart, just the mark goes.
        title.resize(mark);
        const bool numbered = ColumnPageCount() > 1 || (unitPagesInTitle && unitPages > 1);
        if (numbered) title += "(" + ChinesePageNumber(currentColumnPage + 1) + ")";
    }
    return title;
}

// Returns the font height for the caller to move y by. The title font stays selected, so
// UseBodyFont has to follow before body text is drawn. A title wider than the table starts at the
// left edge.
int TablePages::DrawCentredTitle(const std::string& text, const qv::print::PrintFont& font, int w) {
    qv::print::PrintCanvas& canvas = Canvas();
    canvas.SetFont(font);
    const int x = std::max((w * geometry.charWidth - canvas.TextWidth(text)) / 2 + geometry.leftEdge, geometry.leftEdge);
    canvas.TextOut(x, geometry.y, text);
    return canvas.FontHeight();
}

void TablePages::DrawSecrecyMark(int w) {
    // Without a mark y does not move, so the title takes its place at the top.
    if (options.secrecyPosition == kSecrecyNone) return;
    qv::print::PrintCanvas& canvas = Canvas();
    PageGeometry& g = geometry;
    canvas.SetFont(options.subFont);
    const std::string& text = options.secrecyText;
    int x = g.leftEdge;
    if (options.secrecyPosition == kSecrecyCentre) x = (w * g.charWidth - canvas.TextWidth(text)) / 2 + g.leftEdge;
    if (options.secrecyPosition == kSecrecyRight) x = (w + 1 - Length(text)) * g.charWidth + g.leftEdge;
    canvas.TextOut(x, g.y, text);
    g.y += g.Scale(6) + canvas.FontHeight();
}

int TablePages::DrawTitleBlock(int W) {
    qv::print::PrintCanvas& canvas = Canvas();
    PageGeometry& g = geometry;
    const int w = W - 2;
    const int cw = g.charWidth;
    DrawSecrecyMark(w);
    g.y += DrawCentredTitle(MainTitleText(), options.mainFont, w);
    UseBodyFont();

    // The report number and the money unit share one left edge, set by the longer of them. The 6
    // is the label "单位: " in GB2312: two characters of 2 bytes, a colon and a blank.
    const int m = std::max(Length(record.ReportNumber), Length(record.MoneyUnit) + 6);
    canvas.TextOut((w + 1 - m) * cw + g.leftEdge, g.y, record.ReportNumber);
    g.y += g.lineHeight;

    // A copy is stripped just to learn whether the subtitle holds more than blanks; the original
    // text is what gets expanded and drawn.
    std::string bare = record.Subtitle;
    if (qv::NormaliseBlanks(bare, qv::kBlanksRemoveAll) > 0) {
        std::string subtitle;
        qv::ExpandTitleMacros(record.Subtitle, subtitle, yearText, period);
        // Pulls the subtitle up a little into the space under the report number's line.
        g.y -= g.Scale(6);
        g.y += DrawCentredTitle(subtitle, options.subFont, w);
        UseBodyFont();
    }

    // Tidies the field in `record` itself, so the change outlasts this page.
    qv::NormaliseBlanks(record.CompilingUnit, qv::kBlanksTidy);
    std::string unit = " ";
    if (!record.CompilingUnit.empty()) {
        // A colon means that the text brings its own label, so the standard one is left out.
        unit = record.CompilingUnit.find(':') != std::string::npos ? " " + record.CompilingUnit + "  "
                                                                   : Gb(" 编制单位: ") + record.CompilingUnit + "  ";
    }
    if (options.datePosition == kDateTopLeft) unit += options.date;
    canvas.TextOut(g.leftEdge, g.y, unit);
    if (!record.MoneyUnit.empty()) canvas.TextOut((w + 1 - m) * cw + g.leftEdge, g.y, Gb("单位: ") + record.MoneyUnit);
    g.y += g.lineHeight;
    return 1;
}

// The variant for tables with a unit: report number and money unit get no lines of their own here,
// as DrawUnitHeadingBox sets them beside the box.
int TablePages::DrawUnitTitleBlock(int W) {
    PageGeometry& g = geometry;
    const int w = W - 2;
    DrawSecrecyMark(w);
    g.y += DrawCentredTitle(MainTitleText(), options.mainFont, w);
    UseBodyFont();
    std::string bare = record.Subtitle;
    if (qv::NormaliseBlanks(bare, qv::kBlanksRemoveAll) > 0) {
        std::string subtitle;
        qv::ExpandTitleMacros(record.Subtitle, subtitle, yearText, period);
        g.y += g.Scale(4);
        g.y += DrawCentredTitle(subtitle, options.subFont, w) + g.Scale(4);
    }
    UseBodyFont();
    return DrawUnitHeadingBox(W);
}

int TablePages::DrawUnitHeadingBox(int W) {
    qv::print::PrintCanvas& canvas = Canvas();
    PageGeometry& g = geometry;
    const int w = W - 2;
    const int cw = g.charWidth;
    const int h = g.lineHeight;
    const std::vector<UnitHeadingItem> items = UnitHeadingItems(unitFields, unitCodes);
    // The first row's cells fix the width of the whole box. The height comes from the last item,
    // so the list must not be empty and its rows must be in ascending order.
    int b = 0;
    for (const UnitHeadingItem& item : items) {
        if (item.row == 1) b += item.cellWidth + 2;
    }
    const int x0 = ((w - b) / 2) * cw + g.leftEdge;
    const int R = g.Scale(18) + h;
    const int boxRows = items.back().row;
    const int top = g.y;
    const int bottom = g.y + boxRows * R;
    const int right = x0 + b * cw;
    // The pen is doubled for the frame and halved again for the cell rules; the lower bound of 1
    // keeps it from vanishing.
    canvas.SetPenWidth(canvas.PenWidth() * 2);
    canvas.Rectangle(x0, top, right, bottom);
    canvas.SetPenWidth(std::max(canvas.PenWidth() / 2, 1));
    const int v = (R - h + 1) / 2;
    int x = x0;
    int previousRow = 0;
    int lastRight = x0;
    for (const UnitHeadingItem& item : items) {
        // Cells are placed one after another, so x goes back to the left edge when the row
        // changes.
        if (item.row != previousRow) x = x0;
        previousRow = item.row;
        const int xr = x + (item.cellWidth + 2) * cw;
        const int yt = top + (item.row - 1) * R;
        const int yb = top + item.row * R;
        Line(canvas, xr, yt, xr, yb);
        Line(canvas, x, yb, xr, yb);
        if (item.codeField == 0) {
            canvas.TextOut(x + cw, yt + v, item.text);
        } else if (!unitFields.empty()) {
            int fault = 0;
            const std::string text = UnitHeadingText(item, unitRecord, unitFields, fault);
            // A code whose meaning cannot be read stops the box here. Only the first failing file
            // is kept, so a later failure does not overwrite it.
            if (fault < 0) {
                unread = true;
                if (unreadFile.empty()) {
                    unreadFile = qv::CodeMeaningPath(item.codeField);
                    unreadFileDamaged = fault == qv::kMeaningDamaged;
                }
                return 1;
            }
            int xt = x + cw;
            // Short values are centred by whole characters: 4 bytes in a cell of 10 move in by 3.
            // Longer ones, and items whose text starts with '$', stay at the left.
            if (item.text[0] != '$' && Length(text) <= 6) xt += ((item.cellWidth - Length(text)) / 2) * cw;
            canvas.TextOut(xt, yt + v, text);
        }
        lastRight = xr;
        x = xr;
    }
    g.y = bottom;
    const int m = std::max(Length(record.ReportNumber), Length(record.MoneyUnit) + 6);
    // Normally flush with the table's right side, but at least one character clear of the last
    // cell, so a wide box does not run into the text.
    const int xn = std::max((w + 1 - m) * cw + g.leftEdge, lastRight + cw);
    if (!record.ReportNumber.empty()) canvas.TextOut(xn, g.y - R - h, record.ReportNumber);
    if (!record.MoneyUnit.empty()) canvas.TextOut(xn, g.y - h, Gb("单位: ") + record.MoneyUnit);
    return 1;
}

int TablePages::DrawGridFrame(int headerTop) {
    qv::print::PrintCanvas& canvas = Canvas();
    PageGeometry& g = geometry;
    const int h = g.lineHeight;
    const RowBlockLayout* block = CurrentRowBlock();
    const int largest = block != nullptr ? std::max(block->MostItems, 0) : 0;
    const bool numbered = record.Structure == 'Y';
    // `b` counts the rows that share the spare height: body rows, the column number row and the
    // foot lines. DrawFootText only counts here; its result must match what it draws later.
    const int b = largest + (numbered ? 1 : 0) + DrawFootText(0, false);
    const int reserve = b > 40 ? b + 5 : b + 6;
    int gap = 0;
    if (b > 0) {
        // Page 1000, y 200, height 20, b 20: reserve is 26 lines or 520 pixels, leaving 280 / 20 =
        // 14 per row. The gap never starts above one line height.
        gap = std::clamp((g.pageHeight - g.y - reserve * h) / b, 0, h);
        gap = std::max(gap + g.gapAdjust, 0);
        // An adjustment that would push the table off the page is dropped. With 14 + 2 the sum is
        // 200 + 320 + 520 = 1040 > 1000, so the gap returns to 14. The 0 in gapAdjust is what
        // WidenGap looks for after its redraw.
        if (g.y + b * gap + reserve * h > g.pageHeight) {
            gap = std::max((g.pageHeight - g.y - reserve * h) / b, 0);
            g.gapAdjust = 0;
        }
    }
    g.rowGap = gap;
    const int row = h + gap;
    const int left = g.leftEdge + (g.boundaries.empty() ? 0 : g.boundaries.front());
    const int right = g.leftEdge + (g.boundaries.empty() ? 0 : g.boundaries.back());
    int y = g.y;
    const int bodyTop = y;
    if (largest > 0) {
        canvas.SetPenWidth(canvas.PenWidth() * 2);
        Line(canvas, left, y, right, y);
        if (numbered) {
            y += row;
            Line(canvas, left, y, right, y);
        }
        y += row;
        canvas.SetPenWidth(std::max(canvas.PenWidth() / 2, 1));
        for (int r = 1; r < largest; ++r) {
            // Relies on the order of the RulingStyle values: the two styles below
            // kRulingClosedNoRows have row lines. y moves on with or without a line, so the
            // table's height does not depend on the style.
            if (options.rulingStyle < kRulingClosedNoRows || options.rulingStyle == kRulingDataOnly) {
                Line(canvas, left, y, right, y);
            }
            y += row;
        }
        canvas.SetPenWidth(canvas.PenWidth() * 2);
        Line(canvas, left, headerTop, right, headerTop);
        Line(canvas, left, y, right, y);
        if (options.rulingStyle == kRulingClosed || options.rulingStyle == kRulingClosedNoRows) {
            Line(canvas, left, headerTop, left, y);
            Line(canvas, right, headerTop, right, y);
        }
        canvas.SetPenWidth(std::max(canvas.PenWidth() / 2, 1));
        // Three columns have four boundaries, and the loop draws the two inner ones; the outer two
        // belong to the frame. Without boundaries this is -1 and nothing is drawn.
        const int visible = static_cast<int>(g.boundaries.size()) - 1;
        const bool noRules = options.rulingStyle == kRulingNone;
        if (!(noRules && record.Structure == 'N')) {
            // Without table rules the column lines reach only through the first row, and the
            // condition above leaves them out altogether for structure 'N'.
            const int columnBottom = noRules ? bodyTop + row : y;
            for (int k = 2; k <= visible; ++k) {
                const int x = g.leftEdge + g.boundaries[static_cast<std::size_t>(k - 1)];
                Line(canvas, x, bodyTop, x, columnBottom);
            }
        }
    }
    y += g.charWidth / 2;
    const int c = DrawFootText(y, true);
    // Must use the same step per line as DrawFootText, or the page footer would not stand right
    // below the foot text.
    return y + c * (g.Scale(2) + h);
}

const TablePages::FootText& TablePages::LoadFootText() {
    if (footText_ && footText_->path == footTextPath) return *footText_;
    // Stored before the file is opened, so a failure is remembered as well and the file is not
    // tried again for each page of the job.
    footText_ = FootText{footTextPath, false, {}};
    qv::r_fopen file;
    if (!file.Open(footTextPath, "", "r")) {
        // A foot text that is there but did not open is not a table without one.
        footText_->unread = qv::files::FileExists(footTextPath);
        return *footText_;
    }
    char buffer[301];
    int got = 0;
    while ((got = file.ReadLine(buffer, sizeof buffer)) >= 0) footText_->lines.emplace_back(buffer);
    if (got == qv::r_fopen::kReadFailed) {
        footText_->unread = true;
        // A text that broke off halfway is not used in part.
        footText_->lines.clear();
    }
    return *footText_;
}

int TablePages::DrawFootText(int y, bool draw) {
    // The foot text goes with the first row block only. RenderPages leaves currentRowBlock at 0
    // for tables without row items, so there each row page carries it.
    if (footTextPath.empty() || currentRowBlock != 0) return 0;
    const FootText& foot = LoadFootText();
    if (foot.unread) {
        // A page without its foot text is not the page asked for.
        FootTextUnread();
        return 0;
    }
    // Lines before the first marker belong to column page 1. A marker such as "P2:" sends the
    // lines after it to column page 2; blanks and case do not matter, so "p 2 :" works as well.
    int section = 1;
    int count = 0;
    for (const std::string& line : foot.lines) {
        std::string bare = line;
        qv::NormaliseBlanks(bare, qv::kBlanksRemoveAll);
        if (bare.compare(0, 2, "//") == 0) continue;
        for (char& c : bare) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        // Any line that starts with P and ends with a colon counts as a marker and is not printed.
        // Without a number it gives section 0, and an out-of-range number gives -1; neither
        // matches a page.
        if (!bare.empty() && bare[0] == 'P' && bare.back() == ':') {
            errno = 0;
            const long n = std::strtol(bare.c_str() + 1, nullptr, 10);
            section = errno == ERANGE || n > 1000000 || n < 0 ? -1 : static_cast<int>(n);
            continue;
        }
        if (section != currentColumnPage + 1) continue;
        ++count;
        if (draw) {
            Canvas().TextOut(geometry.leftEdge + geometry.charWidth, y, line);
            y += geometry.Scale(2) + geometry.lineHeight;
        }
    }
    return count;
}

void TablePages::FootTextUnread() {
    unread = true;
    if (unreadFile.empty()) unreadFile = footTextPath;
}

void TablePages::DrawPageFooter(int y, int W) {
    qv::print::PrintCanvas& canvas = Canvas();
    const int w = W - 2;
    const int cw = geometry.charWidth;
    const int left = geometry.leftEdge;
    std::string page;
    if (options.pageNumberPosition != kPageNumberNone) {
        // With a first page number of 5, the third page prints 7.
        page = Gb(" 第 ") + std::to_string(options.firstPageNumber + pageNumber - 1) + Gb(" 页");
        int x = left;
        if (options.pageNumberPosition == kPageNumberCentre) x = (w - Length(page)) * cw / 2 + left;
        if (options.pageNumberPosition == kPageNumberRight) x = (w - Length(page) + 1) * cw + left;
        canvas.TextOut(x, y, page);
    }
    const std::string date = " " + options.date;
    if (options.datePosition == kDateBottomLeft) {
        // Date and page number share one line, so on the same side the date moves clear of the
        // number by its length plus one character.
        const int x = options.pageNumberPosition == kPageNumberLeft ? (Length(page) + 1) * cw + left : left;
        canvas.TextOut(x, y, date);
    } else if (options.datePosition == kDateBottomRight) {
        int x = (w - Length(date) + 1) * cw + left;
        if (options.pageNumberPosition == kPageNumberRight) x -= (Length(page) + 1) * cw;
        canvas.TextOut(x, y, date);
    }
}

// Row and field count from 1. Whatever cannot be delivered, such as a row past the end or a field
// too short for its type, comes back as the default value, which the body prints as blank. The
// last record read is kept, so the columns of one row cost a single read.
BodyValue TablePages::ReadValue(int row, int field) {
    BodyValue value;
    if (row < 1 || field < 1) return value;
    if (dataFile != nullptr) {
        // After a record that did not read nothing more is read into the pages.
        if (unread || field > static_cast<int>(dataFields.size()) || row > dataFile->RecordCount()) return value;
        const qv::FieldDescriptor& d = dataFields[static_cast<std::size_t>(field - 1)];
        if (d.First < 1 || d.Last < d.First || d.Last > dataFile->RecordLength()) return value;
        // First and Last are byte positions from 1, both included: 5 to 8 is 4 bytes.
        const std::size_t size = d.Last - d.First + 1U;
        if (recordRow_ != row) {
            recordBytes_.assign(static_cast<std::size_t>(dataFile->RecordLength()) + 8, 0);
            // Only a record read in full is remembered. After a short read the 0 makes the test
            // below fail, so the bytes are not used.
            recordRow_ = dataFile->ReadRecord(row, recordBytes_.data()) == dataFile->RecordLength() ? row : 0;
        }
        if (recordRow_ != row) {
            // A record that did not read whole (a failing disk, a file cut short) prints nothing
            // and stops the print; a flagged file's absent record is blank.
            if (!dataFile->IsFlagged()) unread = true;
            return value;
        }
        const std::uint8_t* bytes = recordBytes_.data() + d.First - 1;
        if (d.Type >= 1 && d.Type <= 3) {
            value.kind = BodyValue::Text;
            // Text ends at the first zero byte or at the end of the field.
            for (std::size_t i = 0; i < size && bytes[i] != 0; ++i) value.text.push_back(static_cast<char>(bytes[i]));
        } else if (d.Type == 4 && size >= 2) {
            value = {BodyValue::Number, static_cast<double>(qv::le::GetInt16(bytes)), {}};
        } else if (d.Type == 5 && size >= 4) {
            // Stored as a whole number with an implied decimal point: 12345 with 2 decimals is
            // 123.45.
            value = {BodyValue::Number, qv::le::GetInt32(bytes) / std::pow(10.0, d.Decimals), {}};
        } else if (size >= 8) {
            value = {BodyValue::Number, qv::le::GetDouble(bytes), {}};
        }
        return value;
    }
    if (row > static_cast<int>(valueRows.size())) return value;
    const std::vector<double>& values = valueRows[static_cast<std::size_t>(row - 1)];
    if (field > static_cast<int>(values.size())) return value;
    return {BodyValue::Number, values[static_cast<std::size_t>(field - 1)], {}};
}

const RowBlockLayout* TablePages::CurrentRowBlock() const {
    // The same test as in RenderPages, which fills fileBlock_ before it draws such a page.
    if (rows.empty() && rowsPerPage > 0) return &fileBlock_;
    if (currentRowBlock >= 0 && currentRowBlock < static_cast<int>(rowBlocks.size())) {
        return &rowBlocks[static_cast<std::size_t>(currentRowBlock)];
    }
    return nullptr;
}

// Half the row gap goes above the text, so it stands midway between two rulings.
int TablePages::BodyTop() const { return headerBottom_ + (geometry.rowGap + 1) / 2; }

std::vector<int> TablePages::ItemTextX(const ColumnPageLayout& page) const {
    const PageGeometry& g = geometry;
    std::vector<int> xOfItem(columns.size() + 1, 0);
    std::size_t boundary = 0;
    const int first = std::max(page.Groups.empty() ? 1 : page.Groups.front().FirstItem, 1);
    const int last = std::min(page.Groups.empty() ? 0 : page.Groups.back().LastItem, static_cast<int>(columns.size()));
    for (int k = first; k <= last; ++k) {
        // Heads have no boundary of their own in PageEntries, so they must not use one up here;
        // their entry stays 0. Element 0 is unused, since items count from 1.
        if (columns[static_cast<std::size_t>(k - 1)].Attrib == 'Z') continue;
        if (boundary < g.boundaries.size()) xOfItem[static_cast<std::size_t>(k)] = g.leftEdge + g.boundaries[boundary] + g.charWidth;
        ++boundary;
    }
    return xOfItem;
}

std::string CentredText(const std::string& text, int width) {
    // 3 bytes in a width of 10 give a field of 7, so 4 blanks go in front; nothing is added
    // behind. Text as wide as the column or wider comes back unchanged.
    const int field = (Length(text) + width + 1) / 2;
    return field > Length(text) ? std::string(static_cast<std::size_t>(field - Length(text)), ' ') + text : text;
}

int TablePages::DrawPageBody() {
    qv::print::PrintCanvas& canvas = Canvas();
    PageGeometry& g = geometry;
    // Makes the first value be read anew, so that a record kept from an earlier page is not used
    // again.
    recordRow_ = 0;
    if (currentColumnPage < 0 || currentColumnPage >= ColumnPageCount()) return 1;
    const ColumnPageLayout& page = columnPages[static_cast<std::size_t>(currentColumnPage)];
    const RowBlockLayout* block = CurrentRowBlock();
    if (block == nullptr || block->MostItems <= 0) return 1;
    const int limit = dataFile != nullptr ? dataFile->RecordCount() : 10000;
    const bool withRows = !rows.empty();
    const std::size_t groups = page.Groups.size();
    std::vector<int> valueRow(groups, 0);
    std::vector<int> rowItem(groups, 0);
    for (std::size_t p = 0; p < groups && p < block->SubBlocks.size(); ++p) {
        // Both counters start one before the first row, because the loop raises them before use.
        valueRow[p] = block->SubBlocks[p].FirstDataRow - 1;
        rowItem[p] = block->SubBlocks[p].FirstItem - 1;
    }
    const std::vector<int> xOfItem = ItemTextX(page);
    const bool numbered = record.Structure == 'Y';
    int y = BodyTop();
    // Row -1 is the line of column numbers, which takes one row height above the data just as
    // DrawGridFrame provides for it.
    for (int j = numbered ? -1 : 0; j < block->MostItems; ++j, y += g.lineHeight + g.rowGap) {
        for (std::size_t p = 0; p < groups; ++p) {
            const ColumnGroup& group = page.Groups[p];
            const qv::HeaderRowItem* item = nullptr;
            bool valued = true;
            if (j >= 0) {
                if (p >= block->SubBlocks.size()) continue;
                const RowSubBlock& sub = block->SubBlocks[p];
                ++rowItem[p];
                // Column groups stand side by side and may run out at different rows; a group that
                // is finished is passed over while the others go on.
                if (sub.FirstItem <= 0 || rowItem[p] > sub.LastItem) continue;
                if (withRows) {
                    if (rowItem[p] < 1 || rowItem[p] > static_cast<int>(rows.size())) continue;
                    item = &rows[static_cast<std::size_t>(rowItem[p] - 1)];
                    valued = !item->IsCaptionRow();
                }
                // Caption rows have no data, so they do not use up a data row: items 1, caption, 3
                // read data rows 1 and 2.
                if (valued) ++valueRow[p];
                if (valued && valueRow[p] > limit) continue;
            }
            int field = group.FirstDataColumn;
            const int last = std::min(group.LastItem, static_cast<int>(columns.size()));
            for (int k = std::max(group.FirstItem, 1); k <= last; ++k) {
                const qv::HeaderColumnItem& column = columns[static_cast<std::size_t>(k - 1)];
                if (column.Attrib == 'Z') continue;
                const int x = xOfItem[static_cast<std::size_t>(k)];
                const bool takes = TakesDataField(column.Attrib);
                const int ordinal = field;
                // Advances for each data column whether or not anything is printed; otherwise the
                // columns after it would read the wrong field.
                if (takes) ++field;
                const int width = column.Width;
                std::string text;
                bool centred = false;
                bool number = false;
                if (j < 0) {
                    // Label fields get no number. With one label field and no offset, the second
                    // data field prints 1.
                    if (takes && ordinal > labelFields) {
                        text = std::to_string(ordinal - labelFields + firstDataColumnOffset);
                        centred = true;
                    }
                } else if (column.Attrib == 'L') {
                    if (item != nullptr && valued) {
                        text = item->Number;
                        centred = true;
                    }
                } else if (column.Attrib == 'W') {
                    if (item != nullptr) text = WithoutMarks(item->Caption);
                } else if (takes && valued && valuesPresent) {
                    const BodyValue value = ReadValue(valueRow[p], ordinal);
                    if (column.Attrib == 'C') {
                        if (value.kind == BodyValue::Text) text = value.text;
                    } else if (value.kind == BodyValue::Number && std::isfinite(value.number) &&
                               std::fabs(value.number) >= 0.00001 && !(column.Attrib == 'V' && value.number < 0)) {
                        number = true;
                        int decimals = column.Attrib == 'V' ? 0 : column.Decimals();
                        // The row can ask for more decimals than the column has, but not for
                        // fewer.
                        if (column.Attrib != 'V' && item != nullptr) decimals = std::max(decimals, static_cast<int>(item->Dec));
                        text = FormatNumber(value.number, width, decimals);
                        if (column.Attrib == 'F') {
                            std::string separated = text;
                            qv::InsertThousandsSeparators(separated);
                            // Separators are tried on a copy, and the plain digits stay when the
                            // separated form is wider than the column.
                            if (Length(separated) <= width) text = separated;
                        }
                    }
                }
                // A number too wide becomes a single mark, because cut digits would read as
                // another value: 123456 in 5 places would show 12345. Text can be shortened
                // without that danger.
                if (Length(text) > width) text = number ? std::string("'") : qv::text::CutAt(text, std::max(width, 0));
                if (centred) text = CentredText(text, width);
                if (!text.empty()) canvas.TextOut(x, y, text);
            }
        }
    }
    return 1;
}

}  // namespace qv
