/*
 * Edits a named file's block of table values in the fixed-table editor's grid.
 * ShowOutsideDataEditor works in a set order: table record, grid layout, block name, then the read
 * that fills the grid before the form is shown. LoadUnitRecord keeps in shown_ a note of the file
 * as read and in recordPerRow_ the layout it reported, and SaveUnitRecord relies on both when
 * writing back. Ctrl+clicks handled by SzTableMouseDown switch the row and column edit flags from
 * which the save picks its cells.
 */
#include "aggregation/tables/editor/THZBWJBJ.h"

#include <new>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/tables/data/OutsideDataBlockFile.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "platform/files/DriveTable.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"

namespace qv::sumbrant {

THZBWJBJ::THZBWJBJ(QWidget* parent) : THZBBJ(parent) {
    SzTable->OnMouseDown = [this](ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
        SzTableMouseDown(button, shift, x, y);
    };
}

THZBWJBJ::~THZBWJBJ() = default;

std::string THZBWJBJ::BlockPathOf(const std::string& name) {
    std::string bare = name;
    std::string folder = Context().TempFolder;
    if (name.size() >= 2 && name[1] == ':') {
        const char drive = name[0];
        const files::DriveKind kind = files::DriveTable::Instance().Kind(drive);
        // A or B passes with whatever kind of drive is present there; any other letter must be a
        // fixed disk.
        const bool floppy = (drive == 'A' || drive == 'B') && kind != files::DriveKind::Absent;
        if (!floppy && kind != files::DriveKind::Fixed) {
            ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("盘符错").c_str());
            return {};
        }
        // "D:\BLOCK" and "D:BLOCK" both become folder "D:\" and bare name "BLOCK". Only one
        // leading backslash is dropped, and what is left must still pass the name check.
        bare = name.substr(2);
        if (!bare.empty() && bare.front() == '\\') bare.erase(0, 1);
        folder = name.substr(0, 2) + "\\";
    }
    // A typed name never reaches past the folder it names.
    if (!files::IsSafeOutsideName(bare)) {
        ShowPrompt(kPromptPlain, kMessageError, "(%s)%s", name.c_str(), Gb("文件名错").c_str());
        return {};
    }
    return folder + bare;
}

void THZBWJBJ::ShowOutsideDataEditor(int table) {
    EnsureCreated();
    table_ = TableParamRecord{};
    if (!FillTableList(table)) return;
    if (table_.Type != 'X') {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("浮动表不能使用该功能").c_str());
        return;
    }
    if (!PrepareGrid(table)) return;
    std::string name;
    for (;;) {
        name = AskBlankFreeText(Gb("汇总表编辑"), Gb("请输入文件名"), 13);
        if (name.empty()) return;
        // BlockPathOf has already told the user why a name was refused, so the loop just asks
        // again. An empty answer is the way out.
        blockPath_ = BlockPathOf(name);
        if (!blockPath_.empty()) break;
    }
    {
        // Clearing and refilling the list changes its current index, which would otherwise signal
        // a change of unit before the block is loaded.
        const QSignalBlocker quiet(DWList);
        DWList->clear();
        units_.clear();
        DWList->addItem(ui::ToQString(Gb("运行单位之外数据:") + name));
        DWList->setCurrentIndex(0);
        DWList->setEnabled(false);
    }
    shownUnit_ = 0;
    if (!LoadUnitRecord()) return;
    shownTableEntry_ = BBList->currentIndex();
    ShowModal();
}

bool THZBWJBJ::PrepareGrid(int table) { return LayOutGrid(table, true, Gb("裁行标记")); }

bool THZBWJBJ::LoadUnitRecord() {
    std::vector<double> values;
    bool perRow = false;
    ShownFile shown;
    // Noted before the read: a write by another program in between then counts as a change at save
    // time, instead of passing for what is shown.
    if (!shown.Note(blockPath_)) return false;
    try {
        if (OutsideDataBlockFile::Read(blockPath_, table_.Rows, table_.Columns, values, perRow) ==
            OutsideDataBlockFile::State::Refused) {
            ShowPrompt(kPromptPlain, kMessageError, "%s", FileReadFaultText(blockPath_).c_str());
            return false;
        }
    } catch (const std::bad_alloc&) {
        ShowPrompt(kPromptNoMemory, kMessageError, "%s", "");
        return false;
    }
    // Members change only after a successful read, so a failed one leaves the earlier note, layout
    // and grid as they were.
    recordPerRow_ = perRow;
    shown_ = std::move(shown);
    ShowLoadedValues(values);
    return true;
}

int THZBWJBJ::SaveUnitRecord(bool ask) {
    TKvlDataGrid& grid = *SzTable;
    if (!grid.MyModify()) return 0;
    if (ask) {
        const int answer =
            ShowPrompt(kPromptPlain, kMessageYesNoCancel, Gb("(%s)数据被修改,存盘吗?").c_str(), blockPath_.c_str());
        if (answer != 'Y') return answer;
    }
    // The unmarked rows and, within them, the unmarked columns.
    std::vector<int> rows;
    for (int r : ValueGrid().DataRows()) {
        // A true edit flag means unmarked. With row 2 of a 3 by 2 table marked, the block is
        // written as 2 rows by 2 columns, 4 cells.
        if (grid.GetEditRow(r)) rows.push_back(r);
    }
    std::vector<int> columns;
    for (int c = firstDataColumn_; c < firstDataColumn_ + dataColumns_ && c < grid.ColCount(); ++c) {
        if (grid.GetEditCol(c)) columns.push_back(c);
    }
    // With every row or every column marked there is no block to write.
    if (rows.empty() || columns.empty()) {
        grid.SetMyModify(false);
        return 0;
    }
    return FinishSave(blockPath_, [&] {
        std::vector<double> cells;
        cells.reserve(rows.size() * columns.size());
        for (int r : rows) {
            for (int c : columns) cells.push_back(CellLeadingNumber(grid.GetCells(c, r)));
        }
        // The file must still be as noted in shown_. When it is not, faultSaid_ records that the
        // user has already been told.
        if (!shown_.HoldUnchanged()) {
            faultSaid_ = true;
            return false;
        }
        // The hold taken by the check is passed on to the write, leaving no gap for another
        // program. Saved() then makes the file just written the one the next save compares with.
        const bool written = OutsideDataBlockFile::Write(blockPath_, static_cast<int>(rows.size()),
                                                         static_cast<int>(columns.size()), cells, recordPerRow_, shown_.Hold());
        if (written) {
            shown_.Saved();
        } else {
            shown_.Release();
        }
        return written;
    });
}

void THZBWJBJ::SzTableMouseDown(ui::TMouseButton button, ui::TShiftState shift, int x, int y) {
    if (button != ui::mbLeft || !shift.Contains(ui::ssCtrl)) return;
    TKvlDataGrid& grid = *SzTable;
    int col = -1;
    int row = -1;
    grid.MouseToCell(x, y, col, row);
    if (row >= 0 && row < grid.FixedRows() && col >= grid.FixedCols() && col < grid.ColCount()) {
        const bool marked = grid.GetCells(col, 1) == kMark;
        // A column's number can be worked out again when its mark is removed: with 2 fixed
        // columns, grid column 3 gets "2". The old mark state doubles as the new edit flag.
        grid.SetCells(col, 1, marked ? std::to_string(col - grid.FixedCols() + 1) : std::string(kMark));
        grid.SetEditCol(col, marked);
        grid.SetMyModify(true);
    } else if (col >= 0 && col < grid.FixedCols() && row >= grid.FixedRows() && row < grid.RowCount()) {
        // Only a row that holds values can be left out; a heading row stays as it is.
        if (static_cast<std::size_t>(row) >= rowNumbers_.size()) return;
        const std::string& number = rowNumbers_[static_cast<std::size_t>(row)];
        if (number.empty()) return;
        const bool marked = grid.GetCells(1, row) == kMark;
        // The mark overwrote the row's number in the cell, so the number comes back from
        // rowNumbers_.
        grid.SetCells(1, row, marked ? number : std::string(kMark));
        grid.SetEditRow(row, marked);
        // A mark alone changes which cells the block will hold, so it counts as a modification
        // even when no figure was typed.
        grid.SetMyModify(true);
    }
}

QV_REGISTER_FORM(THZBWJBJ)

}  // namespace qv::sumbrant
