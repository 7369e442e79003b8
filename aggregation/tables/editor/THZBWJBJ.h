#pragma once
// The outside-data block editor (form HZBWJBJ): the fixed-table editor over a block of one
// table's values that belongs to no running unit, a record file the user names (kept in the
// install root's TEMP folder, or on a floppy or fixed disk). Its grid always numbers the rows
// and the columns; a Ctrl+click on a row's or a column's number marks it "**", and a marked row
// or column is read-only and left out of the saved block. Audit, compute, print, the grid menu
// and the table list are the fixed-table editor's.

#include <string>
#include <string_view>

#include "aggregation/tables/editor/THZBBJ.h"
#include "platform/ui/Keys.h"

namespace qv::sumbrant {

class THZBWJBJ : public THZBBJ {
public:
    explicit THZBWJBJ(QWidget* parent = nullptr);
    ~THZBWJBJ() override;

    // Asks for the block's name and shows table `table` (from 1) over the block modally. Nothing
    // is shown for a floating table, a table that cannot be laid out, a block that cannot be
    // read, or when no name is given.
    void ShowOutsideDataEditor(int table);

    bool PrepareGrid(int table) override;
    // Reads the block into the grid (a missing block reads as zeros). False after "不能读取该
    // 文件!", the grid as it was.
    bool LoadUnitRecord() override;
    // Writes the unmarked rows and columns, in order, as the block; user integers 2 and 3 their
    // counts. Asked ('N' No, 'C' Cancel) the answer, nothing written; 'C' after a failed write
    // ("硬盘错误/硬盘没有空间"), the old block kept and the grid still modified.
    int SaveUnitRecord(bool ask) override;

    // A left click with Ctrl on a row's or column's fixed cells marks or unmarks it.
    void SzTableMouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y);

    // The block's path as the editor reads and writes it.
    const std::string& BlockPath() const { return blockPath_; }
    // A typed block name made a path: "X:" names a floppy or fixed disk's root, anything else
    // the install root's TEMP folder. Empty after "盘符错" or "(%s)文件名错" (said here).
    static std::string BlockPathOf(const std::string& name);

protected:
    int PreviousPeriodUnit() const override { return 0; }

private:
    static constexpr const char* kMark = "**";

    std::string blockPath_;
    bool recordPerRow_ = false;
};

}  // namespace qv::sumbrant
