/*
 * Lays out one unit's record as a ruled sheet on a PrintCanvas. SetUnit keeps views of the record
 * and its descriptors and reads where each table's cells begin; LoadItems reads the format and
 * derives the overall shape. RenderSheet then computes the row gap, draws titles and cells, and
 * resolves content references against the unit. It does not fit the page itself, so
 * PreparePrintJob has to have filled the geometry first. A failed read sets `unread`, which stops
 * later drawing.
 */
#include "printing/unitsheet/UnitSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "codelib/ContentReference.h"
#include "core/context/TaskContext.h"
#include "core/layout/CodeLibrary.h"
#include "core/layout/FieldValue.h"
#include "core/messages/CodedMessage.h"
#include "core/layout/TableDirectoryRecords.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace orvenda {
namespace {

void Line(qv::print::PrintCanvas& canvas, int x1, int y1, int x2, int y2) {
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

bool IsTitle(char kind) { return kind == 'T' || kind == 'F'; }

}  // namespace

// Only views are stored, so record and descriptors must outlive the drawing. Code fields are the
// leading run of names beginning with 'Z'; the count stops at the first other name, and CellValue
// adds it to reach the value fields.
bool UnitSheet::SetUnit(std::span<const std::uint8_t> record, int fieldCount,
                        std::span<const qv::FieldDescriptor> fields) {
    record_ = record;
    fields_ = fields;
    fieldCount_ = std::clamp(fieldCount, 0, static_cast<int>(fields.size()));
    codeFields_ = 0;
    while (codeFields_ < fieldCount_ && fields_[static_cast<std::size_t>(codeFields_)].Name[0] == 'Z') ++codeFields_;

    tables.fill({});
    // Without a unit the directory is not read, so a blank sheet cannot fail because of it.
    if (fieldCount_ == 0) return true;
    const qv::TableDirectoryRecords directory =
        qv::ReadTableDirectoryRecords(qv::kBaseTableDirectory, qv::Context().ParaFolder, kTableSlots);
    if (qv::SayTableDirectoryRefused(directory)) return false;
    for (std::size_t k = 0; k < directory.Tables.size(); ++k) {
        const qv::TableParamRecord& table = directory.Tables[k];
        if (table.IsDefined()) tables[k] = {table.Rows, table.Columns, table.ValueA};
    }
    return true;
}

void UnitSheet::LoadItems() {
    shape = {};
    shape.levels = 1;
    items.clear();
    // A format that did not read is said once and drawn from never: a blank sheet would pass for
    // one without items.
    if (unread) return;
    qv::PrintLayoutList list = qv::UnitPrintFormatFile().ReadOrSay();
    if (list.State == qv::CodeFileState::Refused) {
        unread = true;
        return;
    }
    items = std::move(list.Items);
    int levels = 0;
    for (const qv::PrintLayoutItem& item : items) {
        if (item.Level == 1) shape.tableWidth += item.Width;
        if (item.Kind != 'W') shape.boxRows = std::max<int>(shape.boxRows, item.Level);
        levels = std::max(levels, item.Level + (item.LevelTenths != 0 ? 1 : 0));
        if (item.Kind == 'F') shape.hasSubtitle = true;
        if (!IsTitle(item.Kind) && item.Level == 0) shape.hasLevel0Cells = true;
    }
    // A format without lines still divides the page by one.
    shape.levels = std::max(levels, 1);
}

// The items come first because the page fit needs shape.tableWidth. halfGap stays 0 until
// RenderSheet computes the real gap.
void UnitSheet::PreparePrintJob() {
    LoadItems();
    FitPageGeometry(*canvas_, options.bodyFont, {shape.tableWidth, options.leftBlankCharacters, options.topBlankRows},
                    geometry);
    halfGap = 0;
}

void UnitSheet::UseBodyFont() {
    canvas_->SetFont(options.bodyFont);
    canvas_->SetFontHeight(geometry.lineHeight);
}

// Measures a font by selecting it, then puts the body font back so that the text drawn next is not
// affected.
int UnitSheet::FontHeightOf(const qv::print::PrintFont& font) {
    canvas_->SetFont(font);
    const int height = canvas_->FontHeight();
    UseBodyFont();
    return height;
}

// Shares the height left after levels + 6 text lines among the lines, at most one line height
// each, then adds the user's adjustment. With page height 1000, y 100, 10 levels and line height
// 40, room is 260 and the gap 26. An adjustment of 5 makes 31, which needs 1050, so the gap
// returns to 26 and the adjustment is reset to 0.
void UnitSheet::ComputeRowGap() {
    PageGeometry& g = geometry;
    const long long levels = shape.levels;
    const long long room = static_cast<long long>(g.pageHeight) - g.y - (levels + 6) * g.lineHeight;
    long long gap = std::clamp<long long>(room / levels, 0, g.lineHeight);
    gap = std::max<long long>(gap + g.gapAdjust, 0);
    if (gap * levels + (levels + 6) * g.lineHeight + g.y > g.pageHeight) {
        gap = std::max<long long>(room / levels, 0);
        g.gapAdjust = 0;
    }
    g.rowGap = static_cast<int>(gap);
    halfGap = g.rowGap / 2;
}

void UnitSheet::RenderSheet() {
    LoadItems();
    if (unread) return;
    qv::print::PrintCanvas& canvas = *canvas_;
    PageGeometry& g = geometry;
    canvas.BeginDoc();
    // DrawSheet moves y down past the titles, so it must be set back before the gap is computed.
    g.y = g.topEdge;
    ComputeRowGap();
    if (canvas.PenWidth() < 1) canvas.SetPenWidth(1);
    UseBodyFont();
    if (options.tablePosition == kTableCentred) {
        // A page 2000 wide with 80 characters of 20 leaves 400, so the left edge is 200. A table
        // wider than the page starts at 0.
        g.leftEdge = std::max(0, (g.pageWidth - shape.tableWidth * g.charWidth) / 2);
    }
    meaningFault_.clear();
    DrawSheet();
    canvas.EndDoc();
    // A failed meaning list is only known once the cells have been resolved, so the check follows
    // the drawing.
    if (!meaningFault_.empty()) {
        canvas.Clear();  // nothing drawn from it is shown or printed
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", meaningFault_.c_str());
        unread = true;
    }
}

// Centres the text over the table, not the page; a title wider than the table starts at the left
// edge. It returns the height by which the caller moves y.
int UnitSheet::DrawTitle(const std::string& text, const qv::print::PrintFont& font) {
    PageGeometry& g = geometry;
    canvas_->SetFont(font);
    const int x = std::max((shape.tableWidth * g.charWidth - canvas_->TextWidth(text)) / 2 + g.leftEdge, g.leftEdge);
    canvas_->TextOut(x, g.y, text);
    const int height = canvas_->FontHeight();
    UseBodyFont();
    return height;
}

void UnitSheet::DrawSheet() {
    qv::print::PrintCanvas& canvas = *canvas_;
    PageGeometry& g = geometry;
    const int h = g.lineHeight;
    const int cw = g.charWidth;
    // The box top is worked out from the font heights before any title is drawn, because the
    // outline comes first and g.y moves later.
    int boxTop = g.y + FontHeightOf(options.mainFont);
    if (shape.hasSubtitle) boxTop += cw + FontHeightOf(options.subFont);
    boxTop += h;
    if (shape.hasLevel0Cells) boxTop += g.Scale(2);
    const int rowHeight = h + 2 * halfGap;

    // The outline is drawn at twice the pen width, and the old width is restored for the inner
    // rules.
    const int pen = std::max(canvas.PenWidth(), 1);
    canvas.SetPenWidth(2 * pen);
    canvas.Rectangle(g.leftEdge - g.Scale(2), boxTop, g.leftEdge + shape.tableWidth * cw, boxTop + shape.boxRows * rowHeight);
    canvas.SetPenWidth(pen);

    // One running x for each line, index 0 being the line above the box. Items of a line are
    // placed left to right in list order.
    std::vector<int> runningX(static_cast<std::size_t>(shape.levels) + 1, g.leftEdge);
    for (const qv::PrintLayoutItem& item : items) {
        if (item.Kind == 'T') {
            g.y += DrawTitle(item.Name, options.mainFont);
            continue;
        }
        if (item.Kind == 'F') {
            g.y += cw;
            g.y += DrawTitle(item.Name, options.subFont);
            continue;
        }
        const int level = item.Level;
        int& x = runningX[static_cast<std::size_t>(level)];
        const bool twoRows = item.LevelTenths != 0;
        int textY = level == 0 ? boxTop - h - g.Scale(2) : boxTop + (level - 1) * rowHeight + halfGap;
        if (twoRows) textY += item.LevelTenths * h / 10 + halfGap;

        const int width = std::max<int>(item.Width, 0);
        const std::string text = qv::text::CutAt(!item.Content.empty() && HasUnit() ? ResolveContent(item) : item.Name,
                                                 static_cast<std::size_t>(width));
        const int length = static_cast<int>(text.size());
        int textX = x;
        // In a cell 10 wide, up to 8 bytes are indented a full character, 9 bytes half a
        // character, and 10 bytes start at the edge.
        if (length <= width - 2) {
            textX = x + cw;
        } else if (length == width - 1) {
            textX = x + cw / 2;
        }
        if (!text.empty()) canvas.TextOut(textX, textY, text);

        const int right = x + width * cw;
        const int top = boxTop + (level - 1) * rowHeight;
        const int bottom = boxTop + (level + (twoRows ? 1 : 0)) * rowHeight;
        // The kind decides the rules: 'R' has no bottom rule, 'X' no right rule, 'W' neither. A
        // two-line cell has no bottom rule, but its right rule spans both lines.
        if (item.Kind != 'R' && item.Kind != 'W' && !twoRows) Line(canvas, x, bottom, right, bottom);
        if (item.Kind != 'X' && item.Kind != 'W') Line(canvas, right, top, right, bottom);
        // Every cell moves x on, even one without text or rules, so it still holds its place in
        // the line.
        x = right;
    }
}

std::string UnitSheet::ResolveContent(const qv::PrintLayoutItem& item) const {
    std::string content = item.Content;
    qv::NormaliseBlanks(content, qv::kBlanksRemoveAll);
    const qv::ContentReference reference = qv::ParseContentReference(qv::text::UpperCase(content));
    if (reference.Kind == qv::ContentKind::Date) return options.date;
    if (reference.IsCodeField()) {
        if (reference.Field < 1 || reference.Field > codeFields_) return {};
        const std::string value = qv::FieldTextAt(fields_[static_cast<std::size_t>(reference.Field - 1)], record_);
        int fault = 0;
        std::string content = qv::CodeFieldContent(reference, value, &fault);
        // Only the first fault is kept, so the one message RenderSheet shows names the first list
        // that failed.
        if (fault < 0 && meaningFault_.empty()) meaningFault_ = qv::CodeMeaningFaultText(reference.Field, fault);
        return content;
    }
    if (reference.Kind == qv::ContentKind::Cell) {
        return CellValue(reference.Table, reference.Row, reference.Column, item.Kind == 'S');
    }
    return {};
}

// Cells are numbered row by row after the code fields. With 3 code fields, firstCell 1 and 4
// columns, row 2 column 3 is field 3 + 1 + 4 + 3 - 1 = 10, at index 9.
std::string UnitSheet::CellValue(int table, int row, int column, bool separated) const {
    if (table < 1 || table > kTableSlots) return {};
    const SheetTable& t = tables[static_cast<std::size_t>(table - 1)];
    if (row < 1 || row > t.rows || column < 1 || column > t.columns) return {};
    const long long k = static_cast<long long>(codeFields_) + t.firstCell + static_cast<long long>(row - 1) * t.columns +
                        column - 1;
    // A table whose cells lie beyond the record's fields shows nothing.
    if (k < 1 || k > fieldCount_) return {};
    const qv::FieldDescriptor& field = fields_[static_cast<std::size_t>(k - 1)];
    if (field.Type != qv::kFieldScaled32 && field.Type != qv::kFieldDouble) return {};
    const std::size_t need = field.Type == qv::kFieldScaled32 ? 4 : 8;
    // First is 1-based: a double at First 11 needs a record of at least 18 bytes. The check comes
    // before the value is read from those bytes.
    if (field.First < 1 || field.Last < field.First || field.Last > record_.size() || field.First - 1U + need > record_.size()) {
        return {};
    }
    const double value = qv::FieldValueAt(field, record_);
    if (!std::isfinite(value)) return {};
    // The largest double has 309 digits; with sign, point, 15 decimals and terminator that is 327
    // bytes, so it fits.
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp<int>(field.Decimals, 0, 15), value);
    std::string text = buffer;
    if (separated) qv::InsertThousandsSeparators(text);
    return text;
}

}  // namespace orvenda
