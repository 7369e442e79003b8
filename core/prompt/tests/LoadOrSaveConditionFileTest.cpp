/*
 * Drives LoadOrSaveConditionFile through its real prompt, with scripted dialogs in place of a
 * person and a test machine root in place of the drives. Run enters a name and presses OK, Said
 * collects the messages that followed, and the files are then looked at on disk or loaded back.
 * The cases cover a save and load round trip, floppy names, refused names, a cancelled prompt,
 * missing and damaged files, and the replacing of an old file.
 */
#include "core/prompt/LoadOrSaveConditionFile.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "core/conditions/tests/ConditionSample.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "testing/MachineRoot.h"
#include "testing/ReadFaultSweep.h"
#include "testing/ReadFaultWording.h"
#include "testing/ScriptedDialogs.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

ConditionRecord Sample() { return test::SampleCondition(); }
// Records are compared as byte images, the form in which the file stores them.
auto Image(const ConditionRecord& r) { return test::ConditionImage(r); }

class LoadOrSaveConditionFileTest : public test::MachineRootTest {
protected:
    // The TEMP folder is made up front because tests put files into it and list it; fs::is_empty
    // would throw on a missing folder.
    LoadOrSaveConditionFileTest() { fs::create_directories(machine.Drive('C') / "QV3" / "TEMP"); }

    // Runs LoadOrSaveConditionFile with `typed` entered in the prompt and OK pressed.
    int Run(ConditionRecord& record, bool load, std::string typed) {
        // The script holds load and typed by reference; both outlive the showing of the prompt,
        // which happens inside this same call. Its checks on the caption and the limit of 8 are
        // repeated for each name a test enters.
        dialogs.OnForm("TGET_FILE_NAME", [&](ui::TForm& f) {
            EXPECT_EQ(f.Caption(), Gb(load ? "读临时文件" : "写临时文件"));
            EXPECT_EQ(GET_FILE_NAME->MaxLength(), 8);
            test::SetText(f, "Edit", typed);
            test::Click(f, "OK");
        });
        return LoadOrSaveConditionFile(record, load);
    }

    // Texts of the messages shown, without their padding, in UTF-8.
    std::vector<std::string> Said() const {
        std::vector<std::string> texts;
        for (const test::ShownMessage& m : dialogs.Messages()) texts.push_back(ui::ToQString(m.Trimmed()).toStdString());
        return texts;
    }

    fs::path Temp(const std::string& name) const { return machine.Drive('C') / "QV3" / "TEMP" / name; }

    test::ScriptedDialogs dialogs;
};

TEST_F(LoadOrSaveConditionFileTest, SavedUnderANameItLoadsBackByteForByte) {
    ConditionRecord saved = Sample();
    ASSERT_EQ(Run(saved, false, "query1"), 1);
    // The name was typed in lower case; the prompt upper-cases it before the file is placed.
    ASSERT_TRUE(fs::exists(Temp("QUERY1.TJK")));
    {
        // The inner block closes this r_open before the load below opens the same file.
        r_open file("QUERY1.TJK", "C:\\QV3\\TEMP\\", kAccessRead);
        ASSERT_TRUE(file.IsOpen());
        EXPECT_EQ(file.RecordLength(), ConditionRecord::kSize);
        EXPECT_EQ(file.RecordCount(), 1);
        // The file describes no fields: its one record is a single block of kSize bytes.
        EXPECT_EQ(file.FieldCount(), 0);
        EXPECT_EQ(std::string(file.Header().Version.data()), "V1.0");
        std::array<std::uint8_t, ConditionRecord::kSize> stored{};
        ASSERT_EQ(file.ReadRecord(1, stored.data()), static_cast<int>(ConditionRecord::kSize));
        EXPECT_EQ(stored, Image(saved));
    }
    ConditionRecord loaded;
    ASSERT_EQ(Run(loaded, true, "QUERY1"), 1);
    EXPECT_EQ(Image(loaded), Image(saved));
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(LoadOrSaveConditionFileTest, AFloppyNameGoesToTheRootOfThatDrive) {
    // Asking for the drive is what makes it exist on the test machine.
    machine.Drive('A');
    ConditionRecord saved = Sample();
    ASSERT_EQ(Run(saved, false, "A:Q1"), 1);
    EXPECT_TRUE(fs::exists(machine.Drive('A') / "Q1.TJK"));
    EXPECT_FALSE(fs::exists(Temp("Q1.TJK")));
    ConditionRecord loaded;
    // Lower case finds the same file, drive letter included, since the prompt hands on "A:Q1".
    ASSERT_EQ(Run(loaded, true, "a:q1"), 1);
    EXPECT_EQ(Image(loaded), Image(saved));
}

TEST_F(LoadOrSaveConditionFileTest, OtherDrivesPathsAndBadNamesAreRefused) {
    // Each entry fits the prompt's 8 bytes, so it is refused for its form and not cut short first:
    // other drives, folder steps, separators, an inner blank, the device name CON, an extension,
    // and a drive with no name after it. C: is refused too, although TEMP itself lies on that
    // drive.
    for (const char* typed : {"C:Q1", "D:Q1", "..\\Q1", "A:..\\Q1", "A:\\Q1", "Q/1", "Q 1", "CON", "Q1.X", "A:"}) {
        SCOPED_TRACE(typed);
        // The answer has to be queued before Run, because the refusal message is shown while Run
        // is still going.
        dialogs.Answer(ui::mrOk);
        ConditionRecord record = Sample();
        EXPECT_EQ(Run(record, false, typed), 0);
        // Fatal on purpose: back() on an empty list below would be undefined.
        ASSERT_FALSE(dialogs.Messages().empty());
        EXPECT_EQ(Said().back(), "指定错");
        EXPECT_EQ(dialogs.Messages().back().icon, ui::MessageIcon::Stop);
    }
    EXPECT_TRUE(fs::is_empty(machine.Drive('C') / "QV3" / "TEMP"));
    // A refused name must not have made its drive either, so the root still has a single entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(machine.Root()), fs::directory_iterator()), 1);  // drive C only
}

TEST_F(LoadOrSaveConditionFileTest, CancelledOrMissingLeavesTheRecordAndSaysNothing) {
    ConditionRecord record = Sample();
    dialogs.OnForm("TGET_FILE_NAME", [](ui::TForm& f) { test::Click(f, "Cancel"); });
    EXPECT_EQ(LoadOrSaveConditionFile(record, true), 0);
    // A well-formed name without a file takes Load's Missing case, which returns 0 without a
    // message and leaves the record as it was.
    EXPECT_EQ(Run(record, true, "NOSUCH"), 0);
    EXPECT_EQ(Image(record), Image(Sample()));
    // A floppy drive that is not there: nothing written, nothing said.
    EXPECT_EQ(Run(record, false, "B:Q1"), 0);
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(LoadOrSaveConditionFileTest, AFileThatIsNoConditionSetIsRefused) {
    {
        // Three unfit files: SHORT holds one record of 100 bytes, EMPTY has the right record
        // length but no record, and JUNK is 300 letters with no file header. The block ends before
        // the loads so that both r_open objects have let go of their files.
        r_open wrongLength("SHORT.TJK", kModeCreate, kRecordVersion, kTypePlain, 100, "C:\\QV3\\TEMP\\");
        std::array<std::uint8_t, 100> bytes{};
        ASSERT_EQ(wrongLength.WriteRecord(1, bytes.data()), 100);
        r_open empty("EMPTY.TJK", kModeCreate, kRecordVersion, kTypePlain, ConditionRecord::kSize, "C:\\QV3\\TEMP\\");
        ASSERT_TRUE(empty.IsOpen());
    }
    machine.WriteFile("C:\\QV3\\TEMP\\JUNK.TJK", std::string(300, 'j'));
    for (const char* name : {"SHORT", "EMPTY", "JUNK"}) {
        SCOPED_TRACE(name);
        dialogs.Answer(ui::mrOk);
        ConditionRecord record = Sample();
        EXPECT_EQ(Run(record, true, name), 0);
        // A refused load must not leave a half-filled record behind.
        EXPECT_EQ(Image(record), Image(Sample()));
        EXPECT_EQ(Said().back(), "(C:\\QV3\\TEMP\\" + std::string(name) + ".TJK)文件已损坏");
    }
}

// 读临时文件 of a saved set, each read failing in turn and the file damaged: the set loads as in a
// clean run, or the file is named as not read or damaged and the condition in use stays.
TEST_F(LoadOrSaveConditionFileTest, ASetThatDidNotReadIsSaidAndTheConditionInUseStays) {
    ConditionRecord saved = Sample();
    saved.UnitsKept += 7;  // a set that differs from the one in use
    ASSERT_EQ(Run(saved, false, "Q1"), 1);
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {machine.Drive('C') / "QV3" / "TEMP"});
    sweep.run = [&] {
        // The dialogs are made anew for each run, so the messages handed to the sweep belong to
        // that run alone.
        test::ScriptedDialogs run;
        run.AnswerEveryMessage(ui::mrOk);
        run.OnForm("TGET_FILE_NAME", [](ui::TForm& f) {
            test::SetText(f, "Edit", "Q1");
            test::Click(f, "OK");
        });
        // Starts from the unchanged sample, whose UnitsKept is 7 less than in the saved set; the
        // image therefore tells a load that took place from one that left the record alone.
        ConditionRecord record = Sample();
        const int loaded = LoadOrSaveConditionFile(record, true);
        const auto image = Image(record);
        // The outcome holds whether the load failed, what was said, and the record's bytes
        // afterwards.
        return test::SweepOutcome{loaded != 1, test::FaultWordingTexts(run.Messages()),
                                  std::string(image.begin(), image.end())};
    };
    test::RunReadFaultSweep(sweep);
}

TEST_F(LoadOrSaveConditionFileTest, SavingReplacesAnOldFileWhole) {
    // The old content is 5000 letters and no condition file, so the load below succeeds only if
    // the save put a new file in its place.
    machine.WriteFile("C:\\QV3\\TEMP\\OLD.TJK", std::string(5000, 'o'));
    ConditionRecord saved = Sample();
    ASSERT_EQ(Run(saved, false, "OLD"), 1);
    ConditionRecord loaded;
    ASSERT_EQ(Run(loaded, true, "OLD"), 1);
    EXPECT_EQ(Image(loaded), Image(saved));
    // No work file is left beside it.
    int files = 0;
    // Counting all entries finds a leftover whatever its name.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(machine.Drive('C') / "QV3" / "TEMP")) ++files;
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace qv
