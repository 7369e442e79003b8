#pragma once
// The form "汇总数据卸出、装入与删除": the whole DATA folder of the current aggregation task
// unloaded to a floppy set "QH3DATA" on A: or B:, loaded back, or deleted. The grid lists the
// task's tables for information only. A task whose DATA is empty can only load. The work is
// done by exchange/transfer.

#include <string>
#include <vector>

#include "exchange/transferform/TransferTabsForm.h"

namespace qv::sumbrant {

class THZDBZX : public ::orvenda::TransferTabsForm {
public:
    explicit THZDBZX(QWidget* parent = nullptr);
    ~THZDBZX() override;

    // Counts the DATA files, fills the drives, lists the tables and shows the form; 1.
    int PrepareAndShow();
    // The files of DATA, counted again; their number.
    int CountDataFiles();

    int UnloadData();
    int LoadData();
    int DeleteData();

    // Every target is a floppy drive, named by the chosen entry.
    int CheckTarget(int mode) override;

protected:
    int ListRows(int source) override;
    int TaskRowCount() const override { return static_cast<int>(files_.size()); }
    int HelpOf(int tab) const override;
    void Unload(int kind) override;
    int Load(int kind) override;
    bool DeleteMarked() override;
    void GridStateChanged() override;

private:
    std::vector<std::string> files_;
};

}  // namespace qv::sumbrant
