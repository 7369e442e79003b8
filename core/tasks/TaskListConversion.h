#pragma once
// Task lists written with the older record layout are converted in place at start-up, for both
// programs' lists. The older record is 47 bytes: the fields of TaskRecord one byte earlier and
// without set identifier, transfer mark and location:
//   0 31  task name, zero-terminated
//  31  1  drive letter
//  32  9  folder identifier, zero-terminated
//  41  1  period kind
//  42  5  year, four digits and a zero
// A converted task lies in the root of its drive and belongs to no set.

#include <chrono>
#include <functional>

namespace qv {

inline constexpr int kOldTaskRecordLength = 47;

// Converts list `which` (kUnitTaskList, kAggTaskList) of the install root when it holds
// old-layout records: the list becomes 72-byte records with the same user integers 1 and 2, the
// old list is kept as CONFIG.OLF (CONFIG.OLH), and each task folder that exists in its drive's
// root gets a CONFIG.OLD. Nothing happens when the list is missing or already converted. A
// list of any other record length, or one that ends early, is left as it is with a message. The
// list is held against writers while it is converted, so two programs starting at once convert
// it once.
void ConvertTaskList(int which);

// For tests: how long a conversion waits for a list another program holds (2 seconds by
// default), and a call made on the converting thread when it starts waiting. Reset by
// SetConversionWait({}, {}) with a zero limit meaning the default.
void SetConversionWait(std::chrono::milliseconds limit, std::function<void()> waiting);

}  // namespace qv
