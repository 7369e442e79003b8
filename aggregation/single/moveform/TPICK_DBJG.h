#pragma once
// "选择文件" for single-table results: the results of one table of the current aggregation task
// with their size, date and time, one or several chosen.

#include <string>
#include <string_view>
#include <vector>

#include "core/helpers/FileList.h"
#include "core/pickers/FilePickForm.h"

namespace qv::sumbrant {

class TPICK_DBJG : public FilePickForm {
public:
    explicit TPICK_DBJG(QWidget* parent = nullptr);

    void SetTable(int table) { table_ = table; }

protected:
    void FormShow() override;
    std::vector<FileFindRecord> ListFiles() const override;
    void SayNothingChosen() const override;

private:
    int table_ = 0;
};

// Several results of single table n of the current task, chosen under `caption` (GB2312):
// their number and names in list order; 0 when the table has none ("结果不存在") or the person
// left without choosing.
int PickSingleTableResults(int table, std::vector<std::string>& names, std::string_view caption);

}  // namespace qv::sumbrant
