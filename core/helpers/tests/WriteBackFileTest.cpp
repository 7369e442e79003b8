// A noted file (WriteBackFile::Note): nothing held between its saves, each save holds it and finds
// it as noted, else writes nothing and says how another program changed it.

#include "core/helpers/WriteBackFile.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/ReplaceFile.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"

namespace qv {
namespace {

constexpr const char* kNoted = "C:\\DATA\\NOTED.DAT";

class WriteBackFileTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        std::filesystem::create_directories(machine.Host("C:\\DATA"));
        messages.AcceptNotices();
    }
    WriteBackFile::Saved Save(WriteBackFile& file, const std::string& bytes) {
        return file.Save([&] { return files::WriteFileReplacing(kNoted, bytes); });
    }
    test::MessageScript messages;
};

TEST_F(WriteBackFileTest, ANotedFileChangedOrRemovedMeanwhileIsNotSavedOver) {
    for (const test::OtherChange way : test::kOtherChanges) {
        SCOPED_TRACE(test::OtherChangeName(way));
        messages.Clear();
        machine.WriteFile(kNoted, "shown");
        WriteBackFile file;
        ASSERT_TRUE(file.NoteOrSay(kNoted));
        ASSERT_TRUE(test::ChangeAsAnotherProgram(way, machine.Host(kNoted), "!"));
        EXPECT_EQ(Save(file, "typed"), WriteBackFile::Saved::Refused);
        test::ExpectOtherChangeKept(way, machine.Host(kNoted), "shown!", [&] { return machine.ReadFile(kNoted); });
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{test::RefusedOverChangeText(way, kNoted)});
    }
}

TEST_F(WriteBackFileTest, ANotedFileIsHeldOnlyInItsSavesAndNotedAnewAfterEach) {
    WriteBackFile file;
    ASSERT_TRUE(file.NoteOrSay(kNoted));  // none there yet: the save makes it
    EXPECT_EQ(Save(file, "first"), WriteBackFile::Saved::Yes);
    EXPECT_EQ(Save(file, "second"), WriteBackFile::Saved::Yes) << "noted as the first save left it";
    EXPECT_EQ(machine.ReadFile(kNoted), "second");
    EXPECT_EQ(test::SaveAsAnotherProgram(machine.Host(kNoted), "!"), test::WriterSave::Saved) << "held no longer";
    EXPECT_EQ(Save(file, "third"), WriteBackFile::Saved::Refused);
    EXPECT_EQ(machine.ReadFile(kNoted), "second!");
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{test::RefusedOverChangeText(test::OtherChange::InPlace, kNoted)});
}

// A save of a file shown as none, held (Take) or noted (Note), claims it before it finds none
// there: another program's make of it meanwhile (by an open, or by its own commit) is refused as
// in use, never written over by the save.
TEST_F(WriteBackFileTest, AFileAnotherProgramMakesWhileTheSaveOfNoneGoesInIsRefusedNeverWrittenOver) {
    const std::filesystem::path host = machine.Host(kNoted);
    for (const bool noted : {false, true}) {
        for (const bool byCommit : {false, true}) {
            SCOPED_TRACE(std::string(noted ? "noted" : "held") + (byCommit ? ", made by a commit" : ", made by an open"));
            std::filesystem::remove(host);
            WriteBackFile file;
            ASSERT_EQ(noted ? file.Note(kNoted) : file.Take(kNoted), WriteBackFile::Taken::Missing);
            test::WriterSave theirs = test::WriterSave::Failed;
            EXPECT_EQ(file.Save([&] {
                          theirs = test::MakeAsAnotherProgram(kNoted, host, "theirs", byCommit);
                          return files::WriteFileReplacing(kNoted, "mine");
                      }),
                      WriteBackFile::Saved::Yes);
            EXPECT_EQ(theirs, test::WriterSave::Refused);
            EXPECT_EQ(machine.ReadFile(kNoted), "mine");
            EXPECT_TRUE(messages.Shown().empty());
        }
    }
}

}  // namespace
}  // namespace qv
