// The files the pickers offer: patterns by kind and period, no folder without a task, every
// matching file, result folders without the tables' own files, and the row texts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/picklists/FilePickList.h"
#include "core/picklists/ReceivedFileList.h"
#include "core/picklists/SingleTableFiles.h"
#include "core/picklists/TablePickList.h"
#include "core/picklists/tests/PickListFixture.h"
#include "core/text/FormatText.h"
#include "platform/files/FileIo.h"
#include "testing/MessageScript.h"

namespace qv {
namespace {

using ::testing::ElementsAre;

// Drives the file pickers over a scratch machine whose Windows paths map to host folders. The
// tests write files with Touch, set the task or period in the shared Context, and then compare
// patterns, listed names or row texts. Two tests make the file layer fail through FaultInjector,
// which stays armed until Clear, so they clear it before going on. NamesOf reduces the file
// records to their names for those comparisons.
std::vector<std::string> NamesOf(const std::vector<FileFindRecord>& files) {
    std::vector<std::string> names;
    for (const FileFindRecord& f : files) names.push_back(f.name);
    return names;
}

class FilePickListTest : public test::PickListFixture {};

// The "04" in the patterns is the fixture's year 2004. A database pattern ends in a period
// character: period 0 gives D, 10 gives 0 and 11 gives A. A code library ends in C even at period
// 3, and the result kinds take the table number in three digits, so table 7 gives ".007". Mode 5
// is no kind and gives an empty pattern.
TEST_F(FilePickListTest, PatternOfEachKind) {
    struct Case {
        int mode;
        int period;
        int table;
        const char* pattern;
    };
    const Case cases[] = {
        {kPickDatabases, 0, 0, "C:\\T.QF3\\DATA\\*.04D"},
        {kPickDatabases, 11, 0, "C:\\T.QF3\\DATA\\*.04A"},
        {kPickDatabases, 10, 0, "C:\\T.QF3\\DATA\\*.040"},
        {kPickCodeLibraries, 3, 0, "C:\\T.QF3\\CODE\\*.04C"},
        {kPickRetrievalResults, 0, 7, "C:\\T.QF3\\JSTJ\\*.007"},
        {kPickEstimationResults, 0, 12, "C:\\T.QF3\\ANAL\\*.012"},
        {kPickStatisticsResults, 0, 0, "C:\\T.QF3\\JSTJ\\*.TJB"},
        {5, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // FilePickPattern takes no period argument but reads it from the Context, so it has to be
        // set before each call.
        Context().CurrentPeriod = c.period;
        EXPECT_EQ(FilePickPattern(c.mode, c.table), c.pattern) << c.mode << " " << c.period;
    }
}

TEST_F(FilePickListTest, WithoutACurrentTaskNothingIsListedNotEvenTheWorkingFolder) {
    Context().CurrentTaskNumber = 0;
    Context().DataFolder.clear();
    Touch("C:\\T.QF3\\DATA\\A.04D");
    // The working folder is moved to where a matching file lies. A search with an empty folder
    // name would then find A.04D, and the empty list below shows that no such search is made.
    std::filesystem::current_path(machine.Host("C:\\T.QF3\\DATA\\"));
    EXPECT_EQ(FilePickPattern(kPickDatabases, 0), "");
    EXPECT_TRUE(ListPickFiles(kPickDatabases, 0).files.empty());
    // A task without a folder of that kind lists nothing either.
    Context().CurrentTaskNumber = 1;
    // The task number is 1 again, but DataFolder is still empty from above, so this checks the
    // missing folder alone.
    EXPECT_TRUE(ListPickFiles(kPickDatabases, 0).files.empty());
}

// The file written as b.04D comes back as B.04D, while A.04C and A.031 lie in the same folder and
// fail the pattern *.04D.
TEST_F(FilePickListTest, EveryMatchingFileSortedByName) {
    Touch("C:\\T.QF3\\DATA\\b.04D");
    Touch("C:\\T.QF3\\DATA\\A.04D");
    Touch("C:\\T.QF3\\DATA\\A.04C");
    Touch("C:\\T.QF3\\DATA\\A.031");
    EXPECT_THAT(NamesOf(ListPickFiles(kPickDatabases, 0).files), ElementsAre("A.04D", "B.04D"));

    // No room of 300: a busy code folder is listed whole.
    for (int i = 0; i < 320; ++i) Touch(FormatText("C:\\T.QF3\\CODE\\L%03d.04C", i));
    const auto libraries = ListPickFiles(kPickCodeLibraries, 0).files;
    // An assertion that stops the test, since back() on an empty list would be undefined. The
    // names run from L000 to L319 with padded numbers, so the last by name is also the last
    // written.
    ASSERT_EQ(libraries.size(), 320u);
    EXPECT_EQ(libraries.back().name, "L319.04C");
}

TEST_F(FilePickListTest, ResultsLeaveOutTheTablesOwnFiles) {
    Touch("C:\\T.QF3\\ANAL\\CSBHBT.007");
    Touch("C:\\T.QF3\\ANAL\\CSBGET.007");
    // Both files match *.007, yet the list is empty: the name prefix, not the extension, marks
    // them as the table's own.
    EXPECT_TRUE(ListPickFiles(kPickEstimationResults, 7).files.empty());
    Touch("C:\\T.QF3\\ANAL\\JG1.007");
    Touch("C:\\T.QF3\\ANAL\\CSB.007");  // shorter than a prefix: a result
    Touch("C:\\T.QF3\\ANAL\\JG2.008");
    // JG2.008 belongs to table 8 and drops out by its extension.
    EXPECT_THAT(NamesOf(ListPickFiles(kPickEstimationResults, 7).files), ElementsAre("CSB.007", "JG1.007"));

    Touch("C:\\T.QF3\\JSTJ\\JBBZBT.003");
    Touch("C:\\T.QF3\\JSTJ\\JBBRWB.003");
    Touch("C:\\T.QF3\\JSTJ\\R.003");
    EXPECT_THAT(NamesOf(ListPickFiles(kPickRetrievalResults, 3).files), ElementsAre("R.003"));
}

// A folder that did not list (its listing or the look-up before it failing) is no empty folder:
// the listing says it failed, and the list that says it names the folder and offers nothing.
TEST_F(FilePickListTest, AFolderThatDidNotListIsSaidNamedNotTakenForEmpty) {
    // With a matching file present, an empty answer can only come from the failure.
    Touch("C:\\T.QF3\\DATA\\A.04D");
    test::MessageScript messages;
    messages.AcceptNotices();
    for (const files::FileOp op : {files::FileOp::List, files::FileOp::Info}) {
        messages.Clear();
        // The failure has to last over both calls below, the plain listing and the one that
        // speaks, until Clear ends it.
        files::FaultInjector::FailNth(op, 1, true);
        EXPECT_TRUE(ListPickFiles(kPickDatabases, 0).Failed());
        EXPECT_EQ(ListPickFilesOrSay(kPickDatabases, 0), std::nullopt);
        files::FaultInjector::Clear();
        // Exactly one text is expected from the two calls, so only one of them speaks. The folder
        // is named without its closing backslash.
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"C:\\T.QF3\\DATA读文件错!"});
    }
    messages.Clear();
    // The same folder lists normally once the failure is gone, and without any message.
    EXPECT_THAT(NamesOf(ListPickFilesOrSay(kPickDatabases, 0).value()), ElementsAre("A.04D"));
    EXPECT_TRUE(messages.Shown().empty());
}

// The other lists that pick files say a folder that did not list the same way, and give no list.
TEST_F(FilePickListTest, EveryOtherPickListSaysAFolderThatDidNotList) {
    Touch("C:\\UP\\A.Z");
    Touch("C:\\QV3\\SING\\R.003");
    Touch("C:\\RECV\\F.TXT");
    // Each row wraps one list function so that the same loop can test all three.
    const struct {
        const char* what;
        std::function<bool()> listsNothing;
        const char* said;
    } cases[] = {
        {"upload files", [] { return !ListUploadFiles("C:\\UP\\"); }, "C:\\UP读文件错!"},
        {"single-table results", [] { return !sumbrant::ListSingleResultFiles("C:\\QV3\\SING\\", 3); },
         "C:\\QV3\\SING读文件错!"},
        {"received files", [] { return !dialserver::ListReceivedFiles("C:\\RECV\\"); }, "C:\\RECV读文件错!"},
    };
    test::MessageScript messages;
    messages.AcceptNotices();
    for (const auto& c : cases) {
        for (const files::FileOp op : {files::FileOp::List, files::FileOp::Info}) {
            SCOPED_TRACE(c.what);
            messages.Clear();
            files::FaultInjector::FailNth(op, 1, true);
            // The lambdas negate an optional, which is true only for nullopt. A list that is
            // merely empty would give false, so a failed folder cannot pass for an empty one here.
            EXPECT_TRUE(c.listsNothing());
            files::FaultInjector::Clear();
            EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{c.said});
            messages.Clear();
            EXPECT_FALSE(c.listsNothing()) << "the folder lists again";
            EXPECT_TRUE(messages.Shown().empty());
        }
    }
}

// The name is padded to eight characters before the extension, the size is set right in nine, and
// the hour is padded with a blank, so five past nine shows as " 9:05". The year keeps its last two
// digits: 2045 shows as 45. LONGNAME.04D holds Touch's default single byte, hence size 1.
TEST_F(FilePickListTest, RowTextsShowNameSizeDateAndTime) {
    Touch("C:\\T.QF3\\DATA\\A.04D", std::string(1234, 'x'));
    Stamp("C:\\T.QF3\\DATA\\A.04D", 2003, 3, 14, 9, 5);
    Touch("C:\\T.QF3\\DATA\\LONGNAME.04D");
    Stamp("C:\\T.QF3\\DATA\\LONGNAME.04D", 2045, 12, 1, 23, 59);
    const auto files = ListPickFiles(kPickDatabases, 0).files;
    ASSERT_EQ(files.size(), 2u);
    EXPECT_THAT(FileRowTexts(files[0]), ElementsAre("A        04D", "     1234", "03-14-03", " 9:05"));
    EXPECT_THAT(FileRowTexts(files[1]), ElementsAre("LONGNAME 04D", "        1", "12-01-45", "23:59"));
}

}  // namespace
}  // namespace qv
