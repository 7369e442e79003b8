#pragma once
// The merge and split form "数据库合并分离": the units of the chosen databases listed together
// in main-code order (forty rows at a time from the work file DATA\NEW), duplicate groups in
// teal and gray; duplicates dropped from the marks (剔除重户), the groups visited (上一重户企业,
// 下一重户企业), and the chosen units saved as one database (挑选存盘) or split by the leading
// characters of the main code (按位存盘). The work is done by tables/dbmanage/MergeWork.

#include <string>
#include <vector>

#include "core/store/r_open.h"
#include "tables/dbmanage/MergeWork.h"
#include "tables/unitlist/MarkedListForm.h"

class QPushButton;

namespace orvenda {

class TDB_HB : public qv::MarkedListForm {
public:
    explicit TDB_HB(QWidget* parent = nullptr);
    ~TDB_HB() override;

    // Builds the work file from `names` (databases of DATA), shows the form modally and deletes
    // the work file when it closes.
    void MergeAndShow(const std::vector<std::string>& names);
    void ShowPage() override;
    // 1 when databases were produced.
    int SaveRecords(int mode);

    const qv::MergeWork& Work() const { return work_; }

    void TxjkClick();
    void AwjkClick();
    void DelCHClick();
    void sbtnBeforeClick();
    void sbtnNextClick();

protected:
    void FormCreate() override;

private:
    // The work record behind a data row (from 0) and its group.
    qv::MergeRow RowRecord(int i);
    // True after naming the work file when `row` did not read.
    bool SayUnread(const qv::MergeRow& row);
    void GoToGroup(int first, int last);

    qv::r_open file_;
    qv::MergeWork work_;
    bool pageUnread_ = false;  // a row of the page shown last did not read

    QPushButton* DelCH;
    QPushButton* sbtnBefore;
    QPushButton* sbtnNext;
    QPushButton* Txjk;
    QPushButton* Awjk;
    QPushButton* Exit;
};

}  // namespace orvenda
