#pragma once
// A definition printed as ruled text tables ("参数打印"): the title block on every page, the
// sections in their fixed order (headers, code structure, meanings, print formats, running
// units, total rows, formula lists), each continued into the next column or page with its caption and heads, in
// one column or two per page. Plain C++: it draws on a PrintCanvas, which the definition print
// form gives over its page canvas.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/PrintLayoutItem.h"
#include "core/blocks/ItemRecords.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "platform/print/PrintCanvas.h"

namespace qv {

// One formula per string, GB2312.
using FormulaLines = std::vector<std::string>;

// What a definition print shows. Everything belongs to the caller and lives while the pages are
// laid out; an empty span or a null list leaves its section out.
struct DefinitionSources {
    std::span<const qv::HeaderColumnItem> columns;      // 横表头
    std::span<const qv::CodeStructureRecord> structure; // 代码结构
    std::span<const qv::CodeMeaningRecord> meanings;    // 代码含义
    std::span<const qv::PrintLayoutItem> codeFormat;    // 代码打印格式
    std::span<const qv::PrintLayoutItem> unitFormat;    // 单户代码打印格式
    std::span<const qv::HeaderRowItem> rows;            // 纵表头
    std::span<const qv::RunningUnitRecord> runningUnits; // 运行单位
    std::span<const qv::TotalRowItem> totals;           // 合计行
    const FormulaLines* audit = nullptr;                // 审核公式
    const FormulaLines* extraction = nullptr;           // 提取公式
    const FormulaLines* compute = nullptr;              // 运算公式
    const FormulaLines* interAudit = nullptr;           // 表间审核公式
    const FormulaLines* interCompute = nullptr;         // 表间运算公式
    const FormulaLines* scope = nullptr;                // 统计口径
};

// A table's definition: its headers and the formula lists given (null: left out).
DefinitionSources TableDefinitionSources(std::span<const qv::HeaderColumnItem> columns,
                                         std::span<const qv::HeaderRowItem> rows, const FormulaLines* audit,
                                         const FormulaLines* compute, const FormulaLines* interAudit = nullptr,
                                         const FormulaLines* interCompute = nullptr,
                                         const FormulaLines* extraction = nullptr);

class DefinitionPages {
public:
    // A section is this many characters wide; two columns need this many per column.
    static constexpr int kSectionWidth = 80;
    static constexpr int kTwoColumnMinimum = 78;
    // A column must hold the caption, the heads and one item.
    static constexpr int kMinimumLinesPerColumn = 3;

    explicit DefinitionPages(qv::print::PrintCanvas& canvas);

    // The geometry from the printer's page and the font. Two columns asked of a page whose
    // column would hold fewer than 78 characters fall back to one; returns false then.
    bool PreparePrintJob();
    // Lays every page out afresh. False, with the canvas cleared, when a column would hold
    // fewer than three lines: no section could ever be placed.
    bool RenderDefinition();

    void DrawTitleBlock();
    void DrawPageFrame();
    // Ends the left column of a two-column page, or the page.
    void ChangePage();

    // The section painters: each fills the free lines of the current column from item `first`
    // and returns the index of the next item still to print.
    int PrintColumnItems(int first);
    int PrintCodeStructure(int first);
    int PrintCodeMeanings(int first);
    int PrintCodeFormat(int first);
    int PrintUnitFormat(int first);
    int PrintRowItems(int first);
    int PrintRunningUnits(int first);
    int PrintTotalRows(int first);
    int PrintFormulaSection(std::string_view gbCaption, const FormulaLines& formulas, int first);

    // Cuts a GB2312 text into pieces of at most `bytes` bytes, never inside a character (a piece
    // is a byte shorter where a character would straddle the cut); an empty text gives one empty
    // piece. A width below 2 is taken as 2, so that every piece holds a character.
    static std::vector<std::string> SplitText(std::string_view gbText, int bytes);

    // Set by the form.
    std::string jobTitle;       // the print job's name, GB2312 ("分户系统参数打印模块")
    bool extractionFirst = true;  // 提取公式 before 运算公式, else after it
    qv::print::PrintFont font;  // the body font, remembered at creation
    bool twoColumns = true;     // 双栏
    qv::TableParamRecord record;
    DefinitionSources sources;

    // Geometry, in the canvas's device pixels.
    int pageWidth = 0;
    int pageHeight = 0;
    int lineHeight = 0;
    int charWidth = 0;
    int gap = 0;
    int leftEdge = 0;
    int topEdge = 0;
    int charsPerLine = 0;
    int charsPerColumn = 0;
    int linesPerColumn = 0;

    // Paging state.
    int y = 0;
    int itemTop = 0;    // where line 0 of the current column starts
    int column = 1;     // 1 left or only, 2 right
    int linesUsed = 0;
    int continuation = 0;  // the first piece still to print of a wrapped text

private:
    struct Head {
        const char* utf8Text;
        int cell;
    };
    struct Row {
        std::string text;
        int cell;
    };
    // One table section: caption, heads, separators, one line per item.
    template <class Item, class Fields>
    int PrintTable(std::string_view gbCaption, std::span<const Item> items, int first, std::span<const Head> heads,
                   std::span<const int> separators, Fields fields);
    int PrintLayoutItems(const char* utf8Caption, std::span<const qv::PrintLayoutItem> items, int first, bool unit);
    // Caption in 黑体 and the heads under a top rule; lines used grows by 2. Returns the top
    // rule's y.
    int DrawCaptionAndHeads(std::string_view gbCaption, int cell, int width, std::span<const Head> heads);
    // The pieces of a wrapped text from the continuation index on, one a line at `cell`, while
    // the column has lines. True when the last piece is out (the index back at 0); otherwise the
    // index keeps the next piece.
    bool PrintPieces(const std::vector<std::string>& pieces, int cell);
    int SectionCell() const;
    int X(int cell) const { return leftEdge + cell * charWidth; }
    int LineStep() const { return lineHeight + gap; }
    void Rule(int fromCell, int toCell, int atY);
    void Separator(int cell, int fromY, int toY);
    void UseFont(const char* utf8Name);
    void ClosingRule();

    qv::print::PrintCanvas* canvas_;
};

}  // namespace qv

// Orvenda's forms name the shared layout as their own.
namespace orvenda {
using qv::FormulaLines;
using qv::DefinitionSources;
using qv::DefinitionPages;
using qv::TableDefinitionSources;
}  // namespace orvenda
