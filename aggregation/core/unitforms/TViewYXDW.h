#pragma once
// "浏览运行单位": where 读文件 of the running-unit editor takes units from: the list of an
// aggregation task (tab "运行单位") or a block file of TEMP or elsewhere (tab "临时文件"), written
// over the editor's rows or inserted before its current row.

#include "core/sources/BlockSourceDialog.h"

namespace qv {
class ParaEditGrid;
}

namespace qv::sumbrant {

class TViewYXDW : public BlockSourceDialog {
public:
    explicit TViewYXDW(QWidget* parent = nullptr);

    // Shows the dialog and puts the chosen source's units into `grid` (its data rows now
    // `rowCount`): over every row ("覆盖方式写入") or before the current row. The grid's new
    // number of data rows; 0, the grid untouched, when cancelled or nothing could be taken.
    int TakeUnits(int rowCount, ParaEditGrid* grid);
    // The list of the current tab.
    void FillList();

protected:
    void FormShow() override;
    void FormKeyPress(char& key) override;
    void FillSourceList() override;
    void BlockReadChange() override;
    void BlockReadChanging() override;
};

}  // namespace qv::sumbrant
