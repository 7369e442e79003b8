// A database rewritten whole (a text import over it) while another program
// has it open for update, letting others read: the run reaches its commit, which that program's
// marks refuse; the database is named as in use, never as a write that failed, and is kept.

#include <filesystem>
#include <functional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/progress/Progress.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"
#include "tables/dbmanage/DatabaseText.h"
#include "tables/dbmanage/TextExchange.h"
#include "tables/dbmanage/tests/TextFixture.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"
#include "testing/RecordingProgress.h"
#include "testing/SaveWays.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

using ::testing::Contains;
using ::testing::Not;

class HeldDatabaseTest : public test::MachineRootTest {
protected:
    void SetUp() override { test::MakeUnitTaskCurrent(3); }
};

TEST_F(HeldDatabaseTest, ARewriteRefusedAtItsCommitNamesTheDatabaseInUse) {
    const std::vector<FieldDescriptor> fields = test::MakeFields({{kFieldText, 10}, {kFieldText, 20}, {kFieldDouble, 0, 2}});
    const struct {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> run;
        const char* failed;  // what a failed write says
        int questions;       // answered Yes
    } cases[] = {
        {"文本转入",
         [&] {
             std::string text;
             AppendTextLine(text, fields, test::MakeRecord(fields, {"U9", "typed"}, {9}));
             machine.WriteFile(Context().TempFolder + "Q.ASI", text);
         },
         [&] {
             NoProgress none;
             (void)ImportDatabaseText("Q.ASI", Context().TempFolder, "Q.043", Context().DataFolder, fields, 2, none);
         },
         "(Q.043)写盘失败,原文件未改变", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteDatabase("Q.043", fields, 2, {test::MakeRecord(fields, {"U1", "old"}, {1})});
        c.prepare();
        const std::string before = machine.ReadFile(Context().DataFolder + "Q.043");
        test::OtherProgram other(test::HoldingOpen(machine.Host(Context().DataFolder + "Q.043"), files::Share::DenyNone));
        ASSERT_TRUE(other.WaitReady());
        test::MessageScript messages;
        messages.AcceptNotices();
        for (int n = 0; n < c.questions; ++n) messages.Answer(ui::mrYes);
        c.run();
        other.Release();
        const std::vector<std::string> said = messages.TrimmedTextsUtf8();
        EXPECT_THAT(said, Contains(text::ToUtf8(Context().DataFolder) + "Q.043正被其它程序使用,没有写入!"));
        EXPECT_THAT(said, Not(Contains(std::string(c.failed))));
        EXPECT_EQ(machine.ReadFile(Context().DataFolder + "Q.043"), before);
    }
}

// A text import over an existing database asks first, then reads its protection, then reads the
// text and writes: another program that changes the database while the question stands (a save
// in place, a save whole, protection set) is refused and told the database is in use, or its
// change is still there after the import; never told done and then lost.
TEST_F(HeldDatabaseTest, ADatabaseAskedAboutIsHeldFromTheQuestionToTheImportsCommit) {
    test::WriteSampleUnitTask();
    const std::string path = Context().DataFolder + "Q.043";
    for (const test::SaveWay way : {test::SaveWay::InPlace, test::SaveWay::Whole, test::SaveWay::Protect}) {
        SCOPED_TRACE(test::SaveWayName(way));
        ASSERT_EQ(test::WriteUnitDatabase("Q", 2), "Q.043");
        NoProgress none;
        test::MessageScript messages;
        messages.AcceptNotices();
        ASSERT_EQ(ExportDatabaseText("Q.043", Context().DataFolder, Context().TempFolder + "Q.ASI", none), TextRun::Done);
        test::WayEnd end = test::WayEnd::Failed;
        messages.AnswerAfter([&] { end = test::ChangeInAnotherProgram(way, path, machine.Host(path)); }, ui::mrYes);
        const TextRun run = ImportTextToDatabase("Q.ASI", none);
        if (test::OtherWasRefused(way, end, path, machine.Host(path))) {
            EXPECT_EQ(run, TextRun::Done);
            EXPECT_FALSE(test::StillThere(way, path, machine.Host(path)));
        }
    }
}

// A text import or export whose target is not there when it looks writes it unasked: another
// program that makes that file while the run goes on (its own commit of a new file, at the run's
// first step) is refused and told the file is in use, or its file is still there after the run;
// never told written and then replaced.
TEST_F(HeldDatabaseTest, AFileAnotherProgramMakesAtATargetSeenMissingIsRefusedOrKept) {
    test::WriteSampleUnitTask();
    const struct {
        const char* what;
        std::string target;
        std::function<TextRun(Progress&)> run;
    } roads[] = {
        {"数据转入", Context().DataFolder + "Q.043", [](Progress& p) { return ImportTextToDatabase("Q.ASI", p); }},
        {"数据转出", Context().TempFolder + "Q.ASI", [](Progress& p) { return ExportDatabaseToText("Q.043", p); }},
    };
    for (const auto& road : roads) {
        SCOPED_TRACE(road.what);
        ASSERT_EQ(test::WriteUnitDatabase("Q", 2), "Q.043");
        NoProgress none;
        ASSERT_EQ(ExportDatabaseText("Q.043", Context().DataFolder, Context().TempFolder + "Q.ASI", none), TextRun::Done);
        std::filesystem::remove(machine.Host(road.target));
        test::MessageScript messages;
        messages.AcceptNotices();
        test::RecordingProgress progress;
        TextRun run = TextRun::Failed;
        if (test::NewFileMeanwhileRefused(progress, 1, road.target, machine.Host(road.target),
                                          [&] { run = road.run(progress); })) {
            EXPECT_EQ(run, TextRun::Done);
        }
    }
}

}  // namespace
}  // namespace qv
