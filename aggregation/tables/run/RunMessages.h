#pragma once
// What the aggregation run says, and the units it works on.

#include <vector>

namespace qv::aggrun {

// "硬盘错误/硬盘没有空间": a write of the run failed.
void ShowDiskError();
// The units of a run: ascending, each once, from 1 to `most`.
std::vector<int> OrderedUnits(const std::vector<int>& units, int most);
// Records read at once: about a megabyte of records of `recordBytes` each, at least one.
int RecordsPerBlock(int recordBytes);

}  // namespace qv::aggrun
