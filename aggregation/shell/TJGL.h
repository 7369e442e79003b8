#pragma once
// Sumbrant's "任务集管理": the per-unit program's task-set manager over SET.QVH and CONFIG.QVH.
// Both lists are written whole through work files only on 确定, the current task and period
// kept; closing after changes asks "任务集有调整,是否放弃?" and only Yes drops them.

#include "core/taskmgr/TJGL.h"

namespace qv::sumbrant {

class TJGL : public orvenda::TJGL {
public:
    static constexpr int kHelpContext = 26100;

    explicit TJGL(QWidget* parent = nullptr);

protected:
    void FormCloseQuery(bool& canClose) override;
};

}  // namespace qv::sumbrant
