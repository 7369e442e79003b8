#pragma once
// The simple-table editor's work without widgets: the result's copy JSTJ\DAT.$$$ and the items
// of the table's header as the editor shows them (X left out, L and H shown as V, W as C), the
// grid's window of 40 rows by 12 columns shown from and committed into the copy, the block
// commands (insert, copy the row above, copy to and paste from the clip file JBBJ.@@@, delete),
// renumbering, the values a row/column command works on, the sort key of a column, the save
// that puts the copy in place of the result, and the rows of the workbook. Records come from
// other runs and disks: a text without its zero, a number that is not finite or a clip file
// whose counts lie is read within its record and never written past one.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/sort/RecordSort.h"
#include "core/store/r_open.h"

namespace qv {

class XLSWrite;

// The cells of the editor's grid as the window sees them; the form puts its grid behind it.
class ResultWindowCells {
public:
    virtual ~ResultWindowCells() = default;
    virtual int RowCount() const = 0;
    virtual int ColCount() const = 0;
    virtual int FixedRows() const = 0;
    virtual int TopRow() const = 0;
    virtual int LeftCol() const = 0;
    virtual std::string Cell(int col, int row) const = 0;
    virtual void SetCell(int col, int row, const std::string& text) = 0;
};

class SimpleResultWork {
public:
    static constexpr int kWindowRows = 40;
    static constexpr int kWindowColumns = 12;

    // One grid column: an item other than Z, where its field lies in the record.
    struct Column {
        HeaderColumnItem Item;  // attribute C, F, N or V
        int Offset = 0;         // from 0
        int Size = 0;
    };

    // Damaged: the result's header is not one ("结果文件已损坏"); Unread: it is there but did not
    // read (its path said); CopyNotWritten: the work copy could not be written (a full disk; its
    // path said); CopyUnread: the work copy made of it did not read (CopyPath() said).
    enum class [[nodiscard]] Opened { Yes, Mismatch, Missing, Damaged, Unread, CopyNotWritten, CopyUnread };

    SimpleResultWork() = default;
    ~SimpleResultWork();
    SimpleResultWork(const SimpleResultWork&) = delete;
    SimpleResultWork& operator=(const SimpleResultWork&) = delete;

    // The items of JBBHBT.nnn as the editor shows them, in file order (Z items kept for the
    // header's levels); the columns and the record length they imply.
    void SetItems(std::vector<HeaderColumnItem> header);
    const std::vector<HeaderColumnItem>& Items() const { return items_; }
    const std::vector<Column>& Columns() const { return columns_; }
    int ImpliedLength() const { return implied_; }
    bool HasRowNumbers() const;

    // DAT.$$$ made from JSTJ\<name> (emptied when there is no such result) and opened: Yes when
    // its records have the implied length; Mismatch ("结果文件与参数不符", the copy deleted);
    // Missing ("结果文件不存在").
    Opened Open(std::string_view name);
    // Only whether JSTJ\<name> has the implied length (its header alone); the copy untouched.
    // Missing only when there is no such file.
    Opened Check(std::string_view name) const;
    void Close();
    // Closes and deletes DAT.$$$.
    void Discard();
    bool IsOpen() const { return file_.IsOpen(); }
    int Count() const { return file_.IsOpen() ? file_.RecordCount() : 0; }

    // A field's text as the grid shows it: C as stored (up to its zero or its width), F and N
    // with the item's decimals (a value that is not finite as empty), V "%ld".
    std::string Text(std::span<const std::uint8_t> record, int column) const;
    // Puts a cell's text into a field: C cut to WIDTH on a character boundary, F and N read as a
    // number (0 when it is none or not finite), V as an integer.
    void Put(std::span<std::uint8_t> record, int column, std::string_view text) const;
    // Record n; empty when it did not read (Unread() then says so).
    std::vector<std::uint8_t> Record(int n);
    bool Write(int n, std::span<const std::uint8_t> record);
    // True when every field is empty: text blank, number below 0.00001 in size, integer 0.
    bool IsEmpty(std::span<const std::uint8_t> record) const;

    // The window: rows from the grid's top row, up to 40, columns from its left column, up to
    // 12. Rows past the last record are cleared, keeping their number. False when its records
    // did not read whole (a failing disk): they show empty, and the window is not committed.
    bool ShowWindow(ResultWindowCells& cells);
    // The cells of the window last shown back into their records (other fields kept); an empty
    // last grid row is cut off the file. The record count. When the window's records did not read
    // whole, now or when it was shown, nothing is written and Unread() says so.
    int CommitWindow(ResultWindowCells& cells);
    // The last commit, block command, renumbering, value read or write wrote nothing: records it
    // works on did not read.
    bool Unread() const { return unread_; }
    // The work copy's path, for the message of a read that failed.
    std::string CopyPath() const;

    // Block commands on records (from 1). Each returns the number of grid rows it added (a
    // negative number: removed), 0 when it did nothing (also when a record it moves or copies
    // did not read: Unread()).
    int InsertRow(int n);
    int CopyRowAbove(int n);
    // Records first..last into the clip file (clip kind, column): the fields of the columns as
    // text joined by "|". False when the file could not be written or a record did not read.
    bool CopyToClip(int first, int last, int clipKind, int clipColumn, const std::string& clipPath);
    // The clip file's rows inserted before record n (appended past the end), each row's texts
    // put into the columns in order.
    int Paste(int n, const std::string& clipPath);
    int DeleteRows(int first, int last);
    // 排行号: from record n's first V value v, every following record gets v + 1, v + 2, ... in
    // each V field. False without a V column or when the records did not read (nothing written).
    bool Renumber(int n);

    // The values a row/column command works on: one row per record, one column per grid
    // column (F and N values, C and V 0), nothing when the records did not read; their
    // decimals; the values written back (false, nothing written, when the records did not read).
    std::optional<std::vector<std::vector<double>>> Values();
    std::vector<std::int8_t> ValueDecimals() const;
    bool PutValues(const std::vector<std::vector<double>>& values);
    // The sort key of grid column k (from 1).
    std::optional<SortKey> KeyOf(int column) const;
    r_open& File() { return file_; }

    // The copy in place of JSTJ\<name> (written whole, then replacing it); with no record left
    // the result is deleted (not MMM.PRN). The copy is reopened either way. False when the
    // result could not be written (Unread() when the copy did not read); it is then as it was.
    bool Save(std::string_view name);

    // Rows of the workbook: texts and numbers of one record (C empty when blank, others a number
    // or nothing).
    struct Cell {
        bool IsNumber = false;
        double Number = 0;
        std::string Text;  // GB2312
        bool Empty = true;
    };
    std::vector<Cell> WorkbookRow(std::span<const std::uint8_t> record) const;

    // The sheet's last row (from 0).
    static constexpr int kLastSheetRow = 1048575;
    struct Workbook {
        bool Written = false;  // the workbook closed whole
        int Records = 0;       // records written
        bool Cut = false;      // the records went past the sheet's last row
        bool Unread = false;   // records did not read: the workbook dropped, its file untouched
    };
    // The result into an open workbook and the workbook closed: `title` at (1, 0), each item's
    // caption at (its column, its level) (a Z item stands above the next column), then one row
    // per record from the row below the deepest level: texts when not empty, numbers.
    Workbook WriteWorkbook(XLSWrite& book, std::string_view title);

private:
    bool Reopen();
    // Records first.. (count of them) into `block`; zero where there is no record. False when a
    // record the copy holds did not read (zeros in its place).
    [[nodiscard]] bool ReadBlock(int first, int count, std::vector<std::uint8_t>& block);
    bool WriteBlock(int first, int count, const std::uint8_t* block);
    // One cell of the workbook, its text within the record.
    struct CellView {
        bool IsNumber = false;
        double Number = 0;
        std::string_view Text;
        bool Empty = true;
    };
    CellView WorkbookCell(std::span<const std::uint8_t> record, std::size_t column) const;

    std::vector<HeaderColumnItem> items_;
    std::vector<Column> columns_;
    int implied_ = 0;
    r_open file_;
    std::vector<std::uint8_t> windowRecords_;  // the window's records, read and written whole
    int windowTop_ = -1;
    int windowLeft_ = 1;
    bool windowUnread_ = false;  // the window shown did not read whole: its empty cells are no edits
    bool unread_ = false;
};

}  // namespace qv
