#pragma once
// Sumbrant's task picker "选择任务:": the per-unit program's picker over CONFIG.QVH and SET.QVH.
// The chosen task becomes current, and for a monthly or quarterly task Sumbrant's month or
// quarter menu pops up next.

#include "core/shell/TPICK_RW.h"

namespace qv::sumbrant {

class TPICK_RW : public orvenda::TPICK_RW {
public:
    explicit TPICK_RW(QWidget* parent = nullptr);

    // Rewrites CONFIG.QVH sorted (without record k, 0 none) and lists the chosen set's tasks;
    // with selectCurrent the current task's set and row. The number of tasks left.
    int RefreshTaskList(int k, bool selectCurrent) { return FillTaskGrid(k, selectCurrent); }

protected:
    MainWindow* Owner() const override;
};

// The picker start-up creates.
extern TPICK_RW* PICK_RW;

}  // namespace qv::sumbrant
