#pragma once
// "修改任务" of the aggregation program: the per-unit program's dialog over the aggregation
// family. Only 确定 applies a change; an identifier that cannot name a folder is refused with
// "任务标识符错" before any folder moves, and the task's record changes only once its folder
// stands at its new place (renamed on its drive, copied to another one).

#include "core/taskmgr/TXGRW.h"

namespace qv::sumbrant {

class TXGRW : public orvenda::TXGRW {
public:
    explicit TXGRW(QWidget* parent = nullptr);
};

}  // namespace qv::sumbrant
