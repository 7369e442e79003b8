#pragma once
// The workbook writer of the table editors' 写文件: one sheet of texts and numbers written as an
// .xlsx file. The workbook is made in a work file beside the target, which replaces the target
// only when every write succeeded; a cell outside the sheet, a text with no UTF-8 form, a
// non-finite number or a failed write make CloseFile false and keep the old file.

#include <memory>
#include <string>
#include <string_view>

namespace qv {

class XLSWrite {
public:
    XLSWrite();
    ~XLSWrite();  // a workbook still open is dropped, the target untouched
    XLSWrite(const XLSWrite&) = delete;
    XLSWrite& operator=(const XLSWrite&) = delete;

    // Windows path of the workbook (GB2312), as the save dialog gave it.
    std::string FileName;
    // The one sheet's name (GB2312; at most 31 characters, none of []:*?/\).
    std::string SheetName = "Sheet1";
    // Font of every written cell.
    std::string FontName = "Arial";
    double FontSize = 10;
    // Grid lines shown on screen; row and column headings are always shown.
    bool GridLines = true;

    // Starts the workbook with its sheet; false (nothing started) when FileName has no host
    // path or the sheet name is refused. A workbook already open is dropped first.
    bool OpenFile();
    // Column and row count from 0. GB2312 text, made UTF-8 here. False, and the workbook marked
    // failed, when no workbook is open, the cell is outside the sheet or the text does not fit.
    bool WriteString(int column, int row, std::string_view gbText);
    bool WriteNumber(int column, int row, double value);
    // Writes the workbook and moves it over FileName; true only when every write since OpenFile
    // succeeded and the file was written and moved whole.
    bool CloseFile();

    bool IsOpen() const;

private:
    struct Book;
    std::unique_ptr<Book> book_;
};

}  // namespace qv
