#pragma once
// The machine root a new user made by hand through the program's own forms on an empty machine
// (testing/fixtures/new-user-root): task 月报测试 (monthly, 2026, period 3) with one base table
// 工业企业主要指标 / 主要指标表 (3 x 3 header, audit and compute formulas), the code library QY
// of three enterprises, the database QY.263 with one unit's values and its text export QY.ASI.

#include "testing/MachineRoot.h"

namespace qv::test {

// Copies the root into `machine` (the programs write into it) and makes its task current from
// its task list, as the main window does at start.
void UseNewUserRoot(const MachineRoot& machine);

}  // namespace qv::test
