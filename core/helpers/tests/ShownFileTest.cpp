// What a form showed of a file, held to the file at its save, for the two paths the forms' tests
// do not reach: a file made by another program where the form showed none, and a save whose
// noting afterwards did not read, which keeps the file held until the next save instead.

#include "core/helpers/ShownFile.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/files/CommitClaim.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"

namespace qv {
namespace {

constexpr const char* kShown = "C:\\DATA\\SHOWN.DAT";

class ShownFileTest : public test::MachineRootTest {
protected:
    void SetUp() override { std::filesystem::create_directories(machine.Host("C:\\DATA")); }
    void TearDown() override { files::FaultInjector::Clear(); }
    // The form's save as the forms make it: checked, written through the hold, noted.
    bool Save(ShownFile& shown, const std::string& bytes) {
        if (!shown.HoldUnchanged()) return false;
        const bool written = files::WriteFileReplacing(kShown, bytes, shown.Hold());
        if (written) {
            shown.Saved();
        } else {
            shown.Release();
        }
        return written;
    }
    test::MessageScript messages;
};

TEST_F(ShownFileTest, AFileAnotherProgramMadeWhereNoneWasShownRefusesTheSave) {
    messages.AcceptNotices();
    ShownFile shown;
    ASSERT_TRUE(shown.Note(kShown));
    ASSERT_TRUE(test::ChangeAsAnotherProgram(test::OtherChange::Whole, machine.Host(kShown), "theirs"));
    EXPECT_FALSE(Save(shown, "mine"));
    EXPECT_EQ(machine.ReadFile(kShown), "theirs");
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{std::string("(") + kShown + ")显示后已被其它程序改变,没有存盘"});
}

// A save of a file shown as none claims it before it finds none there: another program's make of
// it between that check and the commit (by an open, or by its own commit) is refused as in use,
// never written over by the save; once the save is held, it is let go.
TEST_F(ShownFileTest, AFileAnotherProgramMakesWhileTheSaveOfNoneGoesInIsRefusedNeverWrittenOver) {
    const std::filesystem::path host = machine.Host(kShown);
    for (const bool byCommit : {false, true}) {
        SCOPED_TRACE(byCommit ? "made by a commit" : "made by an open");
        std::filesystem::remove(host);
        ShownFile shown;
        ASSERT_TRUE(shown.Note(kShown));
        ASSERT_TRUE(shown.HoldUnchanged());
        EXPECT_EQ(test::MakeAsAnotherProgram(kShown, host, "theirs", byCommit), test::WriterSave::Refused);
        ASSERT_TRUE(files::WriteFileReplacing(kShown, "mine", shown.Hold()));
        shown.Saved();
        EXPECT_EQ(machine.ReadFile(kShown), "mine");
        EXPECT_TRUE(messages.Shown().empty());
        EXPECT_EQ(test::SaveAsAnotherProgram(host, "theirs"), test::WriterSave::Saved) << "noted: held no longer";
    }
}

// A save of a file shown as none whose claim the claims folder refuses writes nothing and says
// so naming that folder and why, not the shown file (which nothing kept from being written).
TEST_F(ShownFileTest, ASaveOfNoneWhoseClaimCannotBeWrittenNamesTheClaimsFolder) {
    const std::filesystem::path claims = files::ClaimFolder();
    ASSERT_FALSE(claims.empty());
    machine.WriteFile(kShown, "");
    std::filesystem::remove(machine.Host(kShown));
    {
        std::FILE* f = std::fopen(claims.c_str(), "wb");  // not a folder
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    messages.AcceptNotices();
    ShownFile shown;
    ASSERT_TRUE(shown.Note(kShown));
    EXPECT_FALSE(Save(shown, "mine"));
    std::filesystem::remove(claims);
    EXPECT_FALSE(std::filesystem::exists(machine.Host(kShown)));
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{claims.string() + "写文件错!(不是文件夹)"});
}

TEST_F(ShownFileTest, ASaveWhoseNotingDidNotReadKeepsTheFileHeldUntilTheNextSave) {
    machine.WriteFile(kShown, "first");
    ShownFile shown;
    ASSERT_TRUE(shown.Note(kShown));
    // Every read after the commit fails: the file saved is not noted, so it stays held.
    ASSERT_TRUE(shown.HoldUnchanged());
    ASSERT_TRUE(files::WriteFileReplacing(kShown, "second", shown.Hold()));
    files::FaultInjector::FailNth(files::FileOp::Read, 1, true);
    shown.Saved();
    files::FaultInjector::Clear();
    EXPECT_TRUE(messages.Shown().empty()) << "the save went in: nothing to say";
    EXPECT_EQ(test::SaveAsAnotherProgram(machine.Host(kShown), "theirs"), test::WriterSave::Refused)
        << "held between the two saves";
    EXPECT_TRUE(Save(shown, "third"));
    EXPECT_EQ(machine.ReadFile(kShown), "third");
    EXPECT_EQ(test::SaveAsAnotherProgram(machine.Host(kShown), "theirs"), test::WriterSave::Saved)
        << "noted this time: held no longer";
}

}  // namespace
}  // namespace qv
