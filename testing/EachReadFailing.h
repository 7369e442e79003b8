#pragma once
// Each read of one operation failing in turn, for a reader's own tests (a command a user starts
// has the shared sweep, ReadFaultSweep.h): `clean` runs once with no fault, counting the reads
// it makes; then `faulty` (given n) runs once for each of them with the nth read failing (EIO).
// The fault is cleared after each run. Returns the number of reads of the clean run.
//
//   const int reads = test::FailEachReadInTurn(
//       [&] { EXPECT_EQ(ReadIt(), clean); },
//       [&](int) { EXPECT_EQ(ReadIt(), kUnread); });
//   EXPECT_GT(reads, 1) << "the fixture spans several reads";

#include <gtest/gtest.h>

#include "platform/files/FileIo.h"

namespace qv::test {

template <class Clean, class Faulty>
int FailEachReadInTurn(Clean&& clean, Faulty&& faulty) {
    using files::FaultInjector;
    using files::FileOp;
    FaultInjector::Clear();
    clean();
    const int reads = FaultInjector::Count(FileOp::Read);
    for (int nth = 1; nth <= reads; ++nth) {
        SCOPED_TRACE(::testing::Message() << "read " << nth << " of " << reads << " failing");
        FaultInjector::Clear();
        FaultInjector::FailNth(FileOp::Read, nth);
        faulty(nth);
        FaultInjector::Clear();
    }
    return reads;
}

}  // namespace qv::test
