// The formula pages of a single table without widgets: the three kinds' files in SING, their
// checks with the failing line reported and the caret put on it, saving upper case without
// blank lines, and the work block.

#include "aggregation/single/DB_GS.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "aggregation/core/messages/AggFormulaError.h"
#include "core/context/TaskContext.h"
#include "core/defpages/MemoryLines.h"
#include "platform/files/FileInfo.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/OtherProgram.h"

namespace qv::sumbrant {
namespace {

constexpr std::string_view kDbGsSing = "C:\\T.QH3\\SING\\";

class DbGsPageTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        Context().SingFolder = std::string(kDbGsSing);
        Context().TempFolder = "C:\\QV3\\TEMP\\";
        Context().CurrentPeriod = 5;
        ASSERT_TRUE(files::MakeFolder(std::string(kDbGsSing)));
        ASSERT_TRUE(files::MakeFolder(Context().TempFolder));
        record.Structure = 'Y';
        record.Rows = 10;
        record.Columns = 4;
    }

    std::string File(std::string_view name) { return machine.ReadFile(std::string(kDbGsSing) + std::string(name)); }

    TableParamRecord record;
    MemoryLines editor;
};

TEST_F(DbGsPageTest, LoadsWholeLinesAndSavesUpperCaseWithoutBlankLines) {
    const std::string longLine = "T1.1=[1]" + std::string(1200, ' ') + "+[2]";
    machine.WriteFile(std::string(kDbGsSing) + "DBBGET.007", "t1.1 = [1]\r\n\r\n// NOTE\n" + longLine + "\n");
    DB_GS page(DB_GS::kExtractionKind);
    page.Load(7, record);
    EXPECT_EQ(page.FileName(), "DBBGET.007");
    // Lines are read whole and tidied, not cut at 1024 characters.
    ASSERT_EQ(page.SourceLines().size(), 3u);
    EXPECT_EQ(page.SourceLines()[2], "T1.1=[1]+[2]");
    page.Attach(editor);
    editor.SetLines({"t2.1=#1t1.1", "   ", "", "// keep me", "t3.1 = ?"});
    EXPECT_EQ(page.Save(false), 0);
    EXPECT_EQ(File("DBBGET.007"), "T2.1=#1T1.1\n//KEEP ME\nT3.1=?\n");

    // A page of blank lines writes an empty file.
    editor.SetLines({"", "  "});
    EXPECT_EQ(page.Save(false), 0);
    EXPECT_EQ(File("DBBGET.007"), "");

    // Each kind has its own file; a missing one is an empty page.
    DB_GS audit(DB_GS::kAuditKind);
    audit.Load(7, record);
    EXPECT_EQ(audit.FileName(), "DBBRLT.007");
    EXPECT_TRUE(audit.SourceLines().empty());
    EXPECT_EQ(DB_GS(DB_GS::kComputeKind).FileName(), "DBBCMP.000");
}

TEST_F(DbGsPageTest, EachKindChecksItsOwnLanguage) {
    struct Case {
        int kind;
        std::vector<std::string> lines;
        int badLine;
        int code;
    } cases[] = {
        {DB_GS::kAuditKind, {"H1=2+3", "", "// D1.1=D2.2", "L2>=1", "D1.1=D2.2"}, 5, 8},
        {DB_GS::kAuditKind, {"H11=1"}, 1, 10},                    // 10 rows
        {DB_GS::kAuditKind, {"H1=2", "L1=2+3"}, 0, 0},
        {DB_GS::kComputeKind, {"D1.1=2.2*[2]", "H3=1+2"}, 0, 0},  // no first-letter rule
        {DB_GS::kComputeKind, {"H3=1+2", "L5=1"}, 2, 10},      // 4 columns
        {DB_GS::kComputeKind, {"X1"}, 1, 2},                     // malformed head: a code with a text
        {DB_GS::kExtractionKind, {"// T1.2", "  ", "T1~3.1=#2T1~3.4", "T1.1=@5B1T2.5"}, 4, 17},
        {DB_GS::kExtractionKind, {"T1.1=?", "T1.2=(#1T1.1"}, 2, 1},
        {DB_GS::kExtractionKind, {"T1.1=?+[1]"}, 0, 0},
        // A target cell past the table's 10 rows or 4 columns would be passed over by the run.
        {DB_GS::kExtractionKind, {"T10.1~4=[1]", "T1.5=[2]"}, 2, 10},
        {DB_GS::kExtractionKind, {"T9~11.1=[1]"}, 1, 10},
    };
    for (const Case& c : cases) {
        DB_GS page(c.kind);
        page.Load(1, record);
        page.Attach(editor);
        editor.SetLines(c.lines);
        AggFormulaErrorCode = 0;
        const int bad = c.kind == DB_GS::kAuditKind     ? page.CheckAuditLines()
                        : c.kind == DB_GS::kComputeKind ? page.CheckComputeLines()
                                                        : page.CheckExtractionLines();
        EXPECT_EQ(bad, c.badLine) << c.kind << " " << c.lines.back();
        EXPECT_EQ(AggFormulaErrorCode, c.code) << c.kind << " " << c.lines.back();
    }
}

TEST_F(DbGsPageTest, ABadLineIsReportedSelectedAndNothingIsWritten) {
    machine.WriteFile(std::string(kDbGsSing) + "DBBGET.002", "T1.1=[1]\n");
    DB_GS page(DB_GS::kExtractionKind);
    page.Load(2, record);
    page.Attach(editor);
    editor.SetLines({"T1.1=[2]", "", "T2.1=T1.1"});
    test::MessageScript messages;
    messages.Answer(ui::mrYes);
    EXPECT_EQ(page.Save(false), 3);
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].Trimmed(), Gb("(3)行错:提取因子错"));
    EXPECT_EQ(editor.CaretLine(), 2);
    EXPECT_EQ(editor.CaretColumn(), 0);
    EXPECT_EQ(editor.TopLine(), 2);
    EXPECT_EQ(File("DBBGET.002"), "T1.1=[1]\n");

    // Code 28 is about the task, not a line.
    Context().CurrentPeriod = 0;
    editor.SetLines({"T1.1=?"});
    messages.Answer(ui::mrNo);
    EXPECT_EQ(page.Check(), 1);
    EXPECT_EQ(messages.Shown().back().Trimmed(), Gb("年度任务不能含有月份或季度说明"));
}

TEST_F(DbGsPageTest, TheWorkBlockIsWrittenUncheckedAndAFailedWriteKeepsTheFile) {
    DB_GS page(DB_GS::kComputeKind);
    page.Load(3, record);
    page.Attach(editor);
    editor.SetLines({"h1=h2+h3", "not checked here"});
    EXPECT_EQ(page.Save(true), 0);
    EXPECT_EQ(machine.ReadFile("C:\\QV3\\TEMP\\LSWJ"), "H1=H2+H3\nNOT CHECKED HERE\n");

    // The task folder gone (a missing sub-folder of a task would be made): the save names the
    // file it could not write and reports the failure.
    Context().SingFolder = "C:\\GONE.QH3\\SING\\";
    editor.SetLines({"H1=2+3"});
    test::MessageScript messages;
    messages.AcceptNotices();
    EXPECT_EQ(page.Save(false), -1);
    EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{"C:\\GONE.QH3\\SING\\DBBCMP.003写文件错!"});
}

// Another program that saves into the page's formula file (in place or whole) or removes it
// after the page loaded it keeps its change: the page's save writes nothing and says so; its own
// save before went in.
TEST_F(DbGsPageTest, AChangeOfAnotherProgramSinceTheLoadIsKeptAndTheSaveRefusedSayingSo) {
    const std::string path = std::string(kDbGsSing) + "DBBCMP.003";
    const std::filesystem::path host = machine.Host(path);
    test::MessageScript messages;
    messages.AcceptNotices();
    for (const test::OtherChange way : test::kOtherChanges) {
        SCOPED_TRACE(test::OtherChangeName(way));
        machine.WriteFile(path, "H1=1\n");
        DB_GS page(DB_GS::kComputeKind);
        page.Load(3, record);
        page.Attach(editor);
        editor.SetLines({"H1=2"});
        ASSERT_EQ(page.Save(false), 0) << "its own save went in";
        editor.SetLines({"H1=3"});
        ASSERT_TRUE(test::ChangeAsAnotherProgram(way, host, "H2=9\n"));
        const std::string theirs = way == test::OtherChange::Removed ? std::string() : machine.ReadFile(path);
        messages.Clear();
        EXPECT_EQ(page.Save(false), -1);
        test::ExpectOtherChangeKept(way, host, theirs, [&] { return machine.ReadFile(path); });
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{test::RefusedOverChangeText(way, path)});
    }
}

}  // namespace
}  // namespace qv::sumbrant
