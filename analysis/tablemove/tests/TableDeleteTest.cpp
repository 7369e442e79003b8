// Deleting analysis tables: the kept tables numbered 1..count again, records and files alike; a
// marked table without files, deleting every table, the person saying No; results deleted with
// the numbering left alone; the file fault seam over the renumbering delete, and a run ended at
// each of its steps.

#include "analysis/tablemove/TableDelete.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analysis/tablemove/tests/TableMoveFixture.h"
#include "core/helpers/HoldToReplace.h"
#include "core/helpers/PathHelpers.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/WorkNames.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/text/Gb2312.h"
#include "testing/FolderCrashSweep.h"
#include "testing/OtherProgram.h"

namespace qv {
namespace {

using test::FilesOf;
using test::Folder;
using test::TableSpec;

class TableDeleteTest : public test::TableMoveFixture {};

TEST_F(TableDeleteTest, KeptTablesCloseTheGaps) {
    struct Case {
        const char* what;
        std::vector<TableSpec> tables;
        std::vector<int> marked;
        int answer;  // mrNone: no question comes
        int left;
        std::optional<std::vector<std::string>> tags;
    };
    using TagList = std::vector<std::string>;
    const Case cases[] = {
        {"1 and 3 of four", {{"T1"}, {"T2", 2}, {"T3"}, {"T4", 3}}, {1, 3}, ui::mrYes, 2, TagList{"T2", "T4"}},
        {"the last", {{"T1"}, {"T2"}}, {2}, ui::mrYes, 1, TagList{"T1"}},
        {"every table", {{"T1"}, {"T2"}}, {1, 2}, ui::mrYes, 0, std::nullopt},
        {"a marked table without files", {{"T1"}, {"T2", 1, false}, {"T3"}}, {2}, ui::mrNone, 2, TagList{"T1", "T3"}},
        {"No", {{"T1"}, {"T2"}, {"T3"}}, {1}, ui::mrNo, -1, TagList{"T1", "T2", "T3"}},
        {"nothing marked", {{"T1"}, {"T2"}}, {}, ui::mrNone, -1, TagList{"T1", "T2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PutTables(c.tables);
        machine.WriteFile(Context().AnalFolder + "OTHER.TXT", "not a table's");
        if (c.answer != ui::mrNone) messages.Answer(c.answer);
        EXPECT_EQ(DeleteTables(Mode(), c.marked, false), c.left);
        EXPECT_EQ(Tags(), c.tags);
        Folder expected{{"OTHER.TXT", "not a table's"}};
        for (std::size_t i = 0; c.tags && i < c.tags->size(); ++i) {
            const auto spec = std::find_if(c.tables.begin(), c.tables.end(),
                                           [&](const TableSpec& t) { return t.tag == (*c.tags)[i]; });
            if (!spec->files) continue;
            for (const auto& [name, bytes] : FilesOf(spec->tag, static_cast<int>(i + 1), spec->results)) expected[name] = bytes;
        }
        EXPECT_EQ(TableFiles(), expected);
        if (c.answer != ui::mrNone) {
            ASSERT_FALSE(messages.Shown().empty());
            EXPECT_EQ(messages.TrimmedTextsUtf8().back(), "确实要将文件删除吗?");
        }
        messages.Clear();
    }
}

// The renumbered directory is written over its bytes as read: the kept records' bytes that no
// field carries, the header's user integers and what follows the counted records stay.
TEST_F(TableDeleteTest, ARenumberingKeepsWhatNoFieldOfTheDirectoryCarries) {
    PutTables({{"T1"}, {"T2"}, {"T3"}});
    test::PutBytesNoFieldCarries(machine, 2, "<mark>", "<after the records>", 40);
    const test::DirectoryOnDisk before = test::ReadDirectoryOnDisk(machine);
    messages.Answer(ui::mrYes);
    EXPECT_EQ(DeleteTables(Mode(), {1}, false), 2);
    const test::DirectoryOnDisk after = test::ReadDirectoryOnDisk(machine);
    EXPECT_EQ(after.records, std::vector(before.records.begin() + 1, before.records.end()));
    EXPECT_EQ(after.after, "<after the records>");
    EXPECT_EQ(after.header.UserInts[1], 40);
}

// The directory is held from the delete's read to its commit: another program's save into it
// meanwhile is refused, never lost under the renumbered one; a directory another program holds
// for writing refuses the delete before anything changes, said to be in use.
TEST_F(TableDeleteTest, TheDirectoryIsHeldAgainstAnotherProgramFromItsReadToTheCommit) {
    PutTables({{"T1"}, {"T2"}, {"T3"}});
    const std::string directory = JoinPath(Mode().Directory, Mode().Folder);
    const std::filesystem::path host = machine.Host(directory);
    std::optional<test::WriterSave> save;
    files::SetBeforeCommitHook([&](const std::vector<std::filesystem::path>&) {
        if (!save) save = test::SaveAsAnotherProgram(host, "<saved by another program>");
    });
    messages.Answer(ui::mrYes);
    EXPECT_EQ(DeleteTables(Mode(), {1}, false), 2);
    files::SetBeforeCommitHook({});
    EXPECT_EQ(save, test::WriterSave::Refused);

    const Folder before = TableFiles();
    messages.Clear();
    messages.AcceptNotices();
    test::OtherProgram other([&] { (void)test::OpenAsWriter(host); });  // kept open until released
    ASSERT_TRUE(other.WaitReady());
    EXPECT_EQ(DeleteTables(Mode(), {1}, false), -1);
    other.Release();
    EXPECT_EQ(TableFiles(), before);
    ASSERT_FALSE(messages.Shown().empty());
    EXPECT_NE(messages.TrimmedTextsUtf8().back().find("正被其它程序使用"), std::string::npos);
}

// Every file the delete takes from its name (a deleted table's, and a renumbered table's old name)
// is held from before the question to the commit, as the directory is. One another program holds
// is said before anything is asked. Another program's save meanwhile is never removed with the
// file untold: in place it is refused and the delete goes on; saved whole, the delete's commit
// finds the file is not the one held and it stays, said in use (a deleted table's stops the
// delete, a renumbered table's the renumbering).
TEST_F(TableDeleteTest, EveryFileTheDeleteTakesIsHeldFromBeforeItsQuestion) {
    PutTables({{"T1"}, {"T2"}, {"T3"}});
    const Folder before = TableFiles();
    messages.AcceptNotices();
    {
        const std::string held = Mode().Folder + "CSBHBT.001";
        test::OtherProgram other([&] { (void)test::OpenAsWriter(machine.Host(held)); });  // kept open until released
        ASSERT_TRUE(other.WaitReady());
        EXPECT_EQ(DeleteTables(Mode(), {1}, false), -1);
        other.Release();
        EXPECT_EQ(TableFiles(), before);
        EXPECT_EQ(messages.TrimmedTextsUtf8(),
                  std::vector<std::string>{text::ToUtf8(held) + "正被其它程序使用\n(CSBHBT.001)不能删除"})
            << "said before anything is asked";
    }

    enum class When { AtTheQuestion, AsTheCommitStarts };
    const struct {
        const char* what;
        std::string name;
        When when;
    } cases[] = {
        {"a deleted table's file at the question", "CSBHBT.001", When::AtTheQuestion},
        {"a deleted table's file as the commit starts", "CSBZBT.001", When::AsTheCommitStarts},
        {"a renumbered table's file as the commit starts", "CSBHBT.002", When::AsTheCommitStarts},
    };
    for (const auto& c : cases) {
        for (const test::OtherChange way : {test::OtherChange::InPlace, test::OtherChange::Whole}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << test::OtherChangeName(way));
            PutTables({{"T1"}, {"T2"}, {"T3"}});
            const std::filesystem::path host = machine.Host(Mode().Folder + c.name);
            const std::string saved = TableFiles()[c.name] + "<saved>";
            std::optional<bool> made;
            const auto save = [&] {
                if (!made) made = test::ChangeAsAnotherProgram(way, host, "<saved>");
            };
            messages.Clear();
            if (c.when == When::AtTheQuestion) {
                messages.AnswerAfter(save, ui::mrYes);
            } else {
                messages.Answer(ui::mrYes);
                files::SetBeforeCommitHook([&](const std::vector<std::filesystem::path>&) { save(); });
            }
            const int left = DeleteTables(Mode(), {1}, false);
            files::SetBeforeCommitHook({});
            ASSERT_TRUE(made.has_value());
            if (way == test::OtherChange::InPlace) {
                EXPECT_FALSE(*made) << "a save into a held file would go with it, told done";
                EXPECT_EQ(left, 2);
                EXPECT_EQ(Tags(), (std::vector<std::string>{"T2", "T3"}));
                continue;
            }
            ASSERT_TRUE(*made);
            const bool deleted = c.name.ends_with(".001");
            EXPECT_EQ(left, deleted ? -1 : 3);
            EXPECT_EQ(Tags(), deleted ? (std::vector<std::string>{"T1", "T2", "T3"}) : (std::vector<std::string>{"", "T2", "T3"}));
            EXPECT_EQ(TableFiles()[c.name], saved) << "the other program's save is kept";
            ASSERT_FALSE(messages.Shown().empty());
            EXPECT_NE(messages.TrimmedTextsUtf8().back().find(text::ToUtf8(Mode().Folder + c.name) + "正被其它程序使用"),
                      std::string::npos)
                << messages.TrimmedTextsUtf8().back();
        }
    }
}

// The marks are numbers of the list the person saw: another program's save of the directory
// between that listing and the delete (in place, whole, or its removal) refuses the delete
// before its question, nothing changed and the save kept, said naming the directory; a directory
// as listed is deleted from.
TEST_F(TableDeleteTest, ADirectoryChangedSinceItWasListedIsNotDeletedFrom) {
    const std::string directory = JoinPath(Mode().Directory, Mode().Folder);
    const std::filesystem::path host = machine.Host(directory);
    for (const std::optional<test::OtherChange> change :
         {std::optional<test::OtherChange>{}, std::optional{test::OtherChange::InPlace},
          std::optional{test::OtherChange::Whole}, std::optional{test::OtherChange::Removed}}) {
        SCOPED_TRACE(change ? test::OtherChangeName(*change) : "unchanged");
        PutTables({{"T1"}, {"T2"}, {"T3"}});
        ShownTarget shown{directory, {}};
        ASSERT_EQ(shown.content.Note(directory), ShownContent::Found::Present);  // as the form's list reads it
        if (change) ASSERT_TRUE(test::ChangeAsAnotherProgram(*change, host, "<saved by another program>"));
        const Folder before = TableFiles();
        messages.Clear();
        messages.AcceptNotices();
        if (!change) {
            messages.Answer(ui::mrYes);
            EXPECT_EQ(DeleteTables(Mode(), {1}, false, &shown), 2);
            EXPECT_EQ(Tags(), (std::vector<std::string>{"T2", "T3"}));
            continue;
        }
        EXPECT_EQ(DeleteTables(Mode(), {1}, false, &shown), kDirectoryNotAsListed);
        EXPECT_EQ(TableFiles(), before) << "nothing deleted, the other program's save kept";
        ASSERT_EQ(messages.Shown().size(), 1u) << "no question";
        EXPECT_EQ(messages.TrimmedTextsUtf8()[0],
                  "(" + text::ToUtf8(directory) +
                      (*change == test::OtherChange::Removed ? ")显示后已被其它程序删除,没有删除" : ")显示后已被其它程序改变,没有删除"));
    }
}

TEST_F(TableDeleteTest, TablesGoToTheTrashWhenAsked) {
    PutTables({{"T1"}, {"T2"}});
    messages.Answer(ui::mrYes);
    EXPECT_EQ(DeleteTables(Mode(), {1}, true), 1);
    EXPECT_EQ(messages.TrimmedTextsUtf8().back(), "确实要将文件放入回收站吗?");
    EXPECT_EQ(TableFiles(), FilesOf("T2", 1));
    const Folder trash = test::ReadFolder(machine.Root() / "home-data" / "Trash" / "files");
    EXPECT_EQ(trash, FilesOf("T1", 1));
}

TEST_F(TableDeleteTest, DeletingResultsKeepsTablesAndNumbers) {
    PutTables({{"T1"}, {"T2", 3}});
    messages.Answer(ui::mrYes);
    EXPECT_EQ(DeleteResultFiles(Mode(), {"R1.002", "R3.002"}, false), 1);
    Folder expected = FilesOf("T1", 1);
    for (const auto& [name, bytes] : FilesOf("T2", 2, 3)) expected[name] = bytes;
    expected.erase("R1.002");
    expected.erase("R3.002");
    EXPECT_EQ(TableFiles(), expected);
    EXPECT_EQ(Tags(), (std::vector<std::string>{"T1", "T2"}));
    EXPECT_EQ(DeleteResultFiles(Mode(), {}, false), 0) << "none chosen: nothing asked";
}

// Whatever file operation fails, every table left in the directory finds exactly its own files
// under its number, no kept table is lost, and a renumbering not done is said.
TEST_F(TableDeleteTest, FaultAnywhereKeepsEveryTableWithItsFiles) {
    const std::vector<TableSpec> tables = {{"T1"}, {"T2", 2}, {"T3"}, {"T4", 3}, {"T5"}};
    for (const files::FileOp op : {files::FileOp::Read, files::FileOp::Write, files::FileOp::Rename,
                                   files::FileOp::Sync, files::FileOp::Remove, files::FileOp::Truncate,
                                   files::FileOp::List, files::FileOp::Open, files::FileOp::Info}) {
        for (int nth = 1; nth < 60; ++nth) {
            SCOPED_TRACE(testing::Message() << "op " << static_cast<int>(op) << " nth " << nth);
            PutTables(tables);
            std::vector<std::string> said;  // the notices, GB2312
            const ui::MessageHandler previous = ui::SetMessageHandler([&said](const ui::MessageSpec& spec) {
                if (spec.buttons == ui::MessageButtons::YesNo) return static_cast<int>(ui::mrYes);
                said.push_back(spec.text);
                return static_cast<int>(ui::mrOk);
            });
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            const int left = DeleteTables(Mode(), {1, 3}, false);
            const int seen = files::FaultInjector::Count(op);
            files::FaultInjector::Clear();
            ui::SetMessageHandler(previous);

            const auto tags = Tags();
            ASSERT_TRUE(tags.has_value());
            ASSERT_NE(*tags, std::vector<std::string>{"<refused>"});
            Folder files = TableFiles();
            for (const char* kept : {"T2", "T4", "T5"}) {
                const auto at = std::find(tags->begin(), tags->end(), kept);
                ASSERT_NE(at, tags->end()) << kept << " is lost";
                const int n = static_cast<int>(at - tags->begin()) + 1;
                const auto spec = std::find_if(tables.begin(), tables.end(), [&](const TableSpec& t) { return t.tag == kept; });
                for (const auto& [name, bytes] : FilesOf(kept, n, spec->results)) {
                    EXPECT_EQ(files[name], bytes) << kept << " as table " << n;
                    files.erase(name);
                }
            }
            // Renumbered whole and nothing said; the old numbers kept, the deleted tables' slots
            // empty, and the renumbering said not done; or nothing changed and the failure said.
            const std::vector<std::string> renumbered = {"T2", "T4", "T5"};
            const std::vector<std::string> slots = {"", "T2", "", "T4", "T5"};
            if (*tags == renumbered) {
                EXPECT_EQ(left, 3);
                EXPECT_TRUE(said.empty());
            } else if (*tags == slots) {
                EXPECT_EQ(left, 5);
                ASSERT_FALSE(said.empty());
                EXPECT_NE(said.back().find(Gb("报表没有重新编号")), std::string::npos) << text::ToUtf8(said.back());
            } else {
                EXPECT_EQ(*tags, (std::vector<std::string>{"T1", "T2", "T3", "T4", "T5"}));
                EXPECT_EQ(left, -1);
                EXPECT_FALSE(said.empty()) << "a failure that changed nothing is said";
            }
            // What is left are files of the deleted tables that are still listed (and a work file
            // whose removal failed at its look-up: it holds no data, and the next start removes it).
            for (const auto& [name, bytes] : files) {
                if (files::IsWorkFileName(name)) continue;
                const int n = std::atoi(name.substr(name.find('.') + 1).c_str());
                ASSERT_GE(n, 1) << name;
                ASSERT_LE(n, static_cast<int>(tags->size())) << name;
                const std::string& tag = (*tags)[static_cast<std::size_t>(n - 1)];
                EXPECT_TRUE(tag == "T1" || tag == "T3") << name << " lies under " << tag;
            }
            if (seen < nth) break;
        }
    }
}

// A run ended before each write, flush, second name and rename of the delete (into the trash
// too): the tables as before or renumbered whole, never a table under two numbers, a directory
// numbering files that moved, or a deleted table's files (or the chosen results) half gone.
TEST_F(TableDeleteTest, ACutAnywhereLeavesTheTablesAsBeforeOrRenumberedWhole) {
    const struct {
        std::vector<int> marked;
        bool toTrash;
    } cases[] = {{{1, 3}, false}, {{2}, true}, {{1, 2, 3}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.marked.size() << " marked, trash " << c.toTrash);
        PutTables({{"T1"}, {"T2", 2}, {"T3"}});
        const int cuts =
            test::SweepFolders(machine, {Context().AnalFolder}, [&] { (void)DeleteTables(Mode(), c.marked, c.toTrash); });
        RecordProperty("cuts" + std::to_string(&c - cases), cuts);
        EXPECT_GT(cuts, 10);
    }
    PutTables({{"T1"}, {"T2", 3}});
    const int results = test::SweepFolders(machine, {Context().AnalFolder},
                                           [&] { (void)DeleteResultFiles(Mode(), {"R1.002", "R3.002", "R1.001"}, false); });
    RecordProperty("result cuts", results);
    EXPECT_GT(results, 4);
}

// Deleting a table into the trash ended by a power cut at any write, flush, second name or
// rename: the trash holds the table's files only once they left the task's folder (an entry of a
// file still there would put a copy over it when restored).
TEST_F(TableDeleteTest, ACutAnywhereLeavesNoTrashEntryOfAFileStillThere) {
    PutTables({{"T1"}, {"T2", 2}, {"T3"}});
    const int cuts =
        test::SweepFolders(machine, {Context().AnalFolder}, [&] { (void)DeleteTables(Mode(), {2}, true); }, true);
    EXPECT_GT(cuts, 10);
    EXPECT_EQ(Tags(), (std::vector<std::string>{"T1", "T3"}));
    EXPECT_EQ(test::ReadFolder(test::TrashInMachineRoot::Folder(machine) / "files"), FilesOf("T2", 2, 2));
}

}  // namespace
}  // namespace qv
