// What a form showed of a file, held to the file at its save, for the paths the forms' tests do
// not reach: a file made by another program where the form showed none, a save whose noting
// afterwards did not read, which keeps the file held until the next save instead, and each way
// the part a form shows is found again under the hold.

#include "core/helpers/ShownFile.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core/messages/PageMessages.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"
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

// A form that shows the file's first four bytes (a record; a file that starts with '#' is no
// longer of its kind): what another program changed beside them goes under the save; a change of
// them, their going, the file's removal or a read of them that failed refuses it, each said.
TEST_F(ShownFileTest, AFormShowingPartOfTheFileIsRefusedOnlyWhereThatPartIsNotAsShown) {
    const std::string changed = std::string("(") + kShown + ")显示后已被其它程序改变,没有存盘";
    const std::string advice = "。重新打开即显示其它程序改变后的数据,请在其上再修改";
    struct Case {
        const char* what;
        std::optional<std::string> theirs;  // none: removed
        bool partUnread;
        std::string said;  // nothing: saved
    };
    const Case cases[] = {
        {"beside the part", "AAAAcccc", false, ""},
        {"the part changed", "xAAAbbbb", false, changed + advice},
        {"the part gone", "AA", false, changed + advice},
        {"no longer of its kind", "#AAAbbbb", false, changed},
        {"removed", std::nullopt, false, std::string("(") + kShown + ")显示后已被其它程序删除,没有存盘" + advice},
        {"the part unread", "AAAAcccc", true, text::ToUtf8(FileReadFaultText(kShown))},
    };
    messages.AcceptNotices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        machine.WriteFile(kShown, "AAAAbbbb");
        ShownFile shown;
        ASSERT_TRUE(shown.Note(kShown));
        shown.ShowsPart(ShownPart(
            [&] {
                using Is = ShownPart::Now::Is;
                if (c.partUnread) return ShownPart::Now{Is::Unread, {}};
                if (!std::filesystem::exists(machine.Host(kShown))) return ShownPart::Now{Is::Gone, {}};
                const std::string bytes = machine.ReadFile(kShown);
                if (bytes.starts_with("#")) return ShownPart::Now{Is::Damaged, {}};
                if (bytes.size() < 4) return ShownPart::Now{Is::Gone, {}};
                return ShownPart::Now{Is::Read, bytes.substr(0, 4)};
            },
            ShownPart::kReopenAdvice));
        shown.Part().Note("AAAA");
        if (c.theirs) {
            machine.WriteFile(kShown, *c.theirs);
        } else {
            std::filesystem::remove(machine.Host(kShown));
        }
        EXPECT_EQ(Save(shown, "mine"), c.said.empty());
        EXPECT_EQ(messages.TrimmedTextsUtf8(), c.said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.said});
        if (!c.said.empty() && c.theirs) EXPECT_EQ(machine.ReadFile(kShown), *c.theirs) << "theirs kept";
        EXPECT_EQ(test::SaveAsAnotherProgram(machine.Host(kShown), "theirs"),
                  c.theirs ? test::WriterSave::Saved : test::WriterSave::Failed)
            << "nothing held after the save";
    }
}

}  // namespace
}  // namespace qv
