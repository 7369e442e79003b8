#pragma once
// The values of a floating table's records held together, record after record with n values
// each, and what the grid menus of the floating editors (both programs) do with them. `type`
// 'F' shows one record per grid row with its values across; 'C' one record per grid column with
// its values down. Menu codes are the data grid's: 1 删除一行, 2 插入一行, 3 删除一栏, 4 插入一栏,
// 5 单栏上移, 6 单栏下移, 7 单行左移, 8 单行右移, 9 块复制, 10 块粘贴, 11 全清, 12 行栏运算.

#include <span>
#include <vector>

namespace qv {

enum class FloatingMenuStep { None, Shift, AddEnterprise, DeleteEnterprise, Copy, Paste, RowColCommand, Clear };

// F tables add and delete enterprises with the row codes (2, 1), C tables with the column codes
// (4, 3); the other of the two pairs inserts and deletes a value place in every record.
FloatingMenuStep FloatingMenuStepOf(char type, int code);

// The shift of `code` (one FloatingMenuStepOf calls Shift) at `record` and value `value`, both
// from 0: a value place deleted or inserted in every record, the values of one record moved
// along it, or one value place moved across the records. The place freed at the end gets 0.
// False (nothing changed) for another code or a place outside.
bool ShiftFloatingValues(std::span<double> all, int n, char type, int code, int record, int value);

// The block over `lines` x `across` as the grid shows it (F: records x values, C: values x
// records), line after line; places outside read 0.
std::vector<double> CopyFloatingBlock(std::span<const double> all, int n, char type, std::span<const int> lines,
                                      std::span<const int> across);

// A block of `rows` x `cols` values written from `record`, `value` on as the grid shows it (F:
// rows over records downward, columns over values to the right; C: rows over values, columns over
// records). Rows stop at the last line; the rest of a row past the last place is skipped; a
// value that is not finite is not stored.
void PasteFloatingBlock(std::span<double> all, int n, char type, int record, int value, int rows, int cols,
                        std::span<const double> block);

}  // namespace qv
