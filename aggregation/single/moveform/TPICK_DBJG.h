#pragma once
// "选择文件" for single-table results: the results of one table of the current aggregation task
// with their size, date and time, one or several chosen.

#include <string>
#include <string_view>
#include <vector>

#include "core/helpers/FileList.h"
#include "core/pickers/PickListForm.h"

namespace qv::sumbrant {

class TPICK_DBJG : public PickListForm {
public:
    explicit TPICK_DBJG(QWidget* parent = nullptr);

    void SetTable(int table) { table_ = table; }
    // The names chosen by the last confirmation, in list order; empty when the form was left.
    const std::vector<std::string>& Chosen() const { return chosen_; }

protected:
    void FormShow() override;
    void OKClick() override;

private:
    int table_ = 0;
    std::vector<FileFindRecord> files_;
    std::vector<std::string> chosen_;
};

// Several results of single table n of the current task, chosen under `caption` (GB2312):
// their number and names in list order; 0 when the table has none ("结果不存在") or the person
// left without choosing.
int PickSingleTableResults(int table, std::vector<std::string>& names, std::string_view caption);

}  // namespace qv::sumbrant
