#pragma once
// "设定组合顺序": the running units that printed combinations take, and their sequence. The
// person marks units in the order wanted; each mark's number becomes the unit's
// CombinationOrder when confirmed.

#include "core/helpers/WorkCopies.h"
#include "platform/ui/TForm.h"

class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace qv::sumbrant {

class TZHSX : public ui::TForm {
public:
    explicit TZHSX(QWidget* parent = nullptr);

    TMyStringGrid* XZDW;
    QPushButton* OK;
    QPushButton* Exit;

    // Lists the units of the current task with their orders as marks and shows the dialog;
    // without units says "没有运行单位" and shows nothing. The list file is held from this read
    // until the orders are stored or the dialog closes: one another program holds for writing
    // is said to be in use, and nothing is shown.
    void ShowCombinationOrder();
    // Stores the marks as the units' orders and closes.
    void OKClick();
    void ExitClick();

protected:
    void FormCreate() override;
    void FormKeyPress(char& key) override;

private:
    WorkCopies holds_;  // PARA\YXDW.QVH, from its read to the store
};

}  // namespace qv::sumbrant
