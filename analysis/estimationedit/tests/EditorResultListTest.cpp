// The result editors' list of a table's results: the default result a fixed table gets when it
// has none (and a floating table does not), which entry opens for the name asked for, and the
// lines as listed.

#include "analysis/estimationedit/EditorResultList.h"

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>

#include "analysis/estimation/EstimationResults.h"
#include "core/context/TaskContext.h"
#include "core/context/TaskRecord.h"
#include "platform/files/FileIo.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FormTest.h"

namespace orvenda {
namespace {

class EditorResultListTest : public qv::test::FormTest {
protected:
    void Result(const std::string& name) {
        qv::FixedResult r;
        r.Rows = 1;
        r.Columns = 2;
        r.Values = {1, 2};
        ASSERT_TRUE(qv::WriteFixedResult(name, qv::Context().AnalFolder, r));
    }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(machine.Host(qv::Context().AnalFolder + name));
    }
};

TEST_F(EditorResultListTest, AFixedTableWithoutResultsGetsItsDefaultOne) {
    struct Case {
        int period;
        char kind;
        const char* made;
    };
    for (const Case c : {Case{0, qv::kPeriodAnnual, "CSJG.002"}, Case{3, 'Y', "CSJG03.002"}}) {
        SCOPED_TRACE(c.made);
        qv::test::MachineRoot root;  // a fresh task each time
        qv::test::MakeEstimationTasks(c.period, c.kind);
        const qv::TableParamRecord table = qv::test::EstimationTable('X', 3, 2, 0);
        qv::test::WriteEstimationTable(2, table);
        const EditorResultList list = ListEditorResults(2, "", &table);
        ASSERT_EQ(list.Names, std::vector<std::string>{c.made});
        EXPECT_EQ(list.Selected, 0);
        const std::optional<qv::FixedResult> made = qv::ReadFixedResult(c.made, qv::Context().AnalFolder);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->Rows, 3);
        EXPECT_EQ(made->Columns, 2);
        EXPECT_EQ(made->Values, std::vector<double>(6, 0.0));
    }
}

// An ANAL that did not list (its listing or the look-up before it failing) is no table without
// results: said, naming it, with no entries and no default result made over what is there.
TEST_F(EditorResultListTest, AFolderThatDidNotListIsSaidAndGetsNoDefault) {
    for (const qv::files::FileOp op : {qv::files::FileOp::List, qv::files::FileOp::Info}) {
        qv::test::MachineRoot root;
        qv::test::MakeEstimationTasks(3);
        const qv::TableParamRecord table = qv::test::EstimationTable('X', 3, 2, 0);
        qv::test::WriteEstimationTable(2, table);
        const std::size_t first = dialogs.Messages().size();
        dialogs.Answer(qv::ui::mrOk);
        qv::files::FaultInjector::FailNth(op, 1, true);
        const EditorResultList list = ListEditorResults(2, "", &table);
        qv::files::FaultInjector::Clear();
        EXPECT_TRUE(list.Unread);
        EXPECT_TRUE(list.Names.empty());
        EXPECT_FALSE(Exists("CSJG03.002"));
        ASSERT_EQ(dialogs.Messages().size(), first + 1);
        EXPECT_EQ(qv::text::ToUtf8(dialogs.Messages().back().text).find("C:\\T.QF3\\ANAL读文件错!"), 0u);
    }
}

TEST_F(EditorResultListTest, AFloatingTableWithoutResultsGetsNone) {
    qv::test::MakeEstimationTasks(3);
    qv::test::WriteEstimationTable(1, qv::test::EstimationTable('F', 1, 2, 0));
    const EditorResultList list = ListEditorResults(1, "CSJG03.001", nullptr);
    EXPECT_TRUE(list.Names.empty());
    EXPECT_EQ(list.Selected, -1);
    EXPECT_EQ(list.Current(), "");
    EXPECT_FALSE(Exists("CSJG03.001"));
}

TEST_F(EditorResultListTest, TheAskedStemOpensElseTheLastDefaultElseTheFirst) {
    qv::test::MakeEstimationTasks(3);
    const qv::TableParamRecord table = qv::test::EstimationTable('X', 1, 2, 0);
    qv::test::WriteEstimationTable(1, table);  // its headers are not listed
    for (const char* name : {"A.001", "CSJG.001", "CSJG03.001", "ZZ.001", "A.002"}) Result(name);
    struct Case {
        const char* wanted;
        const char* opened;
    };
    const Case cases[] = {
        {"a.001", "A.001"},            // any case
        {"ZZ", "ZZ.001"},              // a name without its extension
        {"ZZ.005", "ZZ.001"},          // the stem counts, as the manager names results of other tables
        {"NOPE.001", "CSJG03.001"},    // not there: the last default-named one
        {"", "CSJG03.001"},
        {"CSJG03LONGER.001", "CSJG03.001"},  // a longer name is another name, never made here
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        const EditorResultList list = ListEditorResults(1, c.wanted, &table);
        EXPECT_EQ(list.Names, (std::vector<std::string>{"A.001", "CSJG.001", "CSJG03.001", "ZZ.001"}));
        EXPECT_EQ(list.Current(), c.opened);
    }
    EXPECT_FALSE(Exists("CSJG03LONGER.001"));
    EXPECT_FALSE(Exists("NOPE.001"));

    std::filesystem::remove(machine.Host(qv::Context().AnalFolder + "CSJG.001"));
    std::filesystem::remove(machine.Host(qv::Context().AnalFolder + "CSJG03.001"));
    EXPECT_EQ(ListEditorResults(1, "NOPE", &table).Current(), "A.001") << "no default-named result: the first";
}

TEST_F(EditorResultListTest, LinesShowNameSizeAndDateAndTheComboShowsTheChoice) {
    qv::test::MakeEstimationTasks(3);
    const qv::TableParamRecord table = qv::test::EstimationTable('X', 1, 2, 0);
    qv::test::WriteEstimationTable(1, table);
    Result("A.001");
    Result("B.001");
    const std::filesystem::path b = machine.Host(qv::Context().AnalFolder + "B.001");
    // Noon, so no time zone moves the day.
    const auto stamp = std::chrono::sys_days{std::chrono::year{2004} / 3 / 15} + std::chrono::hours{12};
    using FileTime = std::filesystem::file_time_type;
    std::filesystem::last_write_time(
        b, FileTime::clock::now() + std::chrono::duration_cast<FileTime::duration>(stamp - std::chrono::system_clock::now()));
    const EditorResultList list = ListEditorResults(1, "B.001", &table);
    ASSERT_EQ(list.Lines.size(), 2u);
    const std::string size = std::to_string(std::filesystem::file_size(b));
    EXPECT_EQ(list.Lines[1], " B.001        " + std::string(8 - size.size(), ' ') + size + " 03-15-04");

    QComboBox combo;
    combo.addItem("old");
    int changes = 0;
    QObject::connect(&combo, &QComboBox::currentIndexChanged, [&] { ++changes; });
    ShowEditorResults(combo, list);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), 1);
    EXPECT_EQ(changes, 0) << "filling the list is no choice of the user's";
}

}  // namespace
}  // namespace orvenda
