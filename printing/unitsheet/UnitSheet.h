#pragma once
// The single-unit sheet: one reporting unit's record laid out as the task's single-unit print
// format (PARA\DHDM.PRN) says: a title line, a subtitle line and a ruled box of cells in lines,
// each cell showing its fixed text or the unit's data (code fields, code meanings, table cells,
// the print date). Plain C++: it draws on a PrintCanvas, which the print form gives over its
// page canvas.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/layout/PrintLayoutItem.h"
#include "core/store/RecordFileFormat.h"
#include "platform/print/PrintCanvas.h"
#include "printing/pagelayout/PageGeometry.h"
#include "printing/pagelayout/PrintSettings.h"

namespace orvenda {

// What the print form's controls say about the look of the sheet.
struct SheetOptions {
    qv::print::PrintFont mainFont;  // ZFont
    qv::print::PrintFont subFont;   // FFont
    qv::print::PrintFont bodyFont;  // BFont
    std::string date;               // DATE, GB2312
    int tablePosition = kTableLeft;
    int leftBlankCharacters = 0;
    int topBlankRows = 2;
};

// What the items of the format say of the sheet as a whole.
struct SheetShape {
    int tableWidth = 0;     // characters: the widths of the line-1 items
    int boxRows = 0;        // the highest line of the items other than 'W'
    int levels = 1;         // the highest line of all items, a two-line cell one more; at least 1
    bool hasSubtitle = false;
    bool hasLevel0Cells = false;  // cells on the line above the box
};

// A table of BT.FHB as a table-cell reference needs it.
struct SheetTable {
    int rows = 0;
    int columns = 0;
    int firstCell = 0;  // the sequence number of its first value field
};

class UnitSheet {
public:
    // Tables A..Y of BT.FHB have a slot; references name A..X.
    static constexpr int kTableSlots = 25;

    explicit UnitSheet(qv::print::PrintCanvas& canvas) : canvas_(&canvas) {}

    // The unit: its record, the descriptors of the database's fields (code fields first) and
    // their count; 0 fields: no unit, every cell shows its own text. Reads the tables of BT.FHB
    // when there is a unit: false, after naming it, when it is there but refused (the sheet
    // would show the unit without its tables). Everything belongs to the caller and lives while
    // the sheet is drawn.
    [[nodiscard]] bool SetUnit(std::span<const std::uint8_t> record, int fieldCount, std::span<const qv::FieldDescriptor> fields);
    bool HasUnit() const { return fieldCount_ > 0; }
    int CodeFieldCount() const { return codeFields_; }

    // Reads DHDM.PRN of the current task into the items and their shape; a missing file gives no
    // items. One there that did not read or was refused is said (once) and sets `unread`:
    // nothing is drawn from it.
    void LoadItems();
    // The geometry for the sheet and the body font; the set-up page is discarded.
    void PreparePrintJob();
    // Opens a document, draws the sheet and closes it. The row gap is computed with y at the top
    // edge, so every redraw lays the rows out alike. A code's meaning list that is there and did
    // not read (or is damaged) is said, naming it, and sets `unread`: a blank meaning would pass
    // for a code the list does not hold.
    void RenderSheet();
    void DrawSheet();
    // What a cell with a content reference shows for the unit; empty when it resolves to nothing.
    // A meaning list that failed is kept for RenderSheet to say.
    std::string ResolveContent(const qv::PrintLayoutItem& item) const;

    SheetOptions options;
    PageGeometry geometry;
    bool unread = false;  // the format, or a meaning list the sheet drew from, did not read
    int halfGap = 0;  // half the row gap: a row is line height + 2 x half gap high
    std::vector<qv::PrintLayoutItem> items;
    SheetShape shape;
    std::array<SheetTable, kTableSlots> tables{};

private:
    void UseBodyFont();
    int FontHeightOf(const qv::print::PrintFont& font);
    void ComputeRowGap();
    int DrawTitle(const std::string& text, const qv::print::PrintFont& font);
    std::string CellValue(int table, int row, int column, bool separated) const;

    qv::print::PrintCanvas* canvas_;
    std::span<const std::uint8_t> record_;
    std::span<const qv::FieldDescriptor> fields_;
    int fieldCount_ = 0;
    int codeFields_ = 0;
    mutable std::string meaningFault_;  // what to say of a meaning list that failed as the sheet was drawn
};

}  // namespace orvenda
