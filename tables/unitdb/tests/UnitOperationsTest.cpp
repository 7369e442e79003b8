// The units of a database: the list's rows, finding by the start of a code, adding and
// deleting through a work file (with stops, duplicates and every failing write), and the
// protection flag switched by the task's key.

#include "tables/unitdb/UnitOperations.h"

#include "core/messages/PageMessages.h"
#include "tables/unitdb/tests/UnitDbFixture.h"

namespace qv {
namespace {

// Exercises listing, finding, adding and deleting units and switching the protection flag, on
// small database files whose codes run U0001, U0002 and so on. Add opens the file, builds a record
// and calls AddUnit, which gives the new position from 1, or 0 when nothing was added; Codes then
// opens the file afresh to see what it holds. DeleteUnit closes the handle it is given. The fault
// tests make the nth file operation fail, with n rising, and put the units back after a success so
// that the next round starts from the same list.
class UnitOperationsTest : public test::UnitDbTest {
protected:
    std::vector<std::string> Codes(std::string_view name) {
        r_open database(name, Context().DataFolder, kAccessRead);
        EXPECT_TRUE(database.IsOpen());
        UnitListBytes bytes;
        EXPECT_TRUE(ReadUnitListBytes(database, bytes));
        std::vector<std::string> codes;
        for (const UnitRow& row : ReadUnitRows(database, bytes, 1, database.RecordCount())) codes.push_back(row.Code);
        return codes;
    }

    // The code goes to the start of the record and the other bytes stay zero; the code must fit
    // the record length.
    std::vector<std::uint8_t> NewUnit(r_open& database, std::string_view code) {
        std::vector<std::uint8_t> record(database.RecordLength());
        std::copy(code.begin(), code.end(), record.begin());
        return record;
    }

    std::int32_t Add(std::string_view name, std::string_view code) {
        r_open database(name, Context().DataFolder, kAccessUpdate);
        return AddUnit(database, name, NewUnit(database, code), progress);
    }

    // Shared by the adds and deletes of a test, so its list of starts grows: the first entry
    // belongs to the first operation and the last to the latest.
    test::RecordingProgress progress;
};

TEST_F(UnitOperationsTest, RowsOfTheListWindow) {
    const std::string db = test::WriteUnitDatabase("QY", 45);
    r_open database(db, Context().DataFolder, kAccessUpdate);
    UnitListBytes bytes;
    ASSERT_TRUE(ReadUnitListBytes(database, bytes));
    const std::vector<UnitRow> rows = ReadUnitRows(database, bytes, 1, 40);
    ASSERT_EQ(rows.size(), 40U);
    EXPECT_EQ(rows[0].Code, "U0001");
    EXPECT_EQ(text::ToUtf8(rows[0].Name), "单位1");
    // Forty rows are asked for from unit 41, but the database ends at 45, so the window is cut to
    // five.
    const std::vector<UnitRow> last = ReadUnitRows(database, bytes, 41, 40);
    ASSERT_EQ(last.size(), 5U);
    EXPECT_EQ(last[4].Code, "U0045");
}

TEST_F(UnitOperationsTest, FindsByCodeIgnoringCase) {
    const std::string db = test::WriteUnitDatabase("QY", 30);
    // The added code sorts after U0015 and before U0016, so the units from U0016 on move up by
    // one.
    ASSERT_EQ(Add(db, "u0015a"), 16);
    r_open database(db, Context().DataFolder, kAccessUpdate);
    UnitListBytes bytes;
    ASSERT_TRUE(ReadUnitListBytes(database, bytes));
    // The first unit whose code starts with the text is found. U002 matches U0020, now at 21 after
    // the insertion; U0015 finds 15 ahead of the longer u0015a; empty text finds the first unit,
    // and no match gives 0.
    const struct {
        const char* text;
        std::int32_t found;
    } cases[] = {
        {"", 1}, {"U0007", 7}, {"u0007", 7}, {"U0015", 15}, {"U0015A", 16}, {"u0015a", 16},
        {"U002", 21}, {"u003", 31}, {"U0031", 0}, {"X", 0}, {"A", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindUnit(database, bytes, c.text), c.found) << c.text;
    }
}

TEST_F(UnitOperationsTest, AddsInCodeOrder) {
    const std::string db = test::WriteUnitDatabase("QY", 3);
    EXPECT_EQ(Add(db, "U0000"), 1) << "smaller than all: first";
    EXPECT_EQ(Add(db, "U9999"), 5) << "greater than all: last";
    // Order ignores case: u0002x follows U0002, which stands third by now, and precedes U0003. In
    // plain byte order the small letter would put it last.
    EXPECT_EQ(Add(db, "u0002x"), 4);
    EXPECT_EQ(Codes(db), (std::vector<std::string>{"U0000", "U0001", "U0002", "u0002x", "U0003", "U9999"}));
    ASSERT_FALSE(progress.starts.empty());
    EXPECT_EQ(text::ToUtf8(progress.starts[0].text), "正在增加企业");
    EXPECT_TRUE(progress.starts[0].canStop);

    const std::string empty = test::WriteUnitDatabase("NONE", 0);
    EXPECT_EQ(Add(empty, "A1"), 1) << "an empty database takes its first unit";
}

TEST_F(UnitOperationsTest, ACodeDifferingOnlyInCaseIsTheSameUnit) {
    const std::string db = test::WriteUnitDatabase("QY", 3);
    test::MessageScript messages;
    messages.AcceptNotices();
    // The code equals U0002 apart from case, so the add is refused with one notice and the stored
    // list stays as it was.
    EXPECT_EQ(Add(db, "u0002"), 0);
    ASSERT_EQ(messages.Shown().size(), 1U);
    EXPECT_EQ(text::ToUtf8(messages.Shown()[0].Trimmed()), "存在相同企业");
    EXPECT_EQ(Codes(db), (std::vector<std::string>{"U0001", "U0002", "U0003"}));
}

TEST_F(UnitOperationsTest, AStopLeavesTheDatabaseAndNoWorkFile) {
    const std::string db = test::WriteUnitDatabase("QY", 5);
    progress.StopAfter(2);
    EXPECT_EQ(Add(db, "U9"), 0);
    // Armed anew, so that the delete is stopped in its own run.
    progress.StopAfter(2);
    {
        r_open database(db, Context().DataFolder, kAccessUpdate);
        EXPECT_FALSE(DeleteUnit(database, db, 1, progress));
    }
    EXPECT_EQ(Codes(db).size(), 5U);
    // The database must be the sole file left in the folder, so a work file abandoned by either
    // stopped operation would be caught here.
    for (const auto& entry : std::filesystem::directory_iterator(machine.Host(Context().DataFolder))) {
        EXPECT_EQ(entry.path().filename().string(), db) << "no work file left";
    }
}

TEST_F(UnitOperationsTest, DeletesOneUnit) {
    const std::string db = test::WriteUnitDatabase("QY", 4);
    {
        r_open database(db, Context().DataFolder, kAccessUpdate);
        EXPECT_TRUE(DeleteUnit(database, db, 2, progress));
        EXPECT_FALSE(database.IsOpen()) << "closed for the caller to open again";
    }
    EXPECT_EQ(Codes(db), (std::vector<std::string>{"U0001", "U0003", "U0004"}));
    EXPECT_EQ(text::ToUtf8(progress.starts.back().text), "正在删除企业");
}

TEST_F(UnitOperationsTest, AProtectedDatabaseRefusesBoth) {
    const std::string db = test::WriteUnitDatabase("QY", 2);
    {
        r_open database(db, Context().DataFolder, kAccessUpdate);
        // The flag is set in a block of its own so that this handle is closed before Add opens the
        // file.
        database.SetUserInt(kDatabaseProtectedUserInt, 1);
    }
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_EQ(Add(db, "U5"), 0);
    r_open database(db, Context().DataFolder, kAccessUpdate);
    EXPECT_FALSE(DeleteUnit(database, db, 1, progress));
    // Both refusals must give the same text; the first message is repeated twice as the expected
    // list.
    EXPECT_EQ(messages.TextsUtf8(), (std::vector<std::string>(2, messages.TextsUtf8().at(0))));
    EXPECT_EQ(text::ToUtf8(messages.Shown()[0].Trimmed()), "数据库已保护");
}

// Every write, flush and rename of adding and deleting made to fail in turn: the database is
// then the old one, whole, and the failure was said.
TEST_F(UnitOperationsTest, FailedWritesLeaveTheDatabaseWhole) {
    const std::string db = test::WriteUnitDatabase("QY", 4);
    const std::vector<std::string> before = Codes(db);
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        // Fails the first, second, third operation of this kind in turn. An add that succeeds
        // means the failing number lies beyond what the add performs, so the loop is complete.
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(op) << " #" << nth);
            test::MessageScript messages;
            messages.AcceptNotices();
            files::FaultInjector::FailNth(op, nth);
            const std::int32_t added = Add(db, "U0002A");
            // Cleared before the checks, which open and read the database themselves.
            files::FaultInjector::Clear();
            if (added != 0) {
                ASSERT_EQ(added, 3);
                r_open database(db, Context().DataFolder, kAccessUpdate);
                // U0002A went in at 3, after U0002; removing it restores the four units for the
                // delete loop.
                ASSERT_TRUE(DeleteUnit(database, db, 3, progress));
                break;
            }
            EXPECT_EQ(messages.Shown().size(), 1U);
            EXPECT_EQ(Codes(db), before);
            // Bounds the loop should the add fail at every number.
            ASSERT_LT(nth, 50);
        }
        for (int nth = 1;; ++nth) {
            SCOPED_TRACE(testing::Message() << "delete " << static_cast<int>(op) << " #" << nth);
            test::MessageScript messages;
            messages.AcceptNotices();
            bool deleted = false;
            {
                r_open database(db, Context().DataFolder, kAccessUpdate);
                // Armed after the database is open, so the count starts with the delete itself.
                files::FaultInjector::FailNth(op, nth);
                deleted = DeleteUnit(database, db, 4, progress);
                files::FaultInjector::Clear();
            }
            if (deleted) {
                // The delete that got through removed U0004, so it is added back at position 4 for
                // the next kind of operation.
                ASSERT_EQ(Add(db, "U0004"), 4);
                break;
            }
            EXPECT_EQ(messages.Shown().size(), 1U);
            EXPECT_EQ(Codes(db), before);
            ASSERT_LT(nth, 50);
        }
    }
}

// Every read of adding and deleting, over the open database, made to fail in turn: the database
// is then the old one and the one message names it as not read (never as a failed write).
TEST_F(UnitOperationsTest, FailedReadsAreSaidByNameAndLeaveTheDatabaseWhole) {
    const std::string db = test::WriteUnitDatabase("QY", 4);
    const std::vector<std::string> before = Codes(db);
    const std::string unread = text::ToUtf8(FileReadFaultText(Context().DataFolder + db));
    // Runs one add or delete with its nth read failing, checks the outcome, restores the four
    // units and tells whether that read was reached at all.
    const auto run = [&](bool add, int nth) {
        SCOPED_TRACE(testing::Message() << (add ? "add" : "delete") << " read #" << nth);
        test::MessageScript messages;
        messages.AcceptNotices();
        bool done = false;
        bool fired = false;
        {
            r_open database(db, Context().DataFolder, kAccessUpdate);
            // Built before the fault is armed, so that preparing the record does not use up one of
            // the counted reads.
            const std::vector<std::uint8_t> record = NewUnit(database, "U0002A");
            files::FaultInjector::FailNth(files::FileOp::Read, nth);
            done = add ? AddUnit(database, db, record, progress) != 0 : DeleteUnit(database, db, 3, progress);
            // Taken before Clear, while the count still belongs to this operation.
            fired = files::FaultInjector::Count(files::FileOp::Read) >= nth;
            files::FaultInjector::Clear();
        }
        if (done) {
            // A read the operation did without (or none failed: the last run) changes nothing.
            EXPECT_TRUE(messages.Shown().empty());
            r_open database(db, Context().DataFolder, kAccessUpdate);
            if (add) {
                EXPECT_TRUE(DeleteUnit(database, db, 3, progress));
            } else {
                // Closed first, because Add opens the same file through a handle of its own.
                database.Close();
                EXPECT_EQ(Add(db, "U0003"), 3);
            }
        } else {
            EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{unread});
        }
        EXPECT_EQ(Codes(db), before);
        return fired;
    };
    for (bool add : {true, false}) {
        // The loop goes on until the nth read is not reached, and not until the first success,
        // since an operation may succeed although one of its reads failed.
        for (int nth = 1; run(add, nth); ++nth) ASSERT_LT(nth, 50);
    }
}

TEST_F(UnitOperationsTest, TheKeyIsTheTaskIdentifierInAnyCaseAndBlanks) {
    bool empty = false;
    EXPECT_TRUE(ProtectionKeyMatches(" t ", empty));
    EXPECT_FALSE(empty);
    EXPECT_FALSE(ProtectionKeyMatches("X", empty));
    // A blank key does not match either, but the flag sets it apart from a wrong one.
    EXPECT_FALSE(ProtectionKeyMatches("   ", empty));
    EXPECT_TRUE(empty);
}

TEST_F(UnitOperationsTest, ToggleWritesTheFlagAndReadsItBack) {
    const std::string db = test::WriteUnitDatabase("QY", 2);
    r_open database(db, Context().DataFolder, kAccessUpdate);
    ProtectionToggle toggle = ToggleProtection(database, db);
    EXPECT_TRUE(toggle.Reopened && toggle.HeaderWritten && toggle.Protected);
    EXPECT_EQ(database.GetUserInt(kDatabaseProtectedUserInt), 1);
    // Closed before the file is copied, so that the copy is taken from a file no longer held open
    // here.
    database.Close();
    {
        // A copy of the file carries the flag.
        std::filesystem::copy_file(machine.Host(Context().DataFolder + db), machine.Host(Context().DataFolder + "COPY.043"));
        r_open copy("COPY.043", Context().DataFolder, kAccessRead);
        EXPECT_EQ(copy.GetUserInt(kDatabaseProtectedUserInt), 1);
    }
    // ToggleProtection works on an open database, so the handle closed above is opened again; this
    // second toggle takes the flag off.
    ASSERT_GT(database.Open(db, Context().DataFolder, kAccessUpdate), 0);
    toggle = ToggleProtection(database, db);
    EXPECT_FALSE(toggle.Protected);

    // A header write that fails: said, and the flag reported as the file holds it.
    test::MessageScript messages;
    messages.AcceptNotices();
    files::FaultInjector::FailNth(files::FileOp::Write, 1, true);
    toggle = ToggleProtection(database, db);
    files::FaultInjector::Clear();
    // The flag was off and the toggle meant to set it. As the header was not written, Protected
    // must stay false, matching the file and not the intended value.
    EXPECT_FALSE(toggle.HeaderWritten);
    EXPECT_FALSE(toggle.Protected);
    EXPECT_EQ(messages.Shown().size(), 1U);
    database.Close();
    EXPECT_EQ(Codes(db).size(), 2U);
}

}  // namespace
}  // namespace qv
