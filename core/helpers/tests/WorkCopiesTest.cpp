#include "core/helpers/WorkCopies.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/files/FileIo.h"
#include "platform/files/ReplaceFile.h"
#include "testing/MachineRoot.h"
#include "testing/OtherProgram.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using files::FaultInjector;
using files::FileOp;

// Three files of a folder rewritten together: two changed in work copies, one written anew.
class WorkCopiesTest : public test::MachineRootTest {
protected:
    const std::vector<std::string> names = {"C:\\D\\A.03A", "C:\\D\\B.03B", "C:\\D\\C.03C"};

    void SetUp() override { Reset(); }
    void Reset() {
        FaultInjector::Clear();
        for (const std::string& name : names) machine.WriteFile(name, "old " + name);
    }
    void TearDown() override { FaultInjector::Clear(); }

    // Each file's new bytes in its work file; false when a step failed.
    bool Change(WorkCopies& work) const {
        for (std::size_t i = 0; i < 2; ++i) {
            std::string copy;
            if (work.CopyOf(names[i], copy) != WorkCopies::Made::Ready) return false;
            if (work.Current(names[i]) != copy) return false;
            const fs::path host = machine.Host(copy);
            std::FILE* f = std::fopen(host.c_str(), "ab");
            if (f == nullptr) return false;
            std::fputs(" new", f);
            std::fclose(f);
        }
        return work.Fresh(names[2]).WriteWork("new " + names[2]);
    }

    std::size_t EntriesIn(const std::string& winFolder) const {
        std::size_t n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(machine.Host(winFolder))) ++n;
        return n;
    }
};

TEST_F(WorkCopiesTest, EveryFileIsReplacedOrNoneAndNoWorkFileStays) {
    for (const FileOp op : {FileOp::Sync, FileOp::Rename}) {
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " #" << nth);
            Reset();
            WorkCopies work;
            ASSERT_TRUE(Change(work));
            FaultInjector::FailNth(op, nth);
            const bool committed = work.Commit();
            const bool faulted = FaultInjector::Count(op) >= nth;
            FaultInjector::Clear();
            EXPECT_EQ(committed, !faulted);
            EXPECT_EQ(machine.ReadFile(names[0]), committed ? "old C:\\D\\A.03A new" : "old C:\\D\\A.03A");
            EXPECT_EQ(machine.ReadFile(names[1]), committed ? "old C:\\D\\B.03B new" : "old C:\\D\\B.03B");
            EXPECT_EQ(machine.ReadFile(names[2]), committed ? "new C:\\D\\C.03C" : "old C:\\D\\C.03C");
            EXPECT_EQ(EntriesIn("C:\\D"), 3U);
            if (!faulted) break;
            ASSERT_LT(nth, 10);
        }
    }
}

// A target whose look-up failed at the commit may be there: when a later rename fails it is put
// back as it was, never removed as a file the run made; the message names the file not placed.
TEST_F(WorkCopiesTest, ATargetWhoseLookUpFailedIsPutBackNotRemoved) {
    WorkCopies work;
    ASSERT_TRUE(Change(work));
    // C's place taken by a folder that holds a file: its rename fails after A's and B's.
    fs::remove(machine.Host(names[2]));
    fs::create_directories(machine.Host(names[2]) / "X");
    FaultInjector::FailNth(FileOp::Info, 1);  // A's, the first target placed
    EXPECT_FALSE(work.Commit());
    ASSERT_GE(FaultInjector::Count(FileOp::Info), 1);
    FaultInjector::Clear();
    EXPECT_EQ(work.FailedTarget(), names[2]);
    EXPECT_EQ(machine.ReadFile(names[0]), "old C:\\D\\A.03A");
    EXPECT_EQ(machine.ReadFile(names[1]), "old C:\\D\\B.03B");
}

// A form holds its file from its load through each save: the commit carries the hold over to
// the file saved, so no other program saves into it between two saves of the form (its next
// save would put the form's figures over that one).
TEST_F(WorkCopiesTest, AHoldGoesOnFromTheFileReadToTheFileSaved) {
    const fs::path a = machine.Host(names[0]);
    WorkCopies form;
    ASSERT_EQ(form.Keep(names[0]), WorkCopies::Made::Ready);
    ASSERT_TRUE(form.Fresh(names[0]).WriteWork("saved once"));
    ASSERT_TRUE(form.Commit());
    EXPECT_EQ(test::SaveAsAnotherProgram(a, "another program's save"), test::WriterSave::Refused);
    ASSERT_EQ(form.KeepAgain(names[0]), WorkCopies::Made::Ready);
    ASSERT_TRUE(form.Fresh(names[0]).WriteWork("saved twice"));
    ASSERT_TRUE(form.Commit());
    EXPECT_EQ(machine.ReadFile(names[0]), "saved twice");
    form.Discard();
    EXPECT_EQ(test::SaveAsAnotherProgram(a, " and after"), test::WriterSave::Saved);
    EXPECT_EQ(machine.ReadFile(names[0]), "saved twice and after");
}

// A form that keeps a file not there yet (a settings file its save makes), or a run that asks for
// the copy of one, claims it before it finds none: another program's make of it before the
// commit (by an open, or by its own commit) is refused as in use, never written over; the file
// the commit made is held on until the form lets go.
TEST_F(WorkCopiesTest, AFileKeptWhereNoneWasIsNotMadeByAnotherProgramBeforeTheCommit) {
    const std::string target = "C:\\D\\NEW.SET";
    const fs::path host = machine.Host(target);
    const struct {
        const char* what;
        bool copied;    // CopyOf, not Keep
        bool byCommit;  // the other program makes it by its own commit, not by an open
    } cases[] = {
        {"kept, made by an open", false, false},
        {"kept, made by a commit", false, true},
        {"copied, made by an open", true, false},
        {"copied, made by a commit", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(host);
        WorkCopies form;
        std::string copy;
        ASSERT_EQ(c.copied ? form.CopyOf(target, copy) : form.Keep(target), WorkCopies::Made::Missing);
        EXPECT_EQ(test::MakeAsAnotherProgram(target, host, "theirs", c.byCommit), test::WriterSave::Refused);
        ASSERT_TRUE(form.Fresh(target).WriteWork("the form's"));
        ASSERT_TRUE(form.Commit());
        EXPECT_EQ(machine.ReadFile(target), "the form's");
        EXPECT_EQ(test::SaveAsAnotherProgram(host, "!"), test::WriterSave::Refused) << "held after its commit";
        form.Discard();
        EXPECT_EQ(test::SaveAsAnotherProgram(host, "!"), test::WriterSave::Saved);
    }
}

TEST_F(WorkCopiesTest, ACopyTellsAMissingFileFromOneThatDidNotRead) {
    WorkCopies work;
    std::string copy;
    EXPECT_EQ(work.CopyOf("C:\\D\\NONE.03A", copy), WorkCopies::Made::Missing);
    // A look-up that failed may hide a file: never taken for none.
    FaultInjector::FailNth(FileOp::Info, 1);
    EXPECT_EQ(work.CopyOf(names[0], copy), WorkCopies::Made::Unread);
    FaultInjector::Clear();
    FaultInjector::FailNth(FileOp::Read, 1);
    EXPECT_EQ(work.CopyOf(names[0], copy), WorkCopies::Made::Unread);
    FaultInjector::Clear();
    FaultInjector::FailNth(FileOp::Write, 1);
    EXPECT_EQ(work.CopyOf(names[0], copy), WorkCopies::Made::NotWritten);
    FaultInjector::Clear();
    EXPECT_EQ(work.Current(names[0]), names[0]) << "a copy that failed is not read";
    work.Discard();
    EXPECT_EQ(EntriesIn("C:\\D"), 3U);
}

}  // namespace
}  // namespace qv
