// The aggregation table directory as the definition form keeps it: the first cell numbers and
// value positions, titles saved as new or appended records, tables deleted with the holes
// before the last, and failed writes that leave BT.HZB as it was.

#include "aggregation/tables/AggTableDirectory.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "core/context/TaskContext.h"
#include "core/helpers/WorkCopies.h"
#include "core/store/r_open.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "platform/messagebox/MessageBox.h"
#include "testing/AnotherProgramsSave.h"
#include "testing/CrashSweep.h"
#include "testing/DirectoryRecordBytes.h"
#include "testing/FolderBytes.h"
#include "testing/MachineRoot.h"
#include "testing/ReadFaultSweep.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"
#include "testing/TaskListBuilder.h"

namespace qv::sumbrant {
namespace {

using ::testing::ElementsAre;

constexpr std::string_view kDirPara = "C:\\HZ2.QH3\\PARA\\";

class AggTableDirectoryTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        files::FaultInjector::Clear();
        std::filesystem::create_directories(machine.Drive('C') / "HZ2.QH3" / "PARA");
        TaskContext& context = Context();
        context.CurrentTaskNumber = 1;
        context.CurrentYearText = "2005";
        context.ParaFolder = std::string(kDirPara);
        messages.AcceptNotices();
    }
    void TearDown() override { files::FaultInjector::Clear(); }

    test::MessageScript messages;

    static TableParamRecord Table(const char* title, int rows, int columns, char type = 'X') {
        TableParamRecord table;
        table.MainTitle = Gb(title);
        table.Structure = 'Y';
        table.Type = type;
        table.Rows = static_cast<std::int16_t>(rows);
        table.Columns = static_cast<std::int16_t>(columns);
        return table;
    }
    std::string Path(std::string_view name) const { return std::string(kDirPara) + std::string(name); }
    bool Exists(std::string_view name) const { return std::filesystem::exists(machine.Host(Path(name))); }
    void Touch(std::string_view name) const { machine.WriteFile(Path(name), "x"); }
    static AggDirectory Read() {
        AggDirectory directory;
        EXPECT_TRUE(ReadAggDirectory(directory));
        return directory;
    }
    static std::vector<std::pair<int, int>> Numbers(const AggDirectory& directory) {
        std::vector<std::pair<int, int>> numbers;
        for (const TableParamRecord& t : directory.Tables) numbers.emplace_back(t.ValueA, t.ValueB);
        return numbers;
    }
    // Saves the titles of table n, answering a delete question with `answer`.
    AggTitleSave Save(int n, TableParamRecord record, int answer = ui::mrNone) {
        if (answer != ui::mrNone) messages.Answer(answer);
        TableParamRecord previous;
        return SaveAggTitles(n, record, previous);
    }
};

TEST_F(AggTableDirectoryTest, TablesAreNumberedCellAfterCellAndFollowAResize) {
    // A (3 x 4) and B (2 x 5): 1/2 and 13/14; a column more for A moves B to 16/17.
    ASSERT_EQ(Save(1, Table("甲", 3, 4)), AggTitleSave::Written);
    ASSERT_EQ(Save(2, Table("乙", 2, 5)), AggTitleSave::Written);
    {
        r_open file("BT.HZB", kDirPara, kAccessRead);
        EXPECT_EQ(file.GetUserInt(2), 1);
        EXPECT_EQ(file.RecordLength(), kTableParamLength);
    }
    TableParamRecord a = Table("甲", 3, 4);
    ASSERT_TRUE(RenumberAggTables(1, a));
    EXPECT_THAT(Numbers(Read()), ElementsAre(std::pair(1, 2), std::pair(13, 14)));
    EXPECT_EQ(a.ValueA, 1);
    EXPECT_EQ(a.ValueB, 2);

    a.Columns = 5;
    ASSERT_TRUE(RenumberAggTables(1, a));
    const AggDirectory after = Read();
    EXPECT_THAT(Numbers(after), ElementsAre(std::pair(1, 2), std::pair(16, 17)));
    EXPECT_EQ(after.Tables[0].Columns, 5);
    EXPECT_EQ(after.Tables[1].MainTitle, Gb("乙"));

    // A hole takes no cells; the low 16 bits of a running count past 32767 are kept.
    AggDirectory directory;
    directory.ValueOffset = 3;
    directory.Tables = {Table("甲", 200, 200), TableParamRecord{}, Table("丙", 1, 1)};
    NumberAggTables(directory);
    EXPECT_THAT(Numbers(directory),
                ElementsAre(std::pair(1, 4), std::pair(40001 - 65536, 40004 - 65536), std::pair(40001 - 65536, 40004 - 65536)));
}

// A table deleted (its files with its record) and a table resized (every number with the
// compiled formulas its size makes stale) each change PARA as one: a power cut at any step
// leaves all of it old or all new.
TEST_F(AggTableDirectoryTest, ADeletionOrAResizeCutAtAnyStepLeavesParaOldOrNew) {
    for (int n = 1; n <= 3; ++n) ASSERT_EQ(Save(n, Table("表", 2, 2)), AggTitleSave::Written);
    for (const char* name : {"HZBHBT.05B", "HZBRLT.05B", "HZBRLTJG.05B", "HZBCMP.05@", "HZBCMPJG.05@"}) Touch(name);
    const test::FolderImage image(machine.Host(kDirPara));
    struct Case {
        const char* what;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"deletion",
         [&] {
             test::MessageScript answers;
             answers.Answer(ui::mrYes);
             TableParamRecord blank;
             TableParamRecord previous;
             (void)SaveAggTitles(2, blank, previous);
         }},
        {"resize",
         [&] {
             test::MessageScript notices;
             notices.AcceptNotices();
             TableParamRecord b = Table("表", 2, 5);
             std::string said;
             (void)ResizeAggTable(2, b, said);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::CrashSweep sweep;
        sweep.reset = [&] { image.Restore(); };
        sweep.run = c.run;
        sweep.files = [&] { return test::FolderBytes(machine, std::string(kDirPara)); };
        sweep.folders = {std::string(kDirPara)};
        const int cuts = test::RunCrashSweep(sweep);
        EXPECT_GT(cuts, 2);
        std::printf("aggregation table %s: %d cut points\n", c.what, cuts);
    }
    EXPECT_FALSE(Exists("HZBCMPJG.05@")) << "the resize drops the inter-table formulas";
}

// A header save writes table A's record with its new size into the run's copy of BT.HZB; the
// resize that goes with it numbers that copy, the saved record whole (its other fields too).
TEST_F(AggTableDirectoryTest, AResizeWithAHeaderSaveNumbersTheSavedRecord) {
    ASSERT_EQ(Save(1, Table("甲", 3, 4)), AggTitleSave::Written);
    ASSERT_EQ(Save(2, Table("乙", 2, 5)), AggTitleSave::Written);
    AggDirectory directory = Read();
    directory.Tables[0].Columns = 5;
    directory.Tables[0].CompilingUnit = Gb("编制");
    WorkCopies work;
    ASSERT_TRUE(WriteAggDirectory(directory, work));
    TableParamRecord a = directory.Tables[0];
    std::string said;
    ASSERT_TRUE(ResizeAggTable(1, a, work, said));
    EXPECT_THAT(Numbers(Read()), ElementsAre(std::pair(0, 0), std::pair(0, 0))) << "nothing in place before the commit";
    ASSERT_TRUE(work.Commit());
    const AggDirectory after = Read();
    EXPECT_THAT(Numbers(after), ElementsAre(std::pair(1, 2), std::pair(16, 17)));
    EXPECT_EQ(after.Tables[0].CompilingUnit, Gb("编制"));
    EXPECT_EQ(a.ValueA, 1);
}

// Another program saves table 1's titles while this one asks whether to delete table 3 (BT.HZB
// read, not yet written back): the save is refused naming BT.HZB as in use, or kept; never lost
// under the delete.
TEST_F(AggTableDirectoryTest, AnotherProgramsTitlesSavedWhileADeleteIsAskedAreRefusedNeverLost) {
    for (int n = 1; n <= 3; ++n) ASSERT_EQ(Save(n, Table("表", 2, 2)), AggTitleSave::Written);
    test::OtherSave other;
    messages.AnswerAfter(
        [&] {
            other = test::SaveInAnotherProgram(Path("BT.HZB"), [] {
                TableParamRecord record = Table("改", 2, 2);
                TableParamRecord previous;
                return SaveAggTitles(1, record, previous) == AggTitleSave::Written ? test::SaveEnd::Written
                                                                                    : test::SaveEnd::Refused;
            });
        },
        ui::mrYes);
    EXPECT_EQ(Save(3, TableParamRecord{}), AggTitleSave::Deleted);
    ASSERT_TRUE(other.Ran);
    const AggDirectory after = Read();
    ASSERT_EQ(after.Tables.size(), 2u);
    if (other.Written) {
        EXPECT_EQ(after.Tables[0].MainTitle, Gb("改")) << "a save told written is kept";
    } else {
        EXPECT_TRUE(other.SaidInUse);
        EXPECT_EQ(after.Tables[0].MainTitle, Gb("表"));
    }
}

// The deleted table's PARA files are held from before the question, as BT.HZB is: one another
// program holds is said before anything is asked; a save into one while the question stands is
// refused in place and the delete goes on, or, saved whole, stops the delete said in use, the
// save kept; a file made meanwhile stays.
TEST_F(AggTableDirectoryTest, TheDeletedTablesFilesAreHeldFromBeforeItsQuestion) {
    const auto put = [&] {
        for (int n = 1; n <= 2; ++n) ASSERT_EQ(Save(n, Table("表", 2, 2)), AggTitleSave::Written);
        for (const char* name : {"HZBHBT.05A", "HZBZBT.05A"}) machine.WriteFile(Path(name), "x");
    };
    const std::string file = Path("HZBHBT.05A");
    {
        put();
        messages.Clear();
        test::OtherProgram other([&] { (void)test::OpenAsWriter(machine.Host(file)); });
        ASSERT_TRUE(other.WaitReady());
        EXPECT_EQ(Save(1, TableParamRecord{}), AggTitleSave::Failed);
        other.Release();
        EXPECT_EQ(messages.TrimmedTextsUtf8(),
                  std::vector<std::string>{text::ToUtf8(file) + "正被其它程序使用\n(HZBHBT.05A)不能删除"});
        EXPECT_TRUE(Read().Tables[0].IsDefined());
    }
    for (const test::OtherChange way : {test::OtherChange::InPlace, test::OtherChange::Whole}) {
        SCOPED_TRACE(test::OtherChangeName(way));
        put();
        messages.Clear();
        bool made = false;
        messages.AnswerAfter(
            [&] {
                made = test::ChangeAsAnotherProgram(way, machine.Host(file), "<saved>");
                machine.WriteFile(Path("HZBNEW.05A"), "new");
            },
            ui::mrYes);
        TableParamRecord previous;
        TableParamRecord blank;
        const AggTitleSave saved = SaveAggTitles(1, blank, previous);
        EXPECT_TRUE(Exists("HZBNEW.05A")) << "a file made after the question was asked stays";
        if (way == test::OtherChange::InPlace) {
            EXPECT_FALSE(made) << "a save into a held file would go with it, told done";
            EXPECT_EQ(saved, AggTitleSave::Deleted);
            EXPECT_FALSE(Exists("HZBHBT.05A"));
            continue;
        }
        ASSERT_TRUE(made);
        EXPECT_EQ(saved, AggTitleSave::Failed);
        EXPECT_EQ(machine.ReadFile(file), "x<saved>") << "the other program's save is kept";
        EXPECT_TRUE(Exists("HZBZBT.05A"));
        EXPECT_TRUE(Read().Tables[0].IsDefined()) << "nothing changed";
        ASSERT_FALSE(messages.Shown().empty());
        EXPECT_NE(messages.TrimmedTextsUtf8().back().find(text::ToUtf8(file) + "正被其它程序使用"), std::string::npos)
            << messages.TrimmedTextsUtf8().back();
    }
}

// A deleted table's file whose look-up fails at the commit may be there: said as a read that
// failed, naming it, never as a write; nothing changed.
TEST_F(AggTableDirectoryTest, AFileNotLookedUpAtTheDeletesCommitIsSaidAsARead) {
    for (int n = 1; n <= 2; ++n) ASSERT_EQ(Save(n, Table("表", 2, 2)), AggTitleSave::Written);
    machine.WriteFile(Path("HZBHBT.05A"), "x");
    messages.AnswerAfter([&] { files::FaultInjector::FailAt(files::FileOp::Info, {machine.Host(Path("HZBHBT.05A")), 0, 1}); },
                         ui::mrYes);
    TableParamRecord blank;
    TableParamRecord previous;
    EXPECT_EQ(SaveAggTitles(1, blank, previous), AggTitleSave::Failed);
    files::FaultInjector::Clear();
    EXPECT_TRUE(Exists("HZBHBT.05A"));
    EXPECT_TRUE(Read().Tables[0].IsDefined());
    const std::vector<std::string> said = messages.TrimmedTextsUtf8();
    ASSERT_FALSE(said.empty());
    EXPECT_NE(said.back().find(text::ToUtf8(Path("HZBHBT.05A")) + "读文件错"), std::string::npos) << said.back();
}

TEST_F(AggTableDirectoryTest, DeletingTablesLeavesHolesAndTheLastTakesTheHolesBeforeIt) {
    for (int n = 1; n <= 3; ++n) ASSERT_EQ(Save(n, Table("表", 2, 2)), AggTitleSave::Written);
    for (const char* name : {"HZBHBT.05B", "HZBRLT.05B", "HZBHBT.05C", "HZBRLT.05@", "HZBHBT.04B"}) Touch(name);

    // No keeps everything and gives the stored record back.
    TableParamRecord blank;
    TableParamRecord previous;
    messages.Answer(ui::mrNo);
    EXPECT_EQ(SaveAggTitles(2, blank, previous), AggTitleSave::DeleteRefused);
    EXPECT_EQ(blank.MainTitle, Gb("表"));
    EXPECT_TRUE(Exists("HZBHBT.05B"));

    // An inner table leaves a hole; only its own files of this year go.
    EXPECT_EQ(Save(2, TableParamRecord{}, ui::mrYes), AggTitleSave::Deleted);
    EXPECT_FALSE(Exists("HZBHBT.05B"));
    EXPECT_FALSE(Exists("HZBRLT.05B"));
    EXPECT_TRUE(Exists("HZBHBT.05C"));
    EXPECT_TRUE(Exists("HZBRLT.05@"));
    EXPECT_TRUE(Exists("HZBHBT.04B"));
    AggDirectory directory = Read();
    ASSERT_EQ(directory.Tables.size(), 3u);
    EXPECT_FALSE(directory.Tables[1].IsDefined());

    // The last table goes with the hole before it; the only one left removes BT.HZB.
    EXPECT_EQ(Save(3, TableParamRecord{}, ui::mrYes), AggTitleSave::Deleted);
    EXPECT_EQ(Read().Tables.size(), 1u);
    EXPECT_FALSE(Exists("HZBHBT.05C"));
    EXPECT_EQ(Save(1, TableParamRecord{}, ui::mrYes), AggTitleSave::Deleted);
    EXPECT_FALSE(Exists("BT.HZB"));

    // Blank titles for a table not in the directory write nothing and ask nothing.
    EXPECT_EQ(Save(1, TableParamRecord{}), AggTitleSave::NothingWritten);
    EXPECT_FALSE(Exists("BT.HZB"));
}

// A save writes BT.HZB over the file as read: the header's title and other integers, each
// record's bytes no field carries (after a text's end), a record the save leaves alone and what
// follows the counted records all stay.
TEST_F(AggTableDirectoryTest, ASaveKeepsWhatItDoesNotChange) {
    const std::string kTail = "<another program's record>";
    struct Case {
        const char* what;
        std::function<bool()> save;
    };
    const std::vector<Case> cases = {
        {"titles", [&] { return Save(1, Table("新", 2, 2)) == AggTitleSave::Written; }},
        {"appended", [&] { return Save(4, Table("丁", 1, 1)) == AggTitleSave::Written; }},
        {"deleted", [&] { return Save(2, TableParamRecord{}, ui::mrYes) == AggTitleSave::Deleted; }},
        {"resized",
         [&] {
             TableParamRecord a = Read().Tables[0];
             a.Columns = 5;
             return RenumberAggTables(1, a);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(machine.Host(Path("BT.HZB")));
        for (int n = 1; n <= 3; ++n) ASSERT_EQ(Save(n, Table("表", 2, 2)), AggTitleSave::Written);
        std::vector<std::string> records;
        {
            r_open file("BT.HZB", kDirPara, kAccessUpdate);
            ASSERT_NE(file.SetTitle("OTHER"), 0);
            ASSERT_NE(file.SetUserInt(3, 77), 0);
            records = test::MarkBytesAfterSubtitle(file, 3);
        }
        ASSERT_EQ(records.size(), 3U);
        machine.WriteFile(Path("BT.HZB"), machine.ReadFile(Path("BT.HZB")) + kTail);
        ASSERT_TRUE(c.save());
        const std::string now = machine.ReadFile(Path("BT.HZB"));
        EXPECT_TRUE(now.ends_with(kTail));
        r_open file("BT.HZB", kDirPara, kAccessRead);
        ASSERT_TRUE(file.IsOpen());
        std::string title;
        EXPECT_NE(file.GetTitle(title), 0);
        EXPECT_EQ(title, "OTHER");
        EXPECT_EQ(file.GetUserInt(3), 77);
        EXPECT_EQ(file.GetUserInt(2), 1);
        for (int n = 1; n <= std::min(file.RecordCount(), 3); ++n) {
            const std::string bytes = test::DirectoryRecordBytes(file, n);
            ASSERT_EQ(bytes.size(), static_cast<std::size_t>(kTableParamLength));
            const TableParamRecord record = TableParamRecord::Decode(reinterpret_cast<const std::uint8_t*>(bytes.data()));
            if (!record.IsDefined()) {
                EXPECT_EQ(bytes, std::string(kTableParamLength, '\0')) << "a hole is all zero";
                continue;
            }
            EXPECT_EQ(bytes.substr(test::kAfterSubtitle, test::kBytesAfterSubtitle.size()), test::kBytesAfterSubtitle) << "table " << n;
            if (n == 3 && std::string_view(c.what) != "resized") EXPECT_EQ(bytes, records[2]);
        }
    }
}

TEST_F(AggTableDirectoryTest, AFailedWriteKeepsTheOldDirectory) {
    ASSERT_EQ(Save(1, Table("甲", 3, 4)), AggTitleSave::Written);
    const std::string before = machine.ReadFile(Path("BT.HZB"));
    // Every write, and every rename, failing in turn.
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Rename, files::FileOp::Sync}) {
        for (int nth = 1; nth <= 6; ++nth) {
            SCOPED_TRACE(nth);
            files::FaultInjector::Clear();
            files::FaultInjector::FailNth(op, nth);
            messages.Clear();
            const AggTitleSave saved = Save(2, Table("乙", 2, 5));
            files::FaultInjector::Clear();
            if (saved == AggTitleSave::Written) {
                // The fault fell after the save: the directory holds both tables, whole.
                EXPECT_EQ(Read().Tables.size(), 2u);
                machine.WriteFile(Path("BT.HZB"), before);
                continue;
            }
            EXPECT_EQ(saved, AggTitleSave::Failed);
            EXPECT_EQ(machine.ReadFile(Path("BT.HZB")), before);
            ASSERT_FALSE(messages.Shown().empty());
            EXPECT_EQ(messages.Shown().back().Trimmed(), Path("BT.HZB") + Gb("写文件错!"));
        }
    }
    // Nothing of the work files is left behind.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(machine.Host(std::string(kDirPara)))) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// A directory cut short of its count, or whose header or records the store refuses, is damaged:
// said so naming it, nothing of it read or written over. One longer than its count is sound.
TEST_F(AggTableDirectoryTest, DamagedDirectoriesAreSaidAndNothingOfThemIsTaken) {
    ASSERT_EQ(Save(1, Table("甲", 3, 4)), AggTitleSave::Written);
    ASSERT_EQ(Save(2, Table("乙", 2, 5)), AggTitleSave::Written);
    const std::string whole = machine.ReadFile(Path("BT.HZB"));
    struct Case {
        const char* what;
        std::int32_t count;
        std::size_t cut;
        std::size_t tables;  // read when sound
    };
    const Case cases[] = {{"count -1", -1, 0, 0},   {"count 32767", 32767, 0, 0}, {"count 3", 3, 0, 0},
                          {"a short record", 2, 20, 0}, {"count 1 over two records", 1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = whole.substr(0, whole.size() - c.cut);
        for (int i = 0; i < 4; ++i) bytes[13 + i] = static_cast<char>((static_cast<std::uint32_t>(c.count) >> (8 * i)) & 0xFF);
        machine.WriteFile(Path("BT.HZB"), bytes);
        AggDirectory directory;
        const bool sound = c.tables > 0;
        ASSERT_EQ(ReadAggDirectory(directory), sound);
        EXPECT_EQ(directory.Tables.size(), c.tables);
        if (sound) continue;
        for (const bool resize : {false, true}) {
            messages.Clear();
            TableParamRecord record = Table("丙", 1, 1);
            if (resize) {
                EXPECT_FALSE(RenumberAggTables(1, record));
            } else {
                TableParamRecord previous;
                EXPECT_EQ(SaveAggTitles(1, record, previous), AggTitleSave::Failed);
            }
            EXPECT_EQ(machine.ReadFile(Path("BT.HZB")), bytes);
            ASSERT_EQ(messages.Shown().size(), 1u);
            EXPECT_EQ(messages.Shown()[0].Trimmed(), "(" + Path("BT.HZB") + Gb(")文件已损坏"));
        }
    }
    // A file of other records is no directory.
    machine.WriteFile(Path("BT.HZB"), std::string(40, 'x'));
    AggDirectory directory;
    EXPECT_FALSE(ReadAggDirectory(directory));
    TableParamRecord previous;
    TableParamRecord record = Table("丙", 1, 1);
    EXPECT_EQ(SaveAggTitles(1, record, previous), AggTitleSave::Failed);
    EXPECT_EQ(machine.ReadFile(Path("BT.HZB")), std::string(40, 'x'));
}

}  // namespace
}  // namespace qv::sumbrant
