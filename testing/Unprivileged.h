#pragma once
// Permission refusals in tests. Root passes every permission check, so a check that needs a
// refusal runs in a child process that, when the tests run as root, first hands the machine
// root to the user nobody and becomes that user. Without root the child runs as it is.
//
//   fs::permissions(file, fs::perms::owner_read);
//   test::RunUnprivileged(machine, [&] { EXPECT_EQ(OpenShared(file, ...), -EACCES); });
//
// The check uses the usual assertions; their messages appear in the test's output, and the test
// fails when any of them failed in the child.

#include <functional>

namespace qv::test {

class MachineRoot;

void RunUnprivileged(const MachineRoot& machine, const std::function<void()>& check);

}  // namespace qv::test
