#pragma once
// "增设新任务" of the aggregation program: the per-unit program's dialog over the aggregation
// family (CONFIG.QVH, .QH3 folders with PARA, DATA and SING, the fixed disks of C: to V: at most
// six, no transfer mark, "任务在根目录" / "任务在子目录").

#include "core/taskmgr/TZSXRW.h"

namespace qv::sumbrant {

class TZSXRW : public orvenda::TZSXRW {
public:
    explicit TZSXRW(QWidget* parent = nullptr);
};

}  // namespace qv::sumbrant
