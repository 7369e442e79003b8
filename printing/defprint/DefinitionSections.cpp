// The section painters of a definition print: the table sections of one line per item, the
// total rows and the formula lists, whose texts wrap over several lines.

#include <algorithm>

#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "printing/defprint/DefinitionPages.h"

namespace qv {


namespace {

// A letter field printed as "  %c"; a zero byte would end the text.
std::string Letter(char c) { return FormatText("  %c", c != 0 ? c : ' '); }

// `text` centred in `cells` cells from `cell`.
int Centred(int cell, int cells, const std::string& text) {
    // Cells and bytes are counted alike here, so a double-byte character takes two cells. A
    // two-byte code in the 8 cells from 7 starts at 7 + (8 - 2) / 2 = 10. A text longer than its
    // field gives a negative half and starts left of `cell`: ten bytes there begin at 6.
    return cell + (cells - static_cast<int>(text.size())) / 2;
}

}  // namespace

// PrintTotalRows and PrintFormulaSection cut the same text again on each call and pick up at piece
// number `continuation`, so the cuts must depend on nothing but the text and the width.
std::vector<std::string> DefinitionPages::SplitText(std::string_view gbText, int bytes) {
    const std::size_t width = static_cast<std::size_t>(std::max(bytes, 2));
    std::vector<std::string> pieces;
    std::size_t at = 0;
    // The test stands at the end so that an empty text still yields its one empty piece, and with
    // it a printed line.
    do {
        std::string piece = qv::text::CutAt(gbText.substr(at), width);
        at += piece.size();
        pieces.push_back(std::move(piece));
    } while (at < gbText.size());
    return pieces;
}

// The right column is set flush with the end of the line, not at charsPerColumn: with 207
// characters a line it starts at cell 127.
int DefinitionPages::SectionCell() const { return column == 2 ? charsPerLine - kSectionWidth : 0; }

void DefinitionPages::Rule(int fromCell, int toCell, int atY) {
    canvas_->MoveTo(X(fromCell), atY);
    canvas_->LineTo(X(toCell), atY);
}

void DefinitionPages::Separator(int cell, int fromY, int toY) {
    canvas_->MoveTo(X(cell), fromY);
    canvas_->LineTo(X(cell), toY);
}

// Works on a copy, so the remembered body font keeps its own name while caption and heads switch
// typefaces.
void DefinitionPages::UseFont(const char* utf8Name) {
    qv::print::PrintFont f = font;
    f.name = Gb(utf8Name);
    canvas_->SetFont(f);
    canvas_->SetFontHeight(lineHeight);
}

// Leaves y at the text of the first line under the heads and 宋体 selected; the painters go on from
// both without setting them again. With a line of 74 and a gap of 38 the top rule lies 93 below
// the caption, the second rule 205 and the first item 224, which is exactly two line steps.
int DefinitionPages::DrawCaptionAndHeads(std::string_view gbCaption, int cell, int width, std::span<const Head> heads) {
    // y is worked out afresh from linesUsed, so whatever the section before left in it does not
    // matter, but linesUsed must be right.
    y = itemTop + linesUsed * LineStep();
    UseFont("黑体");
    canvas_->TextOut(X(cell + 1), y, gbCaption);
    UseFont("宋体");
    y += gap / 2 + lineHeight;
    const int top = y;
    Rule(cell, cell + width, top);
    y += gap / 2;
    for (const Head& h : heads) canvas_->TextOut(X(cell + h.cell), y, Gb(h.utf8Text));
    y += gap / 2 + lineHeight;
    Rule(cell, cell + width, y);
    y += gap / 2;
    linesUsed += 2;
    return top;
}

// `fields` turns an item and its number in the whole list, counted from 1, into texts with cells
// relative to the section's left edge. Each item takes one line and nothing is cut to its cell
// width here.
template <class Item, class Fields>
int DefinitionPages::PrintTable(std::string_view gbCaption, std::span<const Item> items, int first,
                                std::span<const Head> heads, std::span<const int> separators, Fields fields) {
    const int c = SectionCell();
    const int left = static_cast<int>(items.size()) - first;
    // n counts the heads' line and the items that fit under them.
    const int n = std::max(std::min(left + 1, linesPerColumn - linesUsed - 1), 1);
    // n has to be taken before this call, which adds 2 to linesUsed. With 40 lines a column, none
    // used and 100 items left, n is min(101, 39) = 39: 38 items under the heads, and linesUsed
    // ends at 2 + 38 = 40.
    const int top = DrawCaptionAndHeads(gbCaption, c, kSectionWidth, heads);
    // The top rule is one line step above the rule under the heads, so n = 1 puts the closing rule
    // exactly on that one and each item moves it down a step.
    const int bottom = top + n * LineStep();
    for (int s : separators) Separator(c + s, top, bottom);
    Rule(c, c + kSectionWidth, bottom);
    for (int k = 0; k < n - 1; ++k) {
        const int index = first + k;
        for (const Row& r : fields(items[static_cast<std::size_t>(index)], index + 1)) {
            canvas_->TextOut(X(c + r.cell), y, r.text);
        }
        y += LineStep();
    }
    // Caption and heads were counted; the heads' line is one of the n.
    linesUsed += n - 1;
    // Equals `first` when no item fitted; the caption and heads are drawn even then, so the caller
    // has to see to free lines before calling.
    return first + n - 1;
}

int DefinitionPages::PrintColumnItems(int first) {
    static constexpr Head kHeads[] = {{"序号", 1}, {"项    目", 23}, {"层次", 49},
                                      {"属性", 55}, {"小数位", 61}, {"栏宽", 69}};
    // A separator stands in the cell just before the field it opens: the rule at 6, the caption
    // from 7. Heads, separators and row cells have to be moved together.
    static constexpr int kSeparators[] = {6, 48, 54, 60, 68};
    return PrintTable(Gb("横表头"), sources.columns, first, std::span(kHeads), std::span(kSeparators),
                      [](const qv::HeaderColumnItem& item, int number) {
                          // The mask shows the layer as an unsigned byte, so -1 prints as 255 and
                          // still fits the three places.
                          return std::vector<Row>{{FormatText("%4d", number), 1},
                                                  {item.Caption, 7},
                                                  {FormatText("%3d", item.Layer & 0xFF), 49},
                                                  {Letter(item.Attrib), 55},
                                                  {FormatText("%4d", item.Decimals()), 61},
                                                  {FormatText("%3d", item.Width), 69}};
                      });
}

int DefinitionPages::PrintCodeStructure(int first) {
    static constexpr Head kHeads[] = {{"序号", 1}, {"字段名称", 18}, {"位数", 39}, {"枚举位数", 45}};
    static constexpr int kSeparators[] = {6, 38, 44};
    return PrintTable(Gb("代码结构"), sources.structure, first, std::span(kHeads), std::span(kSeparators),
                      [](const qv::CodeStructureRecord& item, int number) {
                          return std::vector<Row>{{FormatText("%4d", number), 1},
                                                  {item.Name, 7},
                                                  {FormatText("%3d", item.Width), 39},
                                                  {FormatText("%5d", item.EnumerableDigits), 45}};
                      });
}

// The first two bytes of the subtitle are dropped unchecked: "$!经济类型" gives the caption
// "代码含义(经济类型)". A subtitle shorter than two bytes leaves the brackets empty.
int DefinitionPages::PrintCodeMeanings(int first) {
    static constexpr Head kHeads[] = {{"序号", 1}, {"字段编码", 7}, {"字段含义", 23}};
    static constexpr int kSeparators[] = {6, 16};
    // The code definition form names the field behind "$!" in the subtitle.
    const std::string field = record.Subtitle.size() >= 2 ? record.Subtitle.substr(2) : std::string();
    const std::string caption = FormatText("%s(%s)", Gb("代码含义").c_str(), field.c_str());
    return PrintTable(caption, sources.meanings, first, std::span(kHeads), std::span(kSeparators),
                      [](const qv::CodeMeaningRecord& item, int number) {
                          return std::vector<Row>{{FormatText("%4d", number), 1},
                                                  {item.Code, Centred(7, 8, item.Code)},
                                                  {item.Meaning, 17}};
                      });
}

int DefinitionPages::PrintLayoutItems(const char* utf8Caption, std::span<const qv::PrintLayoutItem> items, int first,
                                      bool unit) {
    static constexpr Head kHeads[] = {{"序号", 1}, {"栏目文字", 23}, {"层次", 49},
                                      {"属性", 55}, {"栏宽", 61},     {"  打印属性  ", 67}};
    static constexpr int kSeparators[] = {6, 48, 54, 60, 66};
    // With `unit` set, level 3 and tenths 5 print as "  3.5", which fills the five cells between
    // the separators at 48 and 54. Tenths of 0 print the plain level, and without `unit` tenths
    // are ignored.
    return PrintTable(Gb(utf8Caption), items, first, std::span(kHeads), std::span(kSeparators),
                      [unit](const qv::PrintLayoutItem& item, int number) {
                          // A cell of the single-unit sheet may stand tenths of a line lower: n.m.
                          const std::string level = unit && item.LevelTenths != 0
                                                        ? FormatText("%3d.%d", item.Level, item.LevelTenths)
                                                        : FormatText("%3d", item.Level);
                          return std::vector<Row>{{FormatText("%4d", number), 1},
                                                  {item.Name, 7},
                                                  {level, 49},
                                                  {Letter(item.Kind), 55},
                                                  {FormatText("%3d", item.Width), 61},
                                                  {item.Content, 67}};
                      });
}

int DefinitionPages::PrintCodeFormat(int first) {
    return PrintLayoutItems("代码打印格式", sources.codeFormat, first, false);
}

int DefinitionPages::PrintUnitFormat(int first) {
    return PrintLayoutItems("单户代码打印格式", sources.unitFormat, first, true);
}

int DefinitionPages::PrintRowItems(int first) {
    static constexpr Head kHeads[] = {{"项    目", 25}, {" 行号 ", 59}, {"小数位", 67}, {"精度", 75}};
    static constexpr int kSeparators[] = {58, 66, 74};
    return PrintTable(Gb("纵表头"), sources.rows, first, std::span(kHeads), std::span(kSeparators),
                      [](const qv::HeaderRowItem& item, int) {
                          // The padding comes before the centring and counts in it: "7" becomes "
                          // 7", is placed at 59 + (6 - 2) / 2 = 61, and the digit itself shows at
                          // 62.
                          const std::string number = FormatText("%2s", item.Number.c_str());
                          return std::vector<Row>{{item.Caption, 1},
                                                  {number, Centred(59, 6, number)},
                                                  {FormatText("%4d", item.Dec), 67},
                                                  {FormatText("%3d", item.Lev), 75}};
                      });
}

int DefinitionPages::PrintRunningUnits(int first) {
    static constexpr Head kHeads[] = {{"名    称", 25}, {"编    码", 59}};
    static constexpr int kSeparators[] = {58, 68};
    // Rows here carry no running number, so the callback ignores the one it is given.
    return PrintTable(Gb("运行单位"), sources.runningUnits, first, std::span(kHeads), std::span(kSeparators),
                      [](const qv::RunningUnitRecord& unit, int) {
                          const std::string code = FormatText("%2s", unit.Code.c_str());
                          return std::vector<Row>{{unit.Name, 1}, {code, Centred(59, 8, code)}};
                      });
}

// y and linesUsed advance together, one step a piece. With five pieces and three free lines it
// prints pieces 0 to 2, stores 3 and returns false; the next call must bring the same pieces.
// There is a single index, so an unfinished text has to be completed before another one is begun.
bool DefinitionPages::PrintPieces(const std::vector<std::string>& pieces, int cell) {
    std::size_t piece = static_cast<std::size_t>(continuation);
    while (piece < pieces.size() && linesUsed < linesPerColumn) {
        canvas_->TextOut(X(cell), y, pieces[piece]);
        y += LineStep();
        ++linesUsed;
        ++piece;
    }
    // Decided by the pieces left, not by the lines: a text whose last piece takes the column's
    // last line counts as finished.
    if (piece < pieces.size()) {
        continuation = static_cast<int>(piece);
        return false;
    }
    continuation = 0;
    return true;
}

int DefinitionPages::PrintTotalRows(int first) {
    static constexpr Head kHeads[] = {{"项    目", 11}, {"标志", 29}, {"公    式", 54}};
    // Text from cell 35 with 44 bytes ends at cell 78, inside the section's 80.
    static constexpr int kPieceBytes = 44;
    const int c = SectionCell();
    const int top = DrawCaptionAndHeads(Gb("合计行"), c, kSectionWidth, std::span(kHeads));
    const int count = static_cast<int>(sources.totals.size());
    int index = first;
    while (index < count && linesUsed < linesPerColumn) {
        const qv::TotalRowItem& row = sources.totals[static_cast<std::size_t>(index)];
        // A row continued in a new column shows its text and flag again. The flag reads as the
        // total-row page shows it: 0 lists the units under the row ("Y").
        canvas_->TextOut(X(c + 1), y, row.Text);
        canvas_->TextOut(X(c + 32), y, row.Num == 0 ? "Y" : "N");
        // On false the index stays on the unfinished row, and returning it makes the next call
        // resume that row. An unchanged index therefore does not mean that nothing was printed.
        if (!PrintPieces(SplitText(row.Dec, kPieceBytes), c + 35)) break;
        ++index;
    }
    // y already stands at the next line's text, so half a gap back is where PrintTable would put
    // its closing rule. The separators wait until here because the wrapped lines are not known
    // beforehand.
    const int bottom = y - gap / 2;
    Rule(c, c + kSectionWidth, bottom);
    Separator(c + 28, top, bottom);
    Separator(c + 34, top, bottom);
    return index;
}

int DefinitionPages::PrintFormulaSection(std::string_view gbCaption, const FormulaLines& formulas, int first) {
    static constexpr Head kHeads[] = {{"序号", 1}, {"公    式", 39}};
    // One column: the formulas use the whole line.
    const int c = twoColumns ? SectionCell() : 0;
    // The width also sets the cut below: 80 - 8 = 72 bytes a piece in two columns, 207 - 8 = 199
    // over a whole line of 207. It must not change while a formula is unfinished, or the stored
    // piece number would point at other text.
    const int w = twoColumns ? kSectionWidth : charsPerLine;
    const int top = DrawCaptionAndHeads(gbCaption, c, w, std::span(kHeads));
    const int count = static_cast<int>(formulas.size());
    int index = first;
    while (index < count && linesUsed < linesPerColumn) {
        // A formula continued in a new column goes on without its number.
        if (continuation == 0) canvas_->TextOut(X(c + 1), y, FormatText("%4d", index + 1));
        // An empty formula still takes a numbered line, as SplitText gives it one empty piece. A
        // formula cut off by the column's end keeps its index for the next call, as in
        // PrintTotalRows.
        if (!PrintPieces(SplitText(formulas[static_cast<std::size_t>(index)], w - 8), c + 7)) break;
        ++index;
    }
    const int bottom = y - gap / 2;
    Rule(c, c + w, bottom);
    Separator(c + 6, top, bottom);
    return index;
}

}  // namespace qv
