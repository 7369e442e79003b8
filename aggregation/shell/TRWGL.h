#pragma once
// "汇总任务管理": the per-unit program's task manager over CONFIG.QVH and the .QH3 task folders
// (PARA, DATA, SING). It lists, chooses, adds, modifies and deletes aggregation tasks; finding
// lost tasks from their folders is not offered here.

#include "core/taskmgr/TRWGL.h"

namespace qv::sumbrant {

class TRWGL : public orvenda::TRWGL {
public:
    static constexpr int kHelpContext = 26200;

    explicit TRWGL(QWidget* parent = nullptr);
};

}  // namespace qv::sumbrant
