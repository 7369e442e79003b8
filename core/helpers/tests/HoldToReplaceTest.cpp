// The look a run takes at a file it is to make or replace, before it decides whether to ask: what
// it finds stands until the run's commit (the file there held, none there claimed), so that no
// other program's save or new file in between is lost under the run; and a claim the claims
// folder refuses is said, naming that folder and why, never taken for a free target.

#include "core/helpers/HoldToReplace.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/helpers/WorkCopies.h"
#include "platform/files/CommitClaim.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/OtherProgram.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTarget = "C:\\D\\OUT.043";

class HoldToReplaceTest : public test::MachineRootTest {
protected:
    void SetUp() override { fs::create_directories(machine.Host("C:\\D")); }
};

TEST_F(HoldToReplaceTest, WhatTheLookFoundStandsUntilTheRunsCommit) {
    const fs::path host = machine.Host(kTarget);
    const struct {
        const char* what;
        bool there;
        TargetLook::Seen seen;
    } cases[] = {
        {"there: held", true, TargetLook::Seen::Found},
        {"not there: claimed", false, TargetLook::Seen::Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(host);
        if (c.there) machine.WriteFile(kTarget, "old");
        WorkCopies run;
        const TargetLook look = LookToReplace(kTarget, run);
        ASSERT_EQ(look.seen, c.seen);
        EXPECT_TRUE(look.fault.empty());
        // Another program's whole save, or its new file, meanwhile: refused as in use.
        EXPECT_EQ(test::MakeAsAnotherProgram(kTarget, host, "theirs", true), test::WriterSave::Refused);
        EXPECT_EQ(test::MakeAsAnotherProgram(kTarget, host, "theirs", false), test::WriterSave::Refused);
        ASSERT_TRUE(run.Fresh(kTarget).WriteWork("the run's"));
        ASSERT_TRUE(run.Commit());
        EXPECT_EQ(machine.ReadFile(kTarget), "the run's");
        run.Discard();
        EXPECT_EQ(test::SaveAsAnotherProgram(host, "!"), test::WriterSave::Saved) << "let go with the run";
    }
}

TEST_F(HoldToReplaceTest, AClaimTheClaimsFolderRefusesIsSaidNamingThatFolder) {
    // Something not a folder stands where the claims go.
    const fs::path claims = files::ClaimFolder();
    ASSERT_FALSE(claims.empty());
    {
        std::FILE* f = std::fopen(claims.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    WorkCopies run;
    const TargetLook look = LookToReplace(kTarget, run);
    fs::remove(claims);
    EXPECT_TRUE(look.Failed());
    EXPECT_EQ(text::ToUtf8(look.fault), claims.string() + "写文件错!(不是文件夹)");
    EXPECT_FALSE(fs::exists(machine.Host(kTarget)));
}

}  // namespace
}  // namespace qv
