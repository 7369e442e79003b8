// The basic-information sheet: previews of 14 and 15 fields with the sheet's own settings, a
// direct print read back from the PDF (values, meanings, a blank sheet, several pages), no code
// structure, and the work file gone on every path, failing writes and reads included.

#include "printing/unitprint/PrintUnitBasicInfo.h"

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>

#include "core/context/TaskContext.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "printing/preview/TPreForm.h"
#include "printing/unitsheet/BasicInfoFile.h"
#include "printing/unitsheet/tests/SheetFixture.h"
#include "testing/FormTest.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"

namespace orvenda {
namespace {

using qv::Gb;

// Each test gets a sample unit and a shared printer that writes upright pages into basic.pdf under
// the test's own root, so a print can be read back as text or counted in pages.
class PrintUnitBasicInfoTest : public qv::test::FormTest {
protected:
    void SetUp() override {
        qv::test::MachineRootTest::SetUp();
        unit = test::MakeSampleUnit();
        pdf = machine.Root() / "basic.pdf";
        qv::print::PrintIntoFile(qv::print::SharedPrinter(), pdf);
        qv::print::SharedPrinter().setPageOrientation(QPageLayout::Portrait);
    }
    // A test that ends early would otherwise leave its fault armed for the tests after it.
    void TearDown() override { qv::files::FaultInjector::Clear(); }

    // A code structure of n fields: 单位代码 and 单位名称, then 所在地区 (enumerable), then 指标k.
    void WriteStructure(int n) {
        // The three fixed fields are always put in and resize cuts the list to n: n = 3 keeps just
        // these, n = 14 adds 指标4 to 指标14, and an n below 3 drops from the end.
        std::vector<qv::test::CodeFieldSpec> specs = {{"单位代码", 10, 6}, {"单位名称", 36, 0}, {"所在地区", 6, 6}};
        for (int k = 4; k <= n; ++k) specs.push_back({"指标" + std::to_string(k), 4, 0});
        specs.resize(static_cast<std::size_t>(n));
        qv::test::WriteCodeStructure(specs);
    }

    bool WorkFileExists() const { return qv::files::FileExists(BasicInfoWorkPath()); }

    test::SampleUnit unit;
    std::filesystem::path pdf;
};

TEST_F(PrintUnitBasicInfoTest, APreviewTakesTheSheetsOwnSettings) {
    // The two counts lie on either side of the limit of 15, where the blank rows at the top change
    // from 6 to 3.
    for (int n : {14, 15}) {
        SCOPED_TRACE(n);
        WriteStructure(n);
        PrintSettings settings;
        // Every value set here differs from the one the sheet uses, so a setting that was not
        // overwritten would show in the checks below.
        settings.date = "2004-1-31";
        settings.copies = 3;
        settings.topBlankRows = 9;
        settings.pageNumberPosition = kPageNumberCentre;
        bool existed = false;
        int top = 0;
        int left = 0;
        int rows = 0;
        dialogs.OnForm("TPreForm", [&](qv::ui::TForm& f) {
            auto& preview = dynamic_cast<TPreForm&>(f);
            // The work file exists only during the call, so it has to be looked for from inside
            // the open preview.
            existed = WorkFileExists();
            top = preview.Pages().options.topBlankRows;
            left = preview.Pages().options.leftBlankCharacters;
            rows = preview.RowsPerPage();
            // The call under test waits in the modal preview and returns only once the form is
            // closed.
            f.Close();
        });
        EXPECT_EQ(PrintUnitBasicInfo(unit.record, unit.fields, settings, false, true), 1);
        EXPECT_TRUE(existed) << "the preview prints from the work file";
        EXPECT_FALSE(WorkFileExists());
        EXPECT_EQ(top, n < 15 ? 6 : 3);
        EXPECT_EQ(left, 2);
        // One row for each code field.
        EXPECT_EQ(rows, n);
        EXPECT_EQ(settings.topBlankRows, top) << "the caller's settings are overwritten";
        EXPECT_EQ(settings.copies, 1);
        EXPECT_EQ(settings.pageNumberPosition, kPageNumberNone);
        EXPECT_EQ(settings.pageNumbering, 1);
        EXPECT_EQ(settings.date, "");
    }
}

TEST_F(PrintUnitBasicInfoTest, ADirectPrintShowsValuesAndMeaningsAndABlankSheetTheNamesOnly) {
    WriteStructure(3);
    // The field is turned into text so that it can hold a code, which the meaning list written
    // below then explains.
    unit.fields[2].Type = qv::kFieldText;  // Z3 over the first value field's bytes
    unit.SetText(3, "110106");
    // The list belongs to field 3 and gives 110106 the meaning 丰台区, which the sheet should join to
    // the code as "110106:丰台区".
    ASSERT_EQ(qv::CodeMeaningFile::Write(3, {{"110106", Gb("丰台区")}}).Result, qv::CodeMeaningSave::Saved);
    PrintSettings settings;
    settings.pageNumberPosition = kPageNumberNone;
    EXPECT_EQ(PrintUnitBasicInfo(unit.record, unit.fields, settings, false, false), 1);
    // A direct print must not bring up the preview form.
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_FALSE(WorkFileExists());
    std::string text = qv::test::PdfText(pdf);
    for (const char* expected : {"企业基本情况表", "1、单位代码", "110105ABCD",
                                 "2、单位名称", "华东机械厂", "3、所在地区", "110106:丰台区"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_EQ(text.find("110105ABCD:"), std::string::npos) << "the unit's own code shows no meaning";

    // With the first PDF gone, the text read next can only come from the blank sheet.
    std::filesystem::remove(pdf);
    // A blank sheet needs neither record nor descriptors, so both spans may be empty.
    EXPECT_EQ(PrintUnitBasicInfo({}, {}, settings, true, false), 1);
    text = qv::test::PdfText(pdf);
    EXPECT_NE(text.find("3、所在地区"), std::string::npos);
    EXPECT_EQ(text.find("110105"), std::string::npos);
    // The colon stands between a code and its meaning, so its absence shows that no meaning was
    // printed either.
    EXPECT_EQ(text.find(":"), std::string::npos);
}

TEST_F(PrintUnitBasicInfoTest, ManyFieldsSpreadOverPagesAndTheCountIsReturned) {
    // 45 rows do not fit on one page with the default settings, so the sheet runs on to a second.
    WriteStructure(45);
    PrintSettings settings;
    EXPECT_EQ(PrintUnitBasicInfo(unit.record, unit.fields, settings, false, false), 2);
    EXPECT_EQ(qv::test::PdfPageCount(pdf), 2);
    EXPECT_FALSE(WorkFileExists());
}

TEST_F(PrintUnitBasicInfoTest, WithoutACodeStructureNothingIsPrinted) {
    // First the structure file is missing, further down it is there without fields; both give an
    // empty list and the same message.
    EXPECT_TRUE(qv::files::RemoveFile(qv::Context().ParaFolder + "DMJG.QVF"));
    PrintSettings settings;
    // The answer is queued ahead because the message comes up inside the call.
    dialogs.Answer(qv::ui::mrOk);
    EXPECT_EQ(PrintUnitBasicInfo(unit.record, unit.fields, settings, false, true), 0);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    EXPECT_NE(dialogs.Messages()[0].text.find(Gb("没有代码结构")), std::string::npos);
    EXPECT_TRUE(dialogs.Forms().empty());
    // The function returns before it has even formed the work path.
    EXPECT_FALSE(WorkFileExists());

    qv::test::WriteCodeStructure({});  // a structure without fields
    dialogs.Answer(qv::ui::mrOk);
    EXPECT_EQ(PrintUnitBasicInfo(unit.record, unit.fields, settings, false, true), 0);
    // Messages add up over the test: one from the missing file and one from the empty structure.
    EXPECT_EQ(dialogs.Messages().size(), 2U);
}

// A structure there but not read is named, not called missing, and no sheet is made from it.
TEST_F(PrintUnitBasicInfoTest, ACodeStructureThatDidNotReadIsNamedAndNothingIsPrinted) {
    const std::string path = qv::Context().ParaFolder + "DMJG.QVF";
    const std::string whole = machine.ReadFile(path);
    // The file stays in place but ends 10 bytes early, which must count as a failed read and not
    // as a missing structure.
    machine.WriteFile(path, whole.substr(0, whole.size() - 10));
    PrintSettings settings;
    dialogs.Answer(qv::ui::mrOk);
    EXPECT_EQ(PrintUnitBasicInfo(unit.record, unit.fields, settings, false, true), 0);
    ASSERT_EQ(dialogs.Messages().size(), 1U);
    // The reader has already named the file, and PrintUnitBasicInfo adds no second message of its
    // own.
    EXPECT_EQ(dialogs.Messages()[0].Trimmed(), path + Gb("读文件错!"));
    EXPECT_TRUE(dialogs.Forms().empty());
    EXPECT_FALSE(WorkFileExists());
}

TEST_F(PrintUnitBasicInfoTest, AFailingWriteIsReportedAndLeavesNoWorkFile) {
    PrintSettings settings;
    // Lets the first, second and third write fail in turn, so the file is left at a different
    // stage each time.
    for (int nth = 1; nth <= 3; ++nth) {
        SCOPED_TRACE(nth);
        dialogs.Answer(qv::ui::mrOk);
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Write, nth);
        EXPECT_EQ(PrintUnitBasicInfo(unit.record, unit.fields, settings, false, false), 0);
        // Cleared before the checks, so that they run without the fault.
        qv::files::FaultInjector::Clear();
        EXPECT_FALSE(WorkFileExists());
        // The messages of earlier rounds stay in the list, so round n must find exactly n of them.
        ASSERT_EQ(dialogs.Messages().size(), static_cast<std::size_t>(nth));
        EXPECT_NE(dialogs.Messages().back().text.find(Gb("写文件错!")), std::string::npos);
    }
    // A code structure that cannot be read: named (it is there, not missing), and no work file.
    qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, 1, true);
    dialogs.Answer(qv::ui::mrOk);
    const int pages = PrintUnitBasicInfo(unit.record, unit.fields, settings, false, false);
    qv::files::FaultInjector::Clear();
    EXPECT_EQ(pages, 0);
    // The message names the structure file, not the work file, because the run stops before any
    // writing.
    EXPECT_EQ(dialogs.Messages().back().Trimmed(), qv::Context().ParaFolder + "DMJG.QVF" + Gb("读文件错!"));
    EXPECT_FALSE(WorkFileExists());
}

TEST_F(PrintUnitBasicInfoTest, ReadsFailingAtAnyPointLeaveNoWorkFile) {
    WriteStructure(3);
    qv::test::MessageScript messages;
    // How many notices come up depends on which read fails, so they are accepted as they come
    // instead of being queued one by one.
    messages.AcceptNotices();
    PrintSettings settings;
    int printed = 0;
    int failedRuns = 0;
    // Moves the failing read one further each round until a run gets through. The bound of 60 only
    // stops an endless loop: if it were reached, `printed` would still be 0 and the check at the
    // end would fail.
    for (int nth = 1; nth <= 60 && printed == 0; ++nth) {
        SCOPED_TRACE(nth);
        // Removed each round, so the page count at the end belongs to the last run alone.
        std::filesystem::remove(pdf);
        qv::files::FaultInjector::FailNth(qv::files::FileOp::Read, nth, true);
        const int pages = PrintUnitBasicInfo(unit.record, unit.fields, settings, false, false);
        // Fewer reads than `nth` mean the fault was never reached: with 20 reads and nth = 21 the
        // run was a clean one. The count is taken before Clear.
        const bool allRead = qv::files::FaultInjector::Count(qv::files::FileOp::Read) < nth;
        qv::files::FaultInjector::Clear();
        EXPECT_FALSE(WorkFileExists());
        // A run with a failed read may end with 0 or with the one page; here it matters only that
        // the work file is gone and no extra page is reported.
        EXPECT_LE(pages, 1);
        if (allRead) printed = pages;
        if (!allRead) ++failedRuns;
    }
    // Makes sure the sweep really went through several different reads and did not end after the
    // first few.
    EXPECT_GT(failedRuns, 5);
    EXPECT_EQ(printed, 1) << "once no read fails the sheet is printed";
    EXPECT_EQ(qv::test::PdfPageCount(pdf), 1);
}

}  // namespace
}  // namespace orvenda
