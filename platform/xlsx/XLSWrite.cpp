/*
 * Writes strings and numbers to a one-sheet workbook through libxlsxwriter. OpenFile sets up a
 * Book around a work file, the write calls fill its sheet, and CloseFile finishes the workbook and
 * commits the work file to the target. A cell that cannot be written marks the book as failed, and
 * CloseFile then drops it without committing.
 */
#include "platform/xlsx/XLSWrite.h"

#include <cmath>
#include <utility>

#include <xlsxwriter.h>

#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

struct XLSWrite::Book {
    explicit Book(const std::string& target) : work(target) {}
    // The workbook goes before the work file, as members are destroyed after this body. The sheet
    // and format belong to the workbook.
    ~Book() {
        if (workbook != nullptr) lxw_workbook_free(workbook);
    }
    files::ReplaceFile work;
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    lxw_format* format = nullptr;
    bool failed = false;
    std::string utf8;  // the text being written, its room kept from cell to cell

    // Must pass before the casts to the library's types: column 65536 would wrap to 0 in the
    // 16-bit lxw_col_t.
    bool InSheet(int column, int row) const {
        return column >= 0 && row >= 0 && column < LXW_COL_MAX && row < LXW_ROW_MAX;
    }
};

XLSWrite::XLSWrite() = default;
XLSWrite::~XLSWrite() = default;

bool XLSWrite::IsOpen() const { return book_ != nullptr; }

bool XLSWrite::OpenFile() {
    // A book still open is discarded here, uncommitted.
    book_.reset();
    std::string sheetName;
    if (!text::TryToUtf8(SheetName, sheetName)) return false;
    std::string fontName;
    if (!text::TryToUtf8(FontName, fontName)) return false;
    if (FileName.empty() || files::ToHostPath(FileName).error != files::PathError::None) return false;

    // Held locally until every step succeeds, so an early return cleans up and leaves IsOpen
    // false.
    auto book = std::make_unique<Book>(FileName);
    const files::HostPath work = files::ToHostPath(book->work.WorkPath());
    if (!work) return false;
    book->workbook = workbook_new(work.path.c_str());
    if (book->workbook == nullptr) return false;
    book->sheet = workbook_add_worksheet(book->workbook, sheetName.c_str());
    if (book->sheet == nullptr) return false;
    worksheet_gridlines(book->sheet, GridLines ? LXW_SHOW_SCREEN_GRIDLINES : LXW_HIDE_ALL_GRIDLINES);
    book->format = workbook_add_format(book->workbook);
    if (book->format == nullptr) return false;
    format_set_font_name(book->format, fontName.c_str());
    format_set_font_size(book->format, FontSize);
    book_ = std::move(book);
    return true;
}

bool XLSWrite::WriteString(int column, int row, std::string_view gbText) {
    if (!book_) return false;
    std::string& utf8 = book_->utf8;
    if (!book_->InSheet(column, row) || !text::TryToUtf8(gbText, utf8) ||
        worksheet_write_string(book_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                               utf8.c_str(), book_->format) != LXW_NO_ERROR) {
        // Stays set: later good cells do not rescue the book.
        book_->failed = true;
        return false;
    }
    return true;
}

bool XLSWrite::WriteNumber(int column, int row, double value) {
    if (!book_) return false;
    // A sheet holds no infinity or NaN: writing one would give a workbook that does not open.
    if (!book_->InSheet(column, row) || !std::isfinite(value) ||
        worksheet_write_number(book_->sheet, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                               book_->format) != LXW_NO_ERROR) {
        book_->failed = true;
        return false;
    }
    return true;
}

bool XLSWrite::CloseFile() {
    if (!book_) return false;
    std::unique_ptr<Book> book = std::move(book_);
    if (book->failed) return false;  // the work file is removed with the book
    // workbook_close frees the workbook even when it fails, so the pointer is taken out first or
    // ~Book would free it again.
    lxw_workbook* workbook = std::exchange(book->workbook, nullptr);
    if (workbook_close(workbook) != LXW_NO_ERROR) return false;
    return book->work.Commit();
}

}  // namespace qv
