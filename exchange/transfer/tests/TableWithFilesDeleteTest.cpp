// A definition form's delete of one table (BT.CSB in ANAL, BT.JBB in JSTJ, BT.DBB in SING) holds
// the table's files and its directory from before its question to its commit. Another program's
// change in that window (here between Hold and Run, where the form asks) is never removed untold:
// a save in place is refused and the delete goes on; a file saved whole stops the delete, said in
// use, and stays; a file made new stays. One another program holds is said before the question,
// and so is the table's record saved by another program since the form showed it.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/TableDirectory.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "exchange/transfer/TableWithFilesDelete.h"
#include "exchange/transfer/tests/TransferFixture.h"
#include "platform/text/Gb2312.h"
#include "testing/FolderBytes.h"
#include "testing/OtherProgram.h"
#include "testing/ReadFaultSweep.h"

namespace qv {
namespace {

class TableWithFilesDeleteTest : public test::TransferFixture {
protected:
    struct Form {
        const char* what;
        std::string_view directory;
        std::string folder;
    };
    std::vector<Form> Forms() const {
        return {{"estimation tables", kEstimationTableDirectory, Context().AnalFolder},
                {"simple tables", kSimpleTableDirectory, Context().JstjFolder},
                {"single tables", kAggregationSingleDirectory, Context().SingFolder}};
    }
    // Tables 1 and 2 in the directory, each with the files A.00n and B.00n.
    void PutTables(const Form& form) {
        std::filesystem::remove_all(machine.Host(form.folder));
        std::filesystem::create_directories(machine.Host(form.folder));
        WorkCopies work;
        for (int n = 1; n <= 2; ++n) {
            TableParamRecord record;
            record.MainTitle = "T" + std::to_string(n);
            record.Structure = 'H';
            ASSERT_EQ(WriteDirectoryRecord(form.directory, form.folder, n, record, work, true), DirectoryRecordWrite::Written);
            for (const char* stem : {"A", "B"}) machine.WriteFile(form.folder + stem + ".00" + std::to_string(n), stem);
        }
        ASSERT_TRUE(work.Commit());
    }
    static bool Defined(const Form& form, int n) {
        r_open directory(form.directory, form.folder, kAccessRead);
        TableParamRecord record;
        return directory.IsOpen() && n <= directory.RecordCount() && ReadTableParams(directory, n, record) != 0 &&
               record.IsDefined();
    }
    std::filesystem::path Host(const Form& form, const std::string& name) const { return machine.Host(form.folder + name); }
    std::string Bytes(const Form& form, const std::string& name) const {
        return std::filesystem::exists(Host(form, name)) ? machine.ReadFile(form.folder + name) : std::string("<none>");
    }
};

TEST_F(TableWithFilesDeleteTest, WhatItTakesIsHeldFromBeforeItsQuestion) {
    messages.AcceptNotices();
    for (const Form& form : Forms()) {
        SCOPED_TRACE(form.what);
        {
            // One another program holds: said before the question, nothing changed.
            PutTables(form);
            messages.Clear();
            test::OtherProgram other([&] { (void)test::OpenAsWriter(Host(form, "B.001")); });
            ASSERT_TRUE(other.WaitReady());
            TableWithFilesDelete deletion(form.directory, form.folder, 1, "*.001");
            EXPECT_FALSE(deletion.Hold());
            other.Release();
            EXPECT_TRUE(Defined(form, 1));
            EXPECT_EQ(Bytes(form, "A.001"), "A");
            EXPECT_EQ(messages.TrimmedTextsUtf8(),
                      std::vector<std::string>{text::ToUtf8(form.folder + "B.001") + "正被其它程序使用\n(B.001)不能删除"});
        }
        {
            // Table 1's record saved by another program since the form showed it: not deleted.
            PutTables(form);
            messages.Clear();
            TableParamRecord shown;
            {
                r_open directory(form.directory, form.folder, kAccessRead);
                ASSERT_NE(ReadTableParams(directory, 1, shown), 0);
            }
            TableParamRecord theirs = shown;
            theirs.MainTitle = "THEIRS";
            WorkCopies work;
            ASSERT_EQ(WriteDirectoryRecord(form.directory, form.folder, 1, theirs, work, true), DirectoryRecordWrite::Written);
            ASSERT_TRUE(work.Commit());
            TableWithFilesDelete deletion(form.directory, form.folder, 1, "*.001");
            EXPECT_FALSE(deletion.Hold(&shown));
            EXPECT_TRUE(Defined(form, 1));
            EXPECT_EQ(Bytes(form, "A.001"), "A");
            EXPECT_EQ(messages.TrimmedTextsUtf8(),
                      std::vector<std::string>{test::RefusedOverChangeText(test::OtherChange::InPlace,
                                                                           text::ToUtf8(form.folder + std::string(form.directory)))});
        }
        for (const test::OtherChange way : {test::OtherChange::InPlace, test::OtherChange::Whole}) {
            SCOPED_TRACE(test::OtherChangeName(way));
            PutTables(form);
            messages.Clear();
            TableWithFilesDelete deletion(form.directory, form.folder, 1, "*.001");
            ASSERT_TRUE(deletion.Hold());
            const bool made = test::ChangeAsAnotherProgram(way, Host(form, "A.001"), "<saved>");
            machine.WriteFile(form.folder + "NEW.001", "new");  // made while the question stands
            const bool ran = deletion.Run();
            EXPECT_EQ(Bytes(form, "NEW.001"), "new") << "a file made after the question was asked stays";
            EXPECT_TRUE(Defined(form, 2));
            if (way == test::OtherChange::InPlace) {
                EXPECT_FALSE(made) << "a save into a held file would go with it, told done";
                EXPECT_TRUE(ran);
                EXPECT_FALSE(Defined(form, 1));
                EXPECT_EQ(Bytes(form, "A.001"), "<none>");
                EXPECT_EQ(Bytes(form, "B.001"), "<none>");
                continue;
            }
            ASSERT_TRUE(made);
            EXPECT_FALSE(ran);
            EXPECT_TRUE(Defined(form, 1)) << "nothing changed";
            EXPECT_EQ(Bytes(form, "A.001"), "A<saved>") << "the other program's save is kept";
            EXPECT_EQ(Bytes(form, "B.001"), "B");
            ASSERT_FALSE(messages.Shown().empty());
            EXPECT_NE(messages.TrimmedTextsUtf8().back().find(text::ToUtf8(form.folder + "A.001") + "正被其它程序使用"),
                      std::string::npos)
                << messages.TrimmedTextsUtf8().back();
        }
    }
}

// Each read of the delete failing in turn, and the directory damaged: the delete says which file
// did not read and changes nothing, or deletes as without faults.
TEST_F(TableWithFilesDeleteTest, SaysWhatDidNotReadOrDeletesAsWithoutFaults) {
    messages.AcceptNotices();
    const Form form = Forms().front();
    PutTables(form);
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {machine.Host(form.folder)});
    sweep.run = [&] {
        messages.Clear();
        TableWithFilesDelete deletion(form.directory, form.folder, 1, "*.001");
        const bool deleted = deletion.Hold() && deletion.Run();
        // What is left: the names (the sweep damages files the delete does not read).
        std::string left;
        for (const auto& entry : test::FolderBytes(machine, form.folder)) left += entry.first + "\n";
        return test::SweepOutcome{!deleted, test::MessageTexts(messages.Shown()), left};
    };
    test::RunReadFaultSweep(sweep);
}

}  // namespace
}  // namespace qv
