#pragma once
// The find dialog "查找", made once at start-up and kept for the run so that the text searched
// for last is offered again. It only collects the text: the form that owns an editor puts the
// editor's selection into FindText, calls Execute, and searches its own editor for FindText.

#include "core/find/TKvlFindBase.h"

namespace qv {

class TKvlFind : public TKvlFindBase {
public:
    explicit TKvlFind(QWidget* parent = nullptr);
    ~TKvlFind() override;
};

// The find dialog start-up makes (nullptr before).
extern TKvlFind* KvlFind;

}  // namespace qv
