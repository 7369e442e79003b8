/*
 * Forks a child that gives up root where needed and runs the check, then turns the child's exit
 * code into a test result in the parent.
 */
#include "testing/Unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include <gtest/gtest.h>

#include "testing/MachineRoot.h"

namespace qv::test {
namespace {

// In the child: gives the machine root to nobody and drops root. False when that failed.
bool BecomeNobody(const std::filesystem::path& root) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return false;
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    if (::lchown(root.c_str(), uid, gid) != 0) return false;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
        // lchown changes a link itself, so a link in the tree cannot hand over a target outside
        // it.
        if (::lchown(it->path().c_str(), uid, gid) != 0) return false;
    }
    // The groups go before the user, because after setuid the process may no longer change them.
    return !ec && ::setgroups(0, nullptr) == 0 && ::setgid(gid) == 0 && ::setuid(uid) == 0 && ::geteuid() != 0;
}

}  // namespace

void RunUnprivileged(const MachineRoot& machine, const std::function<void()>& check) {
    // Text still buffered at the fork would be copied into the child and printed twice.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << "fork";
    if (pid == 0) {
        if (::geteuid() == 0 && !BecomeNobody(machine.Root())) {
            std::fputs("cannot become the user nobody for a permission check\n", stderr);
            std::fflush(nullptr);
            ::_exit(3);
        }
        check();
        std::fflush(nullptr);
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    // Exit code 0 alone passes; a failed assertion gives 1, a failed switch of user 3, and a crash
    // is no normal exit.
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged check failed (status " << status << "); its messages are above";
}

}  // namespace qv::test
