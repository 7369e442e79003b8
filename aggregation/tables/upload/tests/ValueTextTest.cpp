// A unit's fixed table as text and back: field widths, decimals that survive a round trip,
// comma lines, values too wide for their field, fields that are not numbers, and the run over
// the task's files QVMS<T><nnn>.TXT.

#include "aggregation/tables/upload/ValueText.h"

#include <cstdio>
#include <filesystem>
#include <utility>
#include <vector>

#include "aggregation/tables/data/tests/AnotherProgramsUnitSave.h"
#include "aggregation/tables/upload/FormatConversion.h"
#include "aggregation/tables/upload/tests/UploadFixture.h"
#include "platform/files/FileIo.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/ReadFaultSweep.h"
#include "testing/SaveWays.h"

namespace qv {
namespace {

using test::kRunData;

TEST(ValueTextTest, FieldsAreWRightAlignedAndRoundTripWithTheCellsDecimals) {
    const std::vector<double> values = {1234567.125, -0.5, 3.14159, 1e10, 0, 42};
    const std::vector<std::int8_t> decimals = {3, 0, 5, 2, 1, -1};
    std::string text;
    ASSERT_FALSE(FormatValueText(2, 3, values, decimals, 20, text).Stopped());
    ASSERT_EQ(text.size(), 2u * (3 * 20 + 1));
    EXPECT_EQ(text.substr(0, 20), "         1234567.125");
    EXPECT_EQ(text.substr(20, 20), "               -0.50");
    EXPECT_EQ(text.substr(61, 20), "      10000000000.00");
    EXPECT_EQ(text[60], '\n');
    std::vector<double> back(6, 99.0);
    ASSERT_FALSE(ParseValueText(text, 2, 3, 20, back).Stopped());
    EXPECT_EQ(back, values);

    // Two decimals at the least: a value of 0 decimals still reads back to its cents.
    ASSERT_FALSE(FormatValueText(1, 1, std::vector<double>{2.25}, std::vector<std::int8_t>{0}, 8, text).Stopped());
    EXPECT_EQ(text, "    2.25\n");
}

TEST(ValueTextTest, AValueWiderThanItsFieldStopsWithItsRowAndColumn) {
    std::string text = "old";
    const ValueTextStop stop = FormatValueText(2, 2, std::vector<double>{1, 2, 3, 123456.5}, {}, 8, text);
    EXPECT_EQ(stop.Row, 2);
    EXPECT_EQ(stop.Column, 2);
    EXPECT_TRUE(text.empty());
}

TEST(ValueTextTest, LinesAreReadByFieldsOrCommasAndCellsTheTextLacksKeepTheirValues) {
    const struct {
        const char* what;
        const char* text;
        std::vector<double> values;  // 2 x 5, all 9 before
    } cases[] = {
        {"comma line of three", "1.5,2,-3\n", {1.5, 2, -3, 9, 9, 9, 9, 9, 9, 9}},
        {"fixed fields, a short line", "     1.5     2.0\n    7.25", {1.5, 2, 9, 9, 9, 7.25, 9, 9, 9, 9}},
        {"a short last field", "     1.5  2\n", {1.5, 2, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"blank fields and bare commas", ",, ,4,\n        ", {9, 9, 9, 4, 9, 9, 9, 9, 9, 9}},
        {"lines beyond the rows", "1\n2\n3\n4\n", {1, 9, 9, 9, 9, 2, 9, 9, 9, 9}},
        {"carriage returns", "1,2\r\n3\r\n", {1, 2, 9, 9, 9, 3, 9, 9, 9, 9}},
        {"plus and exponent", "+1e2,-2.5E-1", {100, -0.25, 9, 9, 9, 9, 9, 9, 9, 9}},
        {"an empty text", "", std::vector<double>(10, 9)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<double> values(10, 9.0);
        EXPECT_FALSE(ParseValueText(c.text, 2, 5, 8, values).Stopped());
        EXPECT_EQ(values, c.values);
    }
}

TEST(ValueTextTest, AFieldThatIsNotOneNumberStopsAndStoresNothing) {
    const struct {
        std::string text;
        int row, column;
    } cases[] = {
        {"1,abc", 1, 2},
        {"1\n2,1e400", 2, 2},
        {"1 2", 1, 1},
        {std::string("1,2\n3,\0", 7), 2, 2},
        {"1,nan", 1, 2},
        {"inf", 1, 1},
        {"0x10", 1, 1},
        {"1,\xb5\xa5", 1, 2},   // a GB2312 character
        {"1,2\xb5", 1, 2},      // half of one
        {"++1", 1, 1},
        {"1,2.5.1", 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<double> values = {1, 2, 3, 4};
        const ValueTextStop stop = ParseValueText(c.text, 2, 2, 8, values);
        EXPECT_EQ(stop.Row, c.row);
        EXPECT_EQ(stop.Column, c.column);
        EXPECT_EQ(values, (std::vector<double>{1, 2, 3, 4}));
    }
    // A line of a megabyte is read whole: its second field is the bad one.
    std::string longLine = "1," + std::string(1 << 20, ' ') + "x";
    std::vector<double> values = {1, 2, 3, 4};
    EXPECT_EQ(ParseValueText(longLine, 2, 2, 8, values).Column, 2);
}

class FormatConversionTest : public test::UploadFixture {};

TEST_F(FormatConversionTest, AUnitsTablesGoToTextFilesAndBack) {
    EXPECT_EQ(RunFormatConversion(TextDirection::ToText, 2, {1, 2, 4}, 20, progress), 1);
    const std::string text = Bytes("QVMSA002.TXT");
    ASSERT_EQ(text.size(), 2u * 61);
    EXPECT_EQ(text.substr(0, 20), "               21.25");
    EXPECT_FALSE(Exists("QVMSB002.TXT"));
    EXPECT_EQ(progress.starts.back().text, Gb("数据格式转换"));
    EXPECT_EQ(progress.steps, 3);

    // Back, after the values changed; then a comma text that gives only part of a row.
    WriteFixed("HZBDATA.03A", 2, 3, 3, [](int) { return std::vector<double>(6, 0.0); });
    EXPECT_EQ(RunFormatConversion(TextDirection::FromText, 2, {1}, 20, progress), 1);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), UnitCells(2));
    machine.WriteFile(std::string(kRunData) + "QVMSA002.TXT", "5,6\n");
    EXPECT_EQ(RunFormatConversion(TextDirection::FromText, 2, {1}, 20, progress), 1);
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), (std::vector<double>{5, 6, 23.25, 24.25, 25.25, 26.25}));
    // No text file for unit 3: passed over.
    EXPECT_EQ(RunFormatConversion(TextDirection::FromText, 3, {1}, 20, progress), 0);
    EXPECT_TRUE(messages.Shown().empty());
}

// Another program saves unit 2 while its text is read back (the unit's cells read, the text
// giving only two of them): the save is refused naming the file as in use, or kept; the cells the
// text does not give are never put back as they were read.
TEST_F(FormatConversionTest, AnotherProgramsSaveWhileATextIsReadBackIsRefusedNeverLost) {
    machine.WriteFile(std::string(kRunData) + "QVMSA002.TXT", "5,6\n");
    const std::vector<double> typed(6, 4321);
    test::ProgressDuring running;  // the table's step: its unit read, not yet written
    test::OtherSave other;
    running.during = [&] { other = test::SaveUnitInAnotherProgram("HZBDATA.03A", kRunData, 2, typed); };
    messages.AcceptNotices();
    EXPECT_EQ(RunFormatConversion(TextDirection::FromText, 2, {1}, 20, running), 1);
    ASSERT_TRUE(other.Ran);
    EXPECT_TRUE(messages.Shown().empty());
    if (other.Written) {
        EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), (std::vector<double>{5, 6, 4321, 4321, 4321, 4321}))
            << "a save told written is kept where the text does not go";
    } else {
        EXPECT_TRUE(other.SaidInUse);
        EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), (std::vector<double>{5, 6, 23.25, 24.25, 25.25, 26.25}));
    }
}

// Another program makes unit 2's text where there was none, or saves it whole, as the conversion
// to text takes its first step: refused as in use, the text held or claimed since it was looked
// at; a save told done would never be written over.
TEST_F(FormatConversionTest, ATextAnotherProgramSavesOrMakesDuringTheConversionIsNeverWrittenOver) {
    using test::SaveWay;
    const std::string path = std::string(kRunData) + "QVMSA002.TXT";
    messages.AcceptNotices();
    for (const auto& [saveWay, there] : {std::pair{SaveWay::New, false}, std::pair{SaveWay::Whole, true}}) {
        const SaveWay way = saveWay;  // a copy: the other program's lambda takes it
        SCOPED_TRACE(test::SaveWayName(way));
        std::filesystem::remove(machine.Host(path));
        if (there) machine.WriteFile(path, "1,2\n");
        test::ProgressDuring running;
        test::WayEnd end = test::WayEnd::Failed;
        running.during = [&] { end = test::ChangeInAnotherProgram(way, path, machine.Host(path)); };
        const int converted = RunFormatConversion(TextDirection::ToText, 2, {1}, 20, running);
        ASSERT_TRUE(running.during == nullptr) << "the other program ran";
        EXPECT_EQ(end, test::WayEnd::RefusedInUse) << "held, or claimed, from the run's look";
        if (test::OtherWasRefused(way, end, path, machine.Host(path))) {
            EXPECT_EQ(converted, 1);
            EXPECT_FALSE(test::StillThere(way, path, machine.Host(path)));
        }
    }
}

TEST_F(FormatConversionTest, RefusedTablesSayWhereAndKeepTheirFilesAndValues) {
    messages.AcceptNotices();
    machine.WriteFile(std::string(kRunData) + "QVMSA001.TXT", "old");
    WriteFixed("HZBDATA.03A", 2, 3, 3, [](int) { return std::vector<double>{1, 2, 3, 4, 123456.5, 6}; });
    EXPECT_EQ(RunFormatConversion(TextDirection::ToText, 1, {1}, 8, progress), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(A)表第2行第2列数据超过8位,没有转换"});
    EXPECT_EQ(Bytes("QVMSA001.TXT"), "old");

    messages.Clear();
    machine.WriteFile(std::string(kRunData) + "QVMSA001.TXT", "7,8,9\n1,x\n");
    EXPECT_EQ(RunFormatConversion(TextDirection::FromText, 1, {1}, 8, progress), 0);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"(A)表第2行第2列数据错,没有转换"});
    EXPECT_EQ(ReadFixed("HZBDATA.03A", 1), (std::vector<double>{1, 2, 3, 4, 123456.5, 6}));
}

// A text cut inside a line was read as far as it went: "60000.25" cut to "60000." became 60000,
// and a text cut in its second row put its first row over the old figures, unsaid. A text whose
// last line has no end is now said as damaged, naming it, and no table is converted.
TEST_F(FormatConversionTest, ATextCutInsideALineIsSaidDamagedAndNothingIsConverted) {
    messages.AcceptNotices();
    WriteTables({{'X', 2, 3}, {'X', 1, 2}});
    WriteFixed("HZBDATA.03B", 1, 2, 3, [](int n) { return std::vector<double>{n * 1.5, n * 2.5}; });
    const struct {
        const char* what;
        std::string a, b;  // the texts of tables A and B
        int line;          // of the cut, in the text named
        const char* cut;
    } cases[] = {
        {"a figure cut after its point", "60000.25,1,2\n3,4,5\n", "60000.", 1, "QVMSB002.TXT"},
        {"a text cut in its second row", "60000.25,1,2\n3,4", "7,8\n", 2, "QVMSA002.TXT"},
        {"fixed fields, the last cut", "            60000.25\n       60", "7,8\r\n\x1a", 2, "QVMSA002.TXT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.Clear();
        machine.WriteFile(std::string(kRunData) + "QVMSA002.TXT", c.a);
        machine.WriteFile(std::string(kRunData) + "QVMSB002.TXT", c.b);
        const std::vector<double> a = ReadFixed("HZBDATA.03A", 2);
        const std::vector<double> b = ReadFixed("HZBDATA.03B", 2);
        EXPECT_EQ(RunFormatConversion(TextDirection::FromText, 2, {1, 2}, 20, progress), -1);
        EXPECT_EQ(messages.TrimmedTextsUtf8(),
                  std::vector<std::string>{"(" + std::string(kRunData) + c.cut + ")文件已损坏: 第" +
                                           std::to_string(c.line) + "行不完整,没有转换"});
        EXPECT_EQ(ReadFixed("HZBDATA.03A", 2), a);
        EXPECT_EQ(ReadFixed("HZBDATA.03B", 2), b);
        EXPECT_EQ(progress.ends, static_cast<int>(progress.starts.size()));
    }
    // Whole lines, the last with a CR or an end-of-file mark after its line end, are whole texts.
    for (const std::string_view whole : {"1\n", "1\r\n\x1a", "", "1,2\n\n"}) EXPECT_EQ(UnendedValueTextLine(whole), 0);
    EXPECT_EQ(UnendedValueTextLine("1\n2\n3"), 3);
}

// The unit's record was read without looking at the result: a read that failed gave zeros, which
// went into the text, or back into the file beside the cells a text gives. Each read failing in
// turn now reads a text back whole or leaves the record as it was.
TEST_F(FormatConversionTest, EachReadFailingInTurnReadsATextBackWholeOrNotAtAll) {
    messages.AcceptNotices();
    const std::vector<double> old = ReadFixed("HZBDATA.03A", 2);
    std::vector<double> converted = old;
    converted[0] = 5;
    converted[1] = 6;
    bool unread = false;
    for (int nth = 1;; ++nth) {
        SCOPED_TRACE(nth);
        messages.Clear();
        WriteFixed("HZBDATA.03A", 2, 3, 3, [](int n) { return UnitCells(n); });
        machine.WriteFile(std::string(kRunData) + "QVMSA002.TXT", "5,6\n");
        files::FaultInjector::FailNth(files::FileOp::Read, nth);
        RunFormatConversion(TextDirection::FromText, 2, {1}, 20, progress);
        const int done = files::FaultInjector::Count(files::FileOp::Read);
        files::FaultInjector::Clear();
        const std::vector<double> now = ReadFixed("HZBDATA.03A", 2);
        EXPECT_TRUE(now == old || now == converted);
        const std::vector<std::string> said = messages.TrimmedTextsUtf8();
        unread = unread || (said.size() == 1 && said[0].ends_with("HZBDATA.03A读文件错!"));
        if (done < nth) {
            EXPECT_EQ(now, converted);
            break;
        }
        ASSERT_LT(nth, 50);
    }
    EXPECT_TRUE(unread);
}

TEST_F(FormatConversionTest, AFailedTextWriteKeepsTheOldTextWhole) {
    messages.AcceptNotices();
    machine.WriteFile(std::string(kRunData) + "QVMSA001.TXT", "old");
    for (files::FileOp op : {files::FileOp::Write, files::FileOp::Sync, files::FileOp::Rename}) {
        SCOPED_TRACE(static_cast<int>(op));
        files::FaultInjector::FailNth(op, 1);
        RunFormatConversion(TextDirection::ToText, 1, {1}, 20, progress);
        files::FaultInjector::Clear();
        EXPECT_EQ(Bytes("QVMSA001.TXT"), "old");
    }
    EXPECT_EQ(messages.TrimmedTextsUtf8().size(), 3u);
}

// A conversion ended by a power cut at any write, flush, second name or rename: the next start
// finds both tables' files as before or as the whole conversion left them.
TEST_F(FormatConversionTest, ACutAnywhereLeavesEveryFileOldOrConverted) {
    WriteTables({{'X', 2, 3}, {'X', 1, 2}});
    WriteFixed("HZBDATA.03B", 1, 2, 3, [](int n) { return std::vector<double>{n * 1.5, n * 2.5}; });
    ASSERT_EQ(RunFormatConversion(TextDirection::ToText, 2, {1, 2}, 20, progress), 2);
    machine.WriteFile(std::string(kRunData) + "QVMSA002.TXT", "5,6\n");
    machine.WriteFile(std::string(kRunData) + "QVMSB002.TXT", "7,8\n");
    const test::FolderImage task(machine.Host(kRunData));
    messages.AcceptNotices();
    const struct {
        const char* what;
        TextDirection direction;
    } cases[] = {{"to text", TextDirection::ToText}, {"from text", TextDirection::FromText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::CrashSweep sweep;
        sweep.reset = [&] { task.Restore(); };
        sweep.run = [&] { (void)RunFormatConversion(c.direction, 2, {1, 2}, 20, progress); };
        sweep.files = [&] { return test::FolderBytes(machine, std::string(kRunData)); };
        sweep.folders = {std::string(kRunData)};
        const int cuts = test::RunCrashSweep(sweep);
        std::printf("format conversion %s: %d cut points\n", c.what, cuts);
        EXPECT_GT(cuts, 4);
    }
    EXPECT_EQ(ReadFixed("HZBDATA.03B", 2), (std::vector<double>{7, 8}));
}

}  // namespace
}  // namespace qv
