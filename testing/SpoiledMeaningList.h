#pragma once
// The sample task's meaning list of its main codes (PARA\DMJG.001), and the ways a meaning list
// can be there and not read, each with what a reader of it says, for the runs whose formulas
// read meanings.

#include <functional>
#include <string>
#include <vector>

#include "testing/MachineRoot.h"

namespace qv::test {

// U0001 and U0003 mean "朝阳区", U0004 "丰台区"; the other units' codes are not in the list.
void WriteSampleMeaningList();

// The list's Windows path in the current task.
std::string SampleMeaningListPath();

struct SpoiledFile {
    const char* name;
    std::function<void()> spoil;  // done after the sound file is written back
    std::string said;             // what a reader says of it (GB2312)
};

// The ways to spoil the meaning list of code field k as it now is: not a record file and cut
// short (damaged), and an open that fails (a read that failed). A fault injected is cleared by
// the caller.
std::vector<SpoiledFile> SpoiledMeaningLists(const MachineRoot& machine, int k = 1);

}  // namespace qv::test
