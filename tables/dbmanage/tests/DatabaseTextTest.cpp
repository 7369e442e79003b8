// The database text form: lines as a spreadsheet reads them, a round trip that gives back the
// same record bytes, imports that refuse what does not fit without touching the target, and an
// import or export ended at each of its steps leaving the old file or the whole new one.

#include <filesystem>
#include <random>
#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/layout/FieldValue.h"
#include "core/text/FormatText.h"
#include "platform/files/FileIo.h"
#include "tables/dbmanage/DatabaseText.h"
#include "tables/dbmanage/TextExchange.h"
#include "tables/dbmanage/tests/TextFixture.h"
#include "testing/FolderCrashSweep.h"
#include "testing/MessageScript.h"
#include "testing/ReadFaultSweep.h"
#include "testing/RecordingProgress.h"

namespace qv {
namespace {

using test::FieldSpec;
using test::MakeFields;
using test::MakeRecord;
using test::Records;

class DatabaseTextTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        test::MakeUnitTaskCurrent(3);
        fields = MakeFields({{kFieldText, 10}, {kFieldText, 20}, {kFieldScaled32, 0, 2}, {kFieldDouble, 0, 3},
                             {kFieldDouble, 0, 0}});
    }
    void TearDown() override { files::FaultInjector::Clear(); }

    std::string Line(const std::vector<std::string>& texts, const std::vector<double>& values) const {
        std::string out;
        AppendTextLine(out, fields, MakeRecord(fields, texts, values));
        return out;
    }
    TextRun Import(std::string_view text, NoProgress* none = nullptr) {
        machine.WriteFile(Context().TempFolder + "Q.ASI", text);
        NoProgress quiet;
        return ImportDatabaseText("Q.ASI", Context().TempFolder, "Q.043", Context().DataFolder, fields, 2,
                                  none != nullptr ? *none : quiet);
    }
    std::string Text(const Records& records, std::size_t n, int field) const {
        return FieldTextAt(fields[static_cast<std::size_t>(field - 1)], records[n]);
    }
    double Value(const Records& records, std::size_t n, int field) const {
        return GetFieldValue(field, fields, records[n]);
    }

    std::vector<FieldDescriptor> fields;
};

TEST_F(DatabaseTextTest, LinesQuoteOnlyWhatASpreadsheetWouldSplit) {
    const struct {
        std::vector<std::string> texts;
        std::vector<double> values;
        std::string line;
    } cases[] = {
        {{"A01", "plain"}, {1.5, 2.25, 7}, "A01,plain,1.50,2.250,7\r\n"},
        {{"A,1", "say \"hi\""}, {-0.07, -1234.5, -3}, "\"A,1\",\"say \"\"hi\"\"\",-0.07,-1234.500,-3\r\n"},
        {{" A", "two  blanks "}, {0, 0, 0}, "\" A\",\"two  blanks \",0.00,0.000,0\r\n"},
        {{"in side", "line\r\nbreak"}, {21474836.47, 1e12, 123456789012}, "in side,\"line\r\nbreak\",21474836.47,1000000000000.000,123456789012\r\n"},
        {{"", Gb("某厂,分厂")}, {0.01, 0.001, 0}, std::string(",\"") + Gb("某厂,分厂") + "\",0.01,0.001,0\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(Line(c.texts, c.values), c.line) << c.line;
}

TEST_F(DatabaseTextTest, FieldsOfOtherTypesAreLeftOutWithTheirSeparator) {
    fields = MakeFields({{kFieldText, 4}, {kFieldDouble, 0, 1}, {kFieldInt16}});
    EXPECT_EQ(Line({"X"}, {2}), "X,2.0\r\n") << "the last written field ends the line";
}

TEST_F(DatabaseTextTest, GeneratedDatabasesComeBackByteForByte) {
    std::mt19937 random(4116);
    const std::string pieces[] = {"a", "Z", "0", "9", "b", ",", "\"", " ", Gb("某"), Gb("厂"), "-", "\r\n", "'"};
    for (int round = 0; round < 20; ++round) {
        std::vector<FieldSpec> specs = {{kFieldText, 10}, {kFieldText, static_cast<int>(5 + random() % 30)}};
        for (int k = 0; k < 12; ++k) {
            specs.push_back({random() % 2 ? kFieldScaled32 : kFieldDouble, 0, static_cast<int>(random() % 5)});
        }
        fields = MakeFields(specs);
        Records records;
        const int units = 1 + static_cast<int>(random() % 60);
        for (int u = 0; u < units; ++u) {
            // Values up to where doubles still hold every decimal the field keeps. Codes in main-code order, with pieces that need quoting behind the number.
            std::string code = FormatText("%04d", u);
            std::string name;
            while (code.size() < 8 && random() % 3 != 0) code += pieces[random() % std::size(pieces)];
            while (name.size() + 2 < static_cast<std::size_t>(specs[1].width) && random() % 6 != 0) {
                name += pieces[random() % std::size(pieces)];
            }
            std::vector<double> values;
            for (std::size_t k = 2; k < specs.size(); ++k) {
                const double scale = specs[k].type == kFieldScaled32 ? 2e9 / PowerOfTen(specs[k].decimals) : 1e15 / PowerOfTen(specs[k].decimals);
                const double magnitude = random() % 4 == 0 ? 0 : std::uniform_real_distribution<double>(0, scale)(random);
                values.push_back(random() % 2 ? -magnitude : magnitude);
            }
            records.push_back(MakeRecord(fields, {code, name}, values));
        }
        test::WriteDatabase("G.043", fields, 2, records);
        NoProgress none;
        ASSERT_EQ(ExportDatabaseText("G.043", Context().DataFolder, Context().TempFolder + "G.ASI", none), TextRun::Done);
        ASSERT_EQ(ImportDatabaseText("G.ASI", Context().TempFolder, "H.043", Context().DataFolder, fields, 2, none),
                  TextRun::Done);
        const Records back = test::ReadDatabase("H.043");
        ASSERT_EQ(back.size(), records.size()) << round;
        for (std::size_t n = 0; n < records.size(); ++n) EXPECT_EQ(back[n], records[n]) << "round " << round << " unit " << n;
    }
}

TEST_F(DatabaseTextTest, ImportTakesSpreadsheetLinesAsTheyCome) {
    // LF alone, a short line, a long one, a number with blanks and a plus, texts longer than their
    // field, a DOS end-of-file mark after the last line; units come out in main-code order
    // without regard to case.
    const std::string longName = Gb("一二三四五六七八九十");  // 20 bytes in a field of 21
    ASSERT_EQ(Import("b2,short\n"
                     "A1,\"" + longName + Gb("甲") + "\", +1.234 ,2.5,9,extra,items\r\n"
                     "a3,\"x\"\"y\",,-0.0005\n"
                     "C0123456789XYZ,name,1,2,3\r\n\x1a"),
              TextRun::Done);
    const Records r = test::ReadDatabase("Q.043");
    ASSERT_EQ(r.size(), 4U);
    EXPECT_EQ(Text(r, 0, 1), "A1");
    EXPECT_EQ(Text(r, 0, 2), longName) << "cut on a character boundary";
    EXPECT_DOUBLE_EQ(Value(r, 0, 3), 1.23);
    EXPECT_DOUBLE_EQ(Value(r, 0, 4), 2.5);
    EXPECT_DOUBLE_EQ(Value(r, 0, 5), 9);
    EXPECT_EQ(Text(r, 1, 1), "a3");
    EXPECT_EQ(Text(r, 1, 2), "x\"y");
    EXPECT_DOUBLE_EQ(Value(r, 1, 3), 0) << "an empty item is 0";
    EXPECT_DOUBLE_EQ(Value(r, 1, 4), -0.0);
    EXPECT_EQ(Text(r, 2, 1), "b2");
    EXPECT_DOUBLE_EQ(Value(r, 2, 5), 0) << "items missing at the end stay zero";
    EXPECT_EQ(Text(r, 3, 1), "C012345678") << "cut to the field";
    EXPECT_DOUBLE_EQ(Value(r, 3, 5), 3);
}

TEST_F(DatabaseTextTest, TextsOfTypesTwoAndThreeStayTexts) {
    fields = MakeFields({{kFieldText, 6}, {2, 6}, {3, 6}, {kFieldDouble, 0, 1}});
    ASSERT_EQ(Import("K,007,12.50,4\r\n"), TextRun::Done);
    const Records r = test::ReadDatabase("Q.043");
    EXPECT_EQ(Text(r, 0, 2), "007");
    EXPECT_EQ(Text(r, 0, 3), "12.50");
    EXPECT_DOUBLE_EQ(Value(r, 0, 4), 4);
}

TEST_F(DatabaseTextTest, ALineThatDoesNotFitStopsTheImportAndKeepsTheTarget) {
    test::WriteDatabase("Q.043", fields, 2, {MakeRecord(fields, {"OLD", "old"}, {1, 2, 3})});
    const Records before = test::ReadDatabase("Q.043");
    const struct {
        std::string text;
        std::string said;
    } cases[] = {
        {"A,a,1,2,3\r\nB,\"open,1,2,3\r\nC,c,1,2,3\r\n", "(Q.ASI)第2行有错: 引号不成对,没有转入"},
        {"A,a,1,2,3\r\nB,b\"x,1\r\n", "(Q.ASI)第2行有错: 引号不成对,没有转入"},
        {"A,\"a\"b,1\r\n", "(Q.ASI)第1行有错: 引号不成对,没有转入"},
        {"A,\"two\r\nlines\",1,2,3\r\nB,b,x1,2,3\r\n", "(Q.ASI)第3行有错: 第3项不是数值,没有转入"},
        {"A,a,99999999999,2,3\r\n", "(Q.ASI)第1行有错: 第3项数值超出字段范围,没有转入"},
        {"A,a,1,1e400,3\r\n", "(Q.ASI)第1行有错: 第4项数值超出字段范围,没有转入"},
        {"A,a,1,2,nan\r\n", "(Q.ASI)第1行有错: 第5项数值超出字段范围,没有转入"},
        {"", "(Q.ASI)文件没有数据,没有转入"},
        // Every line the export writes ends: one without its end is what is left of a cut file.
        {"A,a,1,2,3\r\nB,b,1", "(" + text::ToUtf8(Context().TempFolder) + "Q.ASI)文件已损坏: 第2行不完整,没有转入"},
        {"A,a,1,2,3", "(" + text::ToUtf8(Context().TempFolder) + "Q.ASI)文件已损坏: 第1行不完整,没有转入"},
    };
    for (const auto& c : cases) {
        test::MessageScript messages;
        messages.AcceptNotices();
        EXPECT_EQ(Import(c.text), TextRun::Failed) << c.text;
        EXPECT_THAT(messages.TextsUtf8(), testing::ElementsAre(testing::StartsWith(c.said))) << c.text;
        EXPECT_EQ(test::ReadDatabase("Q.043"), before) << c.text;
    }
}

TEST_F(DatabaseTextTest, AStopOrAFailedWriteLeavesTheOldFiles) {
    test::WriteDatabase("Q.043", fields, 2, {MakeRecord(fields, {"OLD", "old"}, {1, 2, 3})});
    const Records before = test::ReadDatabase("Q.043");
    std::string text;
    for (int i = 0; i < 40000; ++i) text += FormatText("U%05d,name,1,2,3\r\n", i);
    test::RecordingProgress progress;
    progress.StopAfter(1);
    machine.WriteFile(Context().TempFolder + "Q.ASI", text);
    EXPECT_EQ(ImportDatabaseText("Q.ASI", Context().TempFolder, "Q.043", Context().DataFolder, fields, 2, progress),
              TextRun::Stopped);
    EXPECT_EQ(test::ReadDatabase("Q.043"), before);

    // A disk that fails while the text is written keeps the old text file.
    machine.WriteFile(Context().TempFolder + "Q.ASI", "old text");
    test::MessageScript messages;
    messages.AcceptNotices();
    files::FaultInjector::FailNth(files::FileOp::Write, 1, true);
    NoProgress none;
    EXPECT_EQ(ExportDatabaseText("Q.043", Context().DataFolder, Context().TempFolder + "Q.ASI", none), TextRun::Failed);
    files::FaultInjector::Clear();
    EXPECT_EQ(machine.ReadFile(Context().TempFolder + "Q.ASI"), "old text");
    ASSERT_EQ(messages.Shown().size(), 1U);

    // Stopped while writing the text: the old one stays as well.
    test::RecordingProgress stop;
    stop.StopAfter(0);
    EXPECT_EQ(ExportDatabaseText("Q.043", Context().DataFolder, Context().TempFolder + "Q.ASI", stop), TextRun::Stopped);
    EXPECT_EQ(machine.ReadFile(Context().TempFolder + "Q.ASI"), "old text");
}

// The stop button offered while the text is read stays up through the sort of the new
// database, and a press at any of the sort's looks keeps the old database and leaves no work file.
TEST_F(DatabaseTextTest, AStopDuringTheSortKeepsTheTarget) {
    test::WriteDatabase("Q.043", fields, 2, {MakeRecord(fields, {"OLD", "old"}, {1, 2, 3})});
    const Records before = test::ReadDatabase("Q.043");
    std::string text;
    for (int i = 3000; i > 0; --i) text += FormatText("U%05d,name,1,2,3\r\n", i);
    machine.WriteFile(Context().TempFolder + "Q.ASI", text);
    const auto import = [&](Progress& progress) {
        return ImportDatabaseText("Q.ASI", Context().TempFolder, "Q.043", Context().DataFolder, fields, 2, progress);
    };
    // The pass over a text under a megabyte makes two calls: the read, and the look at its end.
    constexpr int kPassCalls = 2;
    int calls = 0;
    {
        test::RecordingProgress once;
        once.StopAtCall(kPassCalls + 1);
        ASSERT_EQ(import(once), TextRun::Stopped) << "the sort looks for a stop";
        EXPECT_EQ(test::ReadDatabase("Q.043"), before);
        test::RecordingProgress counting;
        ASSERT_EQ(import(counting), TextRun::Done);
        calls = counting.stepCalls;
        EXPECT_EQ(counting.ends, 1);
        const Records sorted = test::ReadDatabase("Q.043");
        ASSERT_EQ(sorted.size(), 3000u);
        EXPECT_EQ(Text(sorted, 0, 1), "U00001");
    }
    test::WriteDatabase("Q.043", fields, 2, {MakeRecord(fields, {"OLD", "old"}, {1, 2, 3})});
    const auto dataFiles = [&] {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(machine.Host(Context().DataFolder))) {
            names.insert(entry.path().filename().string());
        }
        return names;
    };
    const std::set<std::string> files = dataFiles();
    for (int stopAt = kPassCalls + 1; stopAt <= calls; ++stopAt) {
        SCOPED_TRACE(stopAt);
        test::RecordingProgress progress;
        progress.StopAtCall(stopAt);
        EXPECT_EQ(import(progress), TextRun::Stopped);
        EXPECT_EQ(progress.ends, 1);
        EXPECT_EQ(test::ReadDatabase("Q.043"), before);
        EXPECT_EQ(dataFiles(), files) << "no work file is left";
    }
}

// 转成文本 with each read failing in turn and with the database damaged: it says what did not
// read and leaves no text from it, or writes the text a clean run writes. No value is zero.
TEST_F(DatabaseTextTest, AnExportSaysWhatDidNotReadOrWritesTheTextOfACleanRun) {
    std::vector<std::vector<std::uint8_t>> records;
    for (int n = 1; n <= 30; ++n) {
        records.push_back(MakeRecord(fields, {FormatText("U%03d", n), "name"}, {n + 0.5, n * 2.0, n * 3.0}));
    }
    test::WriteDatabase("Q.043", fields, 2, records);
    const std::filesystem::path data = machine.Host(Context().DataFolder);
    const std::filesystem::path temp = machine.Host(Context().TempFolder);
    test::MessageScript messages;
    messages.AcceptNotices();
    test::ReadFaultSweep sweep;
    test::SweepFolders(sweep, {data, temp});
    sweep.run = [&] {
        messages.Clear();
        NoProgress none;
        const TextRun run = ExportDatabaseToText("Q.043", none);
        return test::SweepOutcome{run != TextRun::Done, test::MessageTexts(messages.Shown()),
                                  std::to_string(static_cast<int>(run))};
    };
    sweep.written = {temp / "Q.ASI"};
    test::RunReadFaultSweep(sweep);
}

// Ended before each write, flush and rename: the old database (or text) or the whole new one,
// sorted, and no work file of the sort or the writer left in the folder.
TEST_F(DatabaseTextTest, AnImportOrExportCutAnywhereLeavesTheOldFileOrTheWholeNewOne) {
    test::WriteDatabase("Q.043", fields, 2, {MakeRecord(fields, {"OLD", "old"}, {1, 2, 3})});
    machine.WriteFile(Context().TempFolder + "Q.ASI", Line({"U3", "c"}, {1, 2, 3}) + Line({"U1", "a"}, {4, 5, 6}) +
                                                          Line({"U2", "b"}, {7, 8, 9}));
    NoProgress none;
    const int imported = test::SweepFolders(machine, {Context().DataFolder, Context().TempFolder}, [&] {
        (void)ImportDatabaseText("Q.ASI", Context().TempFolder, "Q.043", Context().DataFolder, fields, 2, none);
    });
    RecordProperty("import cuts", imported);
    EXPECT_GT(imported, 3);
    machine.WriteFile(Context().TempFolder + "Q.ASI", "old text");
    const int exported = test::SweepFolders(machine, {Context().TempFolder}, [&] {
        (void)ExportDatabaseText("Q.043", Context().DataFolder, Context().TempFolder + "Q.ASI", none);
    });
    RecordProperty("export cuts", exported);
    EXPECT_GT(exported, 2);
}

}  // namespace
}  // namespace qv
