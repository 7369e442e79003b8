#pragma once
// "选择运行单位": the running units of the current task listed " 001. 名称", one of them chosen.
// The aggregation run asks with it for the unit that receives the summed data, and may offer one
// more row for the data outside the running units.

#include <string>

#include "core/blocks/ItemRecords.h"
#include "platform/ui/TForm.h"

class QLabel;
class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace qv::sumbrant {

class TPICK_DW : public ui::TForm {
public:
    explicit TPICK_DW(QWidget* parent = nullptr);

    QLabel* Panel1;
    TMyStringGrid* XZDW;
    QPushButton* OK;
    QPushButton* Exit;

    void OKClick();
    void ExitClick();
    // The chosen row (from 1); 0 when the dialog was left without a choice.
    int Chosen() const { return chosen_; }
    // Lists `rows` (the second column's texts), selects row `select` (from 1) and scrolls it to
    // the eighth visible row.
    void FillRows(const std::vector<std::string>& rows, int select);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    int chosen_ = 0;
};

// Lets the person choose one running unit of the current task: `initial` selected at first (the
// first unit when beyond the list), `caption` the window's. With `offerOutside` and at most 22
// units one more row stands for the data outside the units. The chosen unit's number, n + 1 for
// that row, 0 when left without a choice or when there are no units ("没有运行单位"). `out`
// receives the chosen unit's record (all zero for the extra row or no choice).
int PickRunningUnit(int initial, RunningUnitRecord& out, bool offerOutside, const std::string& caption);

}  // namespace qv::sumbrant
