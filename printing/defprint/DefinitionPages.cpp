/*
 * Lays out and prints a table's definition as captioned sections flowing down one or two columns.
 * PreparePrintJob must run first: it measures the font and page and sets the character grid that
 * the drawing relies on. RenderDefinition then draws title and frame and walks the sections, each
 * painter returning the index it stopped at so that ChangePage can move to the next column or page
 * and the painter resume. The shared state is y for the title block, and itemTop, linesUsed and
 * column for the items.
 */
#include "printing/defprint/DefinitionPages.h"

#include <functional>

#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {


namespace {

// Left and right margin each, in half-width characters; the two lines below count text lines and
// item steps.
constexpr int kMarginCharacters = 5;
constexpr int kMarginLines = 4;
constexpr int kFrameReserveLines = 6;

}  // namespace

// The formula lists are kept as pointers and must outlive the printing; a null list prints no
// section. Sources not set here keep their defaults.
DefinitionSources TableDefinitionSources(std::span<const qv::HeaderColumnItem> columns,
                                         std::span<const qv::HeaderRowItem> rows, const FormulaLines* audit,
                                         const FormulaLines* compute, const FormulaLines* interAudit,
                                         const FormulaLines* interCompute, const FormulaLines* extraction) {
    DefinitionSources sources;
    sources.columns = columns;
    sources.rows = rows;
    sources.audit = audit;
    sources.compute = compute;
    sources.interAudit = interAudit;
    sources.interCompute = interCompute;
    sources.extraction = extraction;
    return sources;
}

// Keeps the canvas's address, so the canvas must outlive this object.
DefinitionPages::DefinitionPages(qv::print::PrintCanvas& canvas) : canvas_(&canvas) {
    jobTitle = Gb("分户系统参数打印模块");
    font.name = Gb("宋体");
    font.height = -12;
}

// Opens a document only to measure, then clears it. False means two columns were asked for but the
// page is too narrow, and twoColumns has been switched off.
bool DefinitionPages::PreparePrintJob() {
    canvas_->BeginDoc();
    pageHeight = canvas_->PageHeight();
    pageWidth = canvas_->PageWidth();
    canvas_->SetTitle(jobTitle);

    canvas_->SetFont(font);
    lineHeight = canvas_->FontHeight();
    // Made even so that a half-width character is exactly half a line: a font height of 33 becomes
    // 32, with characters 16 wide.
    if (lineHeight % 2 != 0) --lineHeight;
    charWidth = lineHeight / 2;
    canvas_->SetFontHeight(lineHeight);

    // Odd, so that two columns and their divider share the line evenly.
    charsPerLine = (charWidth > 0 ? pageWidth / charWidth : 0) - 2 * kMarginCharacters;
    // With characters 16 wide, a page of 2400 holds 150, less 10 for margins is 140, made 141. Two
    // columns then take 70 each and the divider the one left over.
    if (charsPerLine % 2 == 0) ++charsPerLine;
    bool kept = true;
    charsPerColumn = twoColumns ? (charsPerLine - 1) / 2 : charsPerLine;
    if (twoColumns && charsPerColumn < kTwoColumnMinimum) {
        twoColumns = false;
        charsPerColumn = charsPerLine;
        kept = false;
    }

    lineHeight = 2 * charWidth;
    leftEdge = kMarginCharacters * charWidth;
    topEdge = kMarginLines * lineHeight;
    // Rounded up to even, so the half gap added in DrawPageFrame and taken off in ClosingRule is
    // exact.
    gap = charWidth + charWidth % 2;
    y = topEdge;

    canvas_->EndDoc();
    canvas_->Clear();
    return kept;
}

// False, with the document cleared, when the title block leaves too few lines for a column.
bool DefinitionPages::RenderDefinition() {
    y = topEdge;
    canvas_->BeginDoc();
    DrawTitleBlock();
    DrawPageFrame();
    column = 1;
    if (linesPerColumn < kMinimumLinesPerColumn) {
        canvas_->EndDoc();
        canvas_->Clear();
        return false;
    }

    struct Section {
        int count;
        bool wrapped;  // total rows and formulas: their texts continue across columns
        std::function<int(int)> print;
    };
    // A null list counts as 0 items and is skipped by the loop below, so the painter never
    // dereferences it.
    auto formulas = [this](const FormulaLines* list, const char* utf8Caption) {
        const int count = list != nullptr ? static_cast<int>(list->size()) : 0;
        return Section{count, true, [this, list, utf8Caption](int first) {
                           return PrintFormulaSection(Gb(utf8Caption), *list, first);
                       }};
    };
    auto table = [this](std::size_t count, int (DefinitionPages::*painter)(int)) {
        return Section{static_cast<int>(count), false, [this, painter](int first) { return (this->*painter)(first); }};
    };
    // The array order is the print order; extractionFirst only swaps the extraction and compute
    // formulas.
    const Section sections[] = {
        table(sources.columns.size(), &DefinitionPages::PrintColumnItems),
        table(sources.structure.size(), &DefinitionPages::PrintCodeStructure),
        table(sources.meanings.size(), &DefinitionPages::PrintCodeMeanings),
        table(sources.codeFormat.size(), &DefinitionPages::PrintCodeFormat),
        table(sources.unitFormat.size(), &DefinitionPages::PrintUnitFormat),
        table(sources.rows.size(), &DefinitionPages::PrintRowItems),
        table(sources.runningUnits.size(), &DefinitionPages::PrintRunningUnits),
        Section{static_cast<int>(sources.totals.size()), true,
                [this](int first) { return PrintTotalRows(first); }},
        formulas(sources.audit, "审核公式"),
        extractionFirst ? formulas(sources.extraction, "提取公式") : formulas(sources.compute, "运算公式"),
        extractionFirst ? formulas(sources.compute, "运算公式") : formulas(sources.extraction, "提取公式"),
        formulas(sources.interAudit, "表间审核公式"),
        formulas(sources.interCompute, "表间运算公式"),
        formulas(sources.scope, "统计口径"),
    };

    bool firstSection = true;
    for (const Section& section : sections) {
        if (section.count <= 0) continue;
        // A section does not start with its caption alone at the foot of a column.
        if (!firstSection && linesUsed + 2 >= linesPerColumn) ChangePage();
        firstSection = false;
        // Reset once per section and not per page, so a text cut at the foot of a column can go on
        // in the next.
        if (section.wrapped) continuation = 0;
        int next = section.print(0);
        while (next < section.count) {
            ChangePage();
            next = section.print(next);
        }
    }

    if (!twoColumns) ClosingRule();
    canvas_->EndDoc();
    return true;
}

// Starts at y and leaves y where the frame begins, so a subtitle or a unit line costs the items
// below some room.
void DefinitionPages::DrawTitleBlock() {
    const int lineWidth = charsPerLine * charWidth;

    const int titleHeight = static_cast<int>(lineHeight * 1.8);
    canvas_->SetFontHeight(titleHeight);
    canvas_->TextOut(leftEdge + (lineWidth - canvas_->TextWidth(record.MainTitle)) / 2, y, record.MainTitle);
    y += titleHeight;
    canvas_->SetFontHeight(lineHeight);
    y += charWidth / 2;

    // The 6 is the byte length of the "单位: " caption in GB2312, where a byte is one half-width
    // character. A report number of 8 and a money unit of 4 give 10, so both texts start 10
    // characters from the right edge.
    const int m = std::max(static_cast<int>(record.ReportNumber.size()), static_cast<int>(record.MoneyUnit.size()) + 6);
    const int rightX = leftEdge + (charsPerLine - m) * charWidth;
    y -= charWidth;
    canvas_->TextOut(rightX, y, record.ReportNumber);
    y += lineHeight;

    // The code meaning print carries its field's name behind "$!" in the subtitle.
    const bool subtitleShown = !record.Subtitle.empty() && record.Subtitle.rfind("$!", 0) != 0;
    if (subtitleShown) {
        const int subtitleHeight = static_cast<int>(lineHeight * 1.4);
        canvas_->SetFontHeight(subtitleHeight);
        canvas_->TextOut(leftEdge + (lineWidth - canvas_->TextWidth(record.Subtitle)) / 2, y, record.Subtitle);
        y += subtitleHeight;
        canvas_->SetFontHeight(lineHeight);
    } else {
        y += charWidth / 2;
    }

    // Tidied in the record itself, so a text of blanks alone can count as empty in the test below.
    qv::NormaliseBlanks(record.CompilingUnit, qv::kBlanksTidy);
    const bool unit = !record.CompilingUnit.empty();
    if (!unit) {
        canvas_->TextOut(leftEdge, y, " ");
    } else if (record.CompilingUnit.find(':') != std::string::npos) {
        // A colon means the text brings its own caption, so none is put before it.
        canvas_->TextOut(leftEdge, y, qv::FormatText(" %s    ", record.CompilingUnit.c_str()));
    } else {
        canvas_->TextOut(leftEdge, y, qv::FormatText(" %s%s", Gb("编制单位: ").c_str(), record.CompilingUnit.c_str()));
    }
    const bool money = !record.MoneyUnit.empty();
    if (money) canvas_->TextOut(rightX, y, qv::FormatText("%s%s", Gb("单位: ").c_str(), record.MoneyUnit.c_str()));
    if (unit || money) y += lineHeight;
    y += charWidth / 2;
}

// Needs y as DrawTitleBlock left it. With 3050 left on the page and a step of 48, 63 lines fit and
// 57 are used after the reserve; a step of 0 gives -6 instead of a division by zero.
void DefinitionPages::DrawPageFrame() {
    const int step = LineStep();
    linesPerColumn = (step > 0 ? (pageHeight - y) / step : 0) - kFrameReserveLines;
    const int right = leftEdge + charsPerLine * charWidth;
    canvas_->MoveTo(leftEdge, y);
    canvas_->LineTo(right, y);
    if (twoColumns) {
        const int bottom = y + linesPerColumn * step;
        canvas_->MoveTo(leftEdge, bottom);
        canvas_->LineTo(right, bottom);
        // At 141 characters of 16 this is 70 * 16 + 8 from the left edge, the middle of the spare
        // character between the columns.
        const int divider = leftEdge + (charsPerLine / 2) * charWidth + charWidth / 2;
        canvas_->MoveTo(divider, y);
        canvas_->LineTo(divider, bottom);
    }
    itemTop = y + gap / 2;
    linesUsed = 0;
}

// Taking the half gap off itemTop gives back the frame's top line, so the rule falls right under
// the last line used. Two-column pages have their bottom line from DrawPageFrame instead.
void DefinitionPages::ClosingRule() {
    const int at = itemTop - gap / 2 + linesUsed * LineStep();
    canvas_->MoveTo(leftEdge, at);
    canvas_->LineTo(leftEdge + charsPerLine * charWidth, at);
}

// From the first of two columns it only moves across: title, frame and itemTop stay valid and just
// the line count restarts.
void DefinitionPages::ChangePage() {
    if (twoColumns && column == 1) {
        column = 2;
        linesUsed = 0;
        return;
    }
    // Drawn before NewPage, while the canvas is still on the old page and linesUsed still counts
    // its lines.
    if (!twoColumns) ClosingRule();
    canvas_->NewPage();
    column = 1;
    // DrawTitleBlock has moved y down, so it goes back to the top before the title is drawn again.
    y = topEdge;
    DrawTitleBlock();
    DrawPageFrame();
}

}  // namespace qv
