#pragma once
// "汇总任务管理": the per-unit program's task manager over the aggregation family: CONFIG.QVH
// and SET.QVH, the .QH3 task folders (PARA, DATA, SING). It lists the tasks of a set, makes one
// current (asking for the month or quarter), adds (TZSXRW), modifies (TXGRW) and deletes tasks,
// and finds lost tasks again from their folders (寻找, twins kept by PARA\BT.HZB). Every task
// record stays in the list until it is deleted, whatever became of its folder.

#include <memory>

#include "core/taskmgr/TRWGL.h"

namespace qv::sumbrant {

class TRWGL : public orvenda::TRWGL {
public:
    static constexpr int kHelpContext = 26200;

    explicit TRWGL(QWidget* parent = nullptr);

    // Rewrites CONFIG.QVH sorted (without record k, 0 none) and lists the chosen set's tasks;
    // with selectCurrent the current task's set and row. The number of tasks left.
    int RefreshTaskList(int k, bool selectCurrent) { return FillTaskGrid(k, selectCurrent); }

protected:
    std::unique_ptr<orvenda::TZSXRW> MakeAddDialog() const override;
    std::unique_ptr<orvenda::TXGRW> MakeModifyDialog() const override;
};

}  // namespace qv::sumbrant
