// The base-table list the unit and statistics editors offer: the tables of BT.FHB, or nothing
// after naming BT.FHB when it is there but did not open or read whole.

#include "core/tablegrid/BaseTableLayout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/EachReadFailing.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/UnitTaskBuilder.h"

namespace qv {
namespace {

// Each test starts with unit task 3 current and the sample task's files written. Notices are
// accepted by the script, so a test can go on past a message and then compare its text.
class BaseTableListTest : public test::MachineRootTest {
protected:
    BaseTableListTest() {
        test::MakeUnitTaskCurrent(3);
        test::WriteSampleUnitTask();
        messages.AcceptNotices();
    }
    // In UTF-8, because the tests compare it with message texts in UTF-8; file access uses the
    // unconverted ParaFolder.
    std::string Directory() const { return text::ToUtf8(Context().ParaFolder) + std::string(kBaseTableDirectory); }

    test::MessageScript messages;
};

TEST_F(BaseTableListTest, ADirectoryThatDidNotOpenOrReadWholeIsNamedAndListsNothing) {
    std::optional<std::vector<std::string>> clean;
    const int reads = test::FailEachReadInTurn(
        [&] {
            clean = BaseTableListItems();
            ASSERT_TRUE(clean.has_value());
            EXPECT_EQ(clean->size(), 2U);
            EXPECT_TRUE(messages.Shown().empty());
        },
        [&](int) {
            // Messages from the round before are cleared, so the comparison proves that this
            // failing read gave exactly one message.
            messages.Clear();
            EXPECT_EQ(BaseTableListItems(), std::nullopt);
            EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{Directory() + "读文件错!"});
        });
    EXPECT_GT(reads, 1) << "the directory spans several reads";

    messages.Clear();
    // A failed open must end like a failed read, with the same message and no list. The injector
    // is cleared afterwards so that the damaged-file check below meets real file results.
    files::FaultInjector::FailNth(files::FileOp::Open, 1);
    EXPECT_EQ(BaseTableListItems(), std::nullopt);
    files::FaultInjector::Clear();
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{Directory() + "读文件错!"});

    // Cut inside its last record: damaged, not a task of one table.
    messages.Clear();
    std::string bytes = machine.ReadFile(Context().ParaFolder + std::string(kBaseTableDirectory));
    // Ten bytes off the end leave the file readable but its last record incomplete, which has to
    // give the damage message instead of the read error.
    bytes.resize(bytes.size() - 10);
    machine.WriteFile(Context().ParaFolder + std::string(kBaseTableDirectory), bytes);
    EXPECT_EQ(BaseTableListItems(), std::nullopt);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(" + Directory() + ")文件已损坏"});
}

TEST_F(BaseTableListTest, AMissingDirectoryListsNoTableAndSaysNothing) {
    std::filesystem::remove(machine.Host(Context().ParaFolder + std::string(kBaseTableDirectory)));
    // An empty list, not nullopt: a missing directory means there are no tables, while nullopt is
    // kept for one that is there but failed.
    EXPECT_EQ(BaseTableListItems(), std::vector<std::string>{});
    EXPECT_TRUE(messages.Shown().empty());
}

}  // namespace
}  // namespace qv
