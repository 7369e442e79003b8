#pragma once
// Runs a sweep whose faults are known and not yet mended: its failures are counted rather than
// reported, and the test fails when there are none, so that the note of what it still finds
// goes once the faults are mended.

#include <functional>
#include <string_view>

namespace qv::test {

void ExpectSweepStillFinds(std::string_view note, const std::function<void()>& sweep);

}  // namespace qv::test
