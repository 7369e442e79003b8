#pragma once
// Lays one report table out on printed pages and draws them: the print-job geometry from the
// page and the body font, the page driver over column pages and row blocks, and every part of a
// page (title block, unit heading box, header, rules, foot text, footer, body values).
// Plain C++: it draws on a PrintCanvas, which the preview form gives over its page canvas.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/RowBlocks.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/RecordFileFormat.h"
#include "platform/print/PrintCanvas.h"
#include "printing/pagelayout/HeaderTree.h"
#include "printing/pagelayout/PageGeometry.h"
#include "printing/pagelayout/PrintSettings.h"

namespace qv {

class r_open;

// What the preview form's controls say about the look of the pages.
struct PageOptions {
    qv::print::PrintFont mainFont;  // ZFont
    qv::print::PrintFont subFont;   // FFont
    qv::print::PrintFont bodyFont;  // BFont
    int datePosition = kDateNone;
    int pageNumberPosition = kPageNumberCentre;
    int rulingStyle = kRulingClosed;
    std::string date;          // DATE, GB2312
    int tablePosition = kTableLeft;
    std::string secrecyText;   // JMTS
    int secrecyPosition = kSecrecyNone;
    int firstPageNumber = 1;   // BEGINNO
    int leftBlankCharacters = 0;
    int topBlankRows = 2;
};

// Rows of a blank form printed from no data file.
inline constexpr int kBlankFormRows = 15;

// One value of the body: a number, a text (text fields of data files), or nothing.
struct BodyValue {
    enum Kind { None, Number, Text } kind = None;
    double number = 0;
    std::string text;
};

class TablePages {
public:
    explicit TablePages(qv::print::PrintCanvas& canvas) : canvas_(&canvas) {}
    virtual ~TablePages() = default;

    // The table. Arrays belong to the caller and live while pages are drawn.
    qv::TableParamRecord record;
    std::span<const qv::HeaderColumnItem> columns;
    std::span<const qv::HeaderRowItem> rows;  // empty: a table without row items (data files)
    std::vector<ColumnPageLayout> columnPages;
    std::vector<RowBlockLayout> rowBlocks;
    std::string footTextPath;  // a full Windows path; empty: none
    // Values: rows in memory (row r, data column c at [r - 1][c - 1]; rows and columns beyond them
    // print blank), or an open data file with its field descriptors.
    std::span<const std::vector<double>> valueRows;
    qv::r_open* dataFile = nullptr;
    std::span<const qv::FieldDescriptor> dataFields;
    bool valuesPresent = true;
    // A unit table: the unit's code record and the descriptors of its code fields.
    bool hasUnit = false;
    std::span<const std::uint8_t> unitRecord;
    std::span<const qv::FieldDescriptor> unitFields;
    // The first code fields of the task's code structure (its box's layout); the caller reads
    // them and stops at a structure that did not read.
    std::vector<qv::CodeStructureRecord> unitCodes;
    int rowsPerPage = 0;         // data files without row items
    // Tables whose units stand side by side as columns (worksheets, C-type tables): the pages
    // of units, counted in place of the column pages; 0 for every other table.
    int unitPages = 0;
    // The pages of units number the main title's "[]" as the column pages do (all "(一)").
    bool unitPagesInTitle = false;
    // Each page of units spreads over the column pages (detail tables): every row block of
    // column page 0, then of column page 1, ..., before the next page of units.
    bool unitPagesAcrossColumnPages = false;
    int recordCount = 0;         // the data file's record count (15 for a blank form)
    int firstDataColumnOffset = 0;
    // The leading data fields that label a record of a floating table (its name and ordinal):
    // the number row leaves them blank and numbers the value columns after them from 1, as the
    // floating editors do.
    int labelFields = 0;
    std::string yearText;        // for the title macros
    int period = 0;

    PageOptions options;
    PageGeometry geometry;

    int ColumnPageCount() const { return static_cast<int>(columnPages.size()); }
    // Row pages: the row blocks, or the pages of rowsPerPage records without row items.
    int RowPageCount() const;
    int TotalPages() const {
        if (unitPages > 0 && unitPagesAcrossColumnPages) return unitPages * std::max(ColumnPageCount(), 1) * RowPageCount();
        return (unitPages > 0 ? unitPages : ColumnPageCount()) * RowPageCount();
    }

    // The geometry for the current table and fonts; the set-up page is discarded.
    void PreparePrintJob();
    // Opens a document, draws pages first..last (from 1) and closes it. A data file's record
    // that does not read whole sets `unread` and no page is drawn after the one that needed it.
    virtual void RenderPages(int first, int last);
    // The same for a table of unit pages: every row block of unit page u (from 0) before the
    // next unit page, on column page 0; `fill` (u) runs once before the first page of u that is
    // drawn, so that only the pages in the range are filled. A fill that returns false (its
    // records did not read) sets `unread` and draws no page of u or after it.
    void RenderUnitPages(int first, int last, const std::function<bool(int unitPage)>& fill);
    // Whether the last render stopped at values or a foot text that did not read: what it drew
    // is not to be shown or printed. `unreadFile` names a file other than the values' that did
    // not read (empty: the values); `unreadFileDamaged`: it is there and damaged (a code's
    // meaning list), said as such.
    bool unread = false;
    std::string unreadFile;
    bool unreadFileDamaged = false;
    int DrawPage();
    int DrawTitleBlock(int w);
    int DrawUnitTitleBlock(int w);
    int DrawUnitHeadingBox(int w);
    int DrawGridFrame(int headerTop);
    int DrawFootText(int y, bool draw);
    // The foot text is there but did not read: the render stops as for values that did not read.
    void FootTextUnread();
    void DrawPageFooter(int y, int w);
    virtual int DrawPageBody();
    // The row block of the page being drawn (a data file page's own block without row items);
    // nullptr when there is none.
    const RowBlockLayout* CurrentRowBlock() const;
    // Where the first body row's text stands, below the header.
    int BodyTop() const;
    // The x of the text of every visible item of `page` (item numbers from 1; 0 for group
    // headings and items not on the page).
    std::vector<int> ItemTextX(const ColumnPageLayout& page) const;

    // The page being drawn: column page and row block from 0, page number from 1.
    int currentColumnPage = 0;
    int currentRowBlock = 0;
    int pageNumber = 0;

protected:
    qv::print::PrintCanvas& Canvas() { return *canvas_; }
    // The value of data column `field` (from 1) in value row `row` (from 1).
    BodyValue ReadValue(int row, int field);
    // Texts and positions of the current page's visible items.
    std::vector<HeaderTreeEntry> PageEntries(std::vector<int>& itemOfEntry);

private:
    // Opens the document with the pen and body font set and y at the top.
    void BeginDocument();
    // Draws page `number`, on a new page when one was drawn before.
    void DrawNumberedPage(int number, bool& drawn);
    void UseBodyFont();
    void DrawSecrecyMark(int w);
    int DrawCentredTitle(const std::string& text, const qv::print::PrintFont& font, int w);
    std::string MainTitleText() const;

    qv::print::PrintCanvas* canvas_;
    RowBlockLayout fileBlock_;      // the row block of a data file page
    int headerBottom_ = 0;
    // The data file's record last read whole, so that a row's fields cost one read; 0: none.
    // Set back at every render and page body, as the file may have changed in between.
    std::int32_t recordRow_ = 0;
    std::vector<std::uint8_t> recordBytes_;
    // The foot text's lines as read once per job (PreparePrintJob reads it again): every render
    // of the job, the screen's and the print's, draws the same text, and a read that fails stops
    // the first render, not the redraw after a print that was made.
    struct FootText {
        std::string path;
        bool unread = false;
        std::vector<std::string> lines;
    };
    std::optional<FootText> footText_;
    const FootText& LoadFootText();
};

// "(一十)": the column page number in Chinese numerals, one character per decimal digit.
std::string ChinesePageNumber(int n);
// Right-aligns `text` in a field of (length + width + 1) / 2 characters: centred in a column of
// `width` characters.
std::string CentredText(const std::string& text, int width);
// The item text without up to two leading marks '@', '#' or '!'.
std::string WithoutMarks(const std::string& text);

}  // namespace qv

// Orvenda's forms name the shared layout as their own.
namespace orvenda {
using qv::PageOptions;
using qv::kBlankFormRows;
using qv::BodyValue;
using qv::TablePages;
using qv::ChinesePageNumber;
using qv::CentredText;
using qv::WithoutMarks;
using qv::ColumnGroup;
using qv::ColumnPageLayout;
using qv::RowBlockLayout;
using qv::RowSubBlock;
}  // namespace orvenda
