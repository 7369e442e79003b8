#pragma once
// Sumbrant's task picker "选择任务:": the per-unit program's picker over CONFIG.QVH and SET.QVH.
// The chosen task becomes current, and for a monthly or quarterly task Sumbrant's month or
// quarter menu pops up next.

#include "core/shell/TPICK_RW.h"

namespace qv::sumbrant {

class TPICK_RW : public orvenda::TPICK_RW {
public:
    explicit TPICK_RW(QWidget* parent = nullptr);

protected:
    MainWindow* Owner() const override;
};

// The picker start-up creates.
extern TPICK_RW* PICK_RW;

}  // namespace qv::sumbrant
