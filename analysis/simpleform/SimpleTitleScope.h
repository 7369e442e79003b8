#pragma once
// The scope controls of a simple table's title tab as plain state: 单任务简表 (with 跨月 in a
// monthly or quarterly task) or 跨年度简表（同集）. The record's scope code turns into the three
// controls and back, and the clicks follow the same rules, so the form only copies this state
// onto its widgets.

#include "analysis/estimationdefinition/TitleScope.h"

namespace qv {

struct SimpleScopeControls {
    ScopeOption Drw;   // 单任务简表
    ScopeOption Knd;   // 跨年度简表（同集）
    ScopeOption Kybz;  // 跨月
    bool operator==(const SimpleScopeControls&) const = default;
};

// The controls for a stored scope code in the current period (0: annual). A stored 1000 shows
// as 1100; a code that is none of 0, 1000, 1100, 20100, 21100 shows as 0 with 跨月 unchecked.
SimpleScopeControls SimpleScopeControlsFor(int stored, int period);
// The code the controls stand for: 0 or 1100 for a single task, 20100 (annual) or 21100
// (monthly or quarterly) across years.
int SimpleScopeCodeOf(const SimpleScopeControls& controls, int period);
void ClickSimpleSingleTask(SimpleScopeControls& controls, int period);
void ClickSimpleAcrossYears(SimpleScopeControls& controls);

}  // namespace qv
