/*
 * Writes workbooks through XLSWrite and checks both what lands on disk and what the calls return.
 * Each test sets the fields, opens, writes cells and closes; content is then read back through a
 * separate reader, so these checks need that reader installed and skip without it. The failure
 * tests need no reader: they put a known text in the target's place and compare its bytes after
 * CloseFile. The folder listing shows whether a work file was left beside the target.
 */
#include "platform/xlsx/XLSWrite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/XlsxCells.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

const std::string kBook = "C:\\QV3\\TEMP\\BOOK.XLSX";
// Not a workbook at all, just bytes that a comparison can recognise as untouched.
const std::string kOldBook = "an older workbook that must survive";

class XLSWriteTest : public test::MachineRootTest {
protected:
    void SetUp() override {
        // The injector is reached by static calls, so an armed fault would outlive its test; it is
        // cleared on both sides of each one.
        files::FaultInjector::Clear();
        fs::create_directories(machine.Host("C:\\QV3\\TEMP"));
    }
    void TearDown() override { files::FaultInjector::Clear(); }

    // Valid only after CloseFile, which is what puts the workbook in place. A missing reader comes
    // back as available false for the caller to skip on; a reader that runs but cannot open the
    // book fails the test here.
    test::XlsxBook ReadBack() {
        test::XlsxBook book = test::ReadXlsxCells(machine.Host(kBook));
        if (!book.available) return book;
        EXPECT_TRUE(book.opened) << book.error;
        return book;
    }
    // Names in the workbook's folder: a failed or finished write leaves no work file behind.
    std::vector<std::string> TempFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(machine.Host("C:\\QV3\\TEMP"))) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
};

TEST_F(XLSWriteTest, WritesTextsAndNumbersOnOneNamedSheet) {
    machine.WriteFile(kBook, kOldBook);  // replaced whole
    XLSWrite writer;
    writer.FileName = kBook;
    writer.SheetName = Gb("企业测算表");
    ASSERT_TRUE(writer.OpenFile());
    EXPECT_TRUE(writer.WriteString(1, 0, Gb("企业测算表 (一)")));
    EXPECT_TRUE(writer.WriteString(0, 2, Gb("合    计")));
    EXPECT_TRUE(writer.WriteString(0, 3, "12"));  // a text stays a text
    EXPECT_TRUE(writer.WriteNumber(2, 2, -1234.5));
    EXPECT_TRUE(writer.WriteNumber(3, 2, 0.1));
    EXPECT_TRUE(writer.WriteNumber(4, 2, 1e15));
    // Columns run 0 to 16383 and rows 0 to 1048575, so this is the far edge that must still be
    // accepted; the failing cases below start one past it.
    EXPECT_TRUE(writer.WriteNumber(16383, 1048575, 7));  // the sheet's last cell
    ASSERT_TRUE(writer.CloseFile());
    EXPECT_FALSE(writer.IsOpen());

    const test::XlsxBook book = ReadBack();
    // The skip leaves the test, so the folder check at its end runs only where the reader is
    // present.
    if (!book.available) GTEST_SKIP() << "python3-openpyxl is not installed";
    ASSERT_EQ(book.sheets.size(), 1u);
    const test::XlsxSheet& sheet = book.sheets[0];
    EXPECT_EQ(sheet.name, "企业测算表");
    EXPECT_TRUE(sheet.gridLines);
    EXPECT_TRUE(sheet.headings);
    // Seven writes, seven cells: the count catches a cell too many, the loop below a cell missing
    // or misplaced.
    ASSERT_EQ(sheet.cells.size(), 7u);

    // The kind picks the field compared: 's' compares text, 'n' compares number, and the other
    // field is filler.
    struct Expected {
        int column, row;
        char kind;
        std::string text;
        double number;
    };
    const Expected cells[] = {
        {1, 0, 's', "企业测算表 (一)", 0}, {0, 2, 's', "合    计", 0}, {0, 3, 's', "12", 0},
        {2, 2, 'n', "", -1234.5},          {3, 2, 'n', "", 0.1},       {4, 2, 'n', "", 1e15},
        {16383, 1048575, 'n', "", 7},
    };
    for (const Expected& e : cells) {
        SCOPED_TRACE(testing::Message() << "column " << e.column << " row " << e.row);
        const test::XlsxCell* cell = sheet.At(e.column, e.row);
        // Stops the test before a missing cell is dereferenced below.
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->kind, e.kind);
        if (e.kind == 's') {
            EXPECT_EQ(cell->text, e.text);
        } else {
            EXPECT_EQ(cell->number, e.number);  // exact: no text round on the way
        }
        EXPECT_EQ(cell->fontName, "Arial");
        EXPECT_EQ(cell->fontSize, 10);
    }
    EXPECT_EQ(TempFolder(), std::vector<std::string>{"BOOK.XLSX"});
}

// Font name, size and grid lines all differ from the defaults (Arial, 10, shown), so a setting
// that was ignored would show. The sheet name is left alone to check its default.
TEST_F(XLSWriteTest, FontAndGridLinesAsSet) {
    XLSWrite writer;
    writer.FileName = kBook;
    writer.FontName = Gb("宋体");
    writer.FontSize = 12;
    writer.GridLines = false;
    ASSERT_TRUE(writer.OpenFile());
    EXPECT_TRUE(writer.WriteNumber(0, 0, 1));
    ASSERT_TRUE(writer.CloseFile());

    const test::XlsxBook book = ReadBack();
    if (!book.available) GTEST_SKIP() << "python3-openpyxl is not installed";
    ASSERT_EQ(book.sheets.size(), 1u);
    EXPECT_EQ(book.sheets[0].name, "Sheet1");
    EXPECT_FALSE(book.sheets[0].gridLines);
    const test::XlsxCell* cell = book.sheets[0].At(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->fontName, "宋体");
    EXPECT_EQ(cell->fontSize, 12);
}

// One write the sheet cannot hold spoils the whole workbook: the old file stays as it was.
TEST_F(XLSWriteTest, AWriteThatFailsKeepsTheOldFile) {
    const double inf = std::numeric_limits<double>::infinity();
    // With number set the case goes through WriteNumber with value, otherwise through WriteString
    // with text; the other one is unused.
    struct Case {
        const char* what;
        bool number;
        int column, row;
        double value;
        std::string text;
    };
    // The bounds are tried one step outside: column 16384 after 16383, row 1048576 after 1048575,
    // and 32768 characters where an .xlsx cell holds 32767. The non-finite numbers and the
    // unreadable text use cell 0,0, so position cannot be the cause of their refusal.
    const Case cases[] = {
        {"column before the first", false, -1, 0, 0, "x"},
        {"row before the first", true, 0, -1, 1, ""},
        {"column past the last", true, 16384, 0, 1, ""},
        {"row past the last", false, 0, 1048576, 0, "x"},
        {"infinity", true, 0, 0, inf, ""},
        {"minus infinity", true, 0, 0, -inf, ""},
        {"not a number", true, 0, 0, std::nan(""), ""},
        {"text without a character form", false, 0, 0, 0, std::string("\xFF\xFF", 2)},
        {"text longer than a cell holds", false, 0, 0, 0, std::string(32768, 'a')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Put back for each case, so one that wrongly replaced the file cannot colour the next.
        machine.WriteFile(kBook, kOldBook);
        XLSWrite writer;
        writer.FileName = kBook;
        ASSERT_TRUE(writer.OpenFile());
        // A good write comes before and after the bad one: CloseFile has to remember a failure in
        // the middle, not just the result of the last write.
        EXPECT_TRUE(writer.WriteString(0, 5, "before"));
        EXPECT_FALSE(c.number ? writer.WriteNumber(c.column, c.row, c.value)
                              : writer.WriteString(c.column, c.row, c.text));
        EXPECT_TRUE(writer.WriteString(0, 6, "after"));  // later writes go on, the book stays spoilt
        EXPECT_FALSE(writer.CloseFile());
        EXPECT_EQ(machine.ReadFile(kBook), kOldBook);
        EXPECT_EQ(TempFolder(), std::vector<std::string>{"BOOK.XLSX"});
    }
}

// The file seam fails each rename and flush in turn while the workbook is moved into place.
TEST_F(XLSWriteTest, AFailedReplaceKeepsTheOldFile) {
    bool replaced = false;
    // Fails the first file operation, then the second, and so on, until nth lies beyond what
    // CloseFile performs and the replace succeeds. The bound of 20 only keeps the loop from
    // running forever.
    for (int nth = 1; nth < 20 && !replaced; ++nth) {
        SCOPED_TRACE(nth);
        machine.WriteFile(kBook, kOldBook);
        XLSWrite writer;
        writer.FileName = kBook;
        ASSERT_TRUE(writer.OpenFile());
        ASSERT_TRUE(writer.WriteNumber(0, 0, 42));
        // Armed after OpenFile and WriteNumber, so the fault can strike only within CloseFile.
        files::FaultInjector::FailNth(files::FileOp::Any, nth);
        replaced = writer.CloseFile();
        // Cleared before the checks, since in the last round the fault may still be waiting to
        // fire.
        files::FaultInjector::Clear();
        if (!replaced) {
            EXPECT_EQ(machine.ReadFile(kBook), kOldBook);
        }
        // Holds for the successful round too: the work file has become the target, so one name
        // remains either way.
        EXPECT_EQ(TempFolder(), std::vector<std::string>{"BOOK.XLSX"});
    }
    // Without this, a writer that failed in all 19 rounds would pass the test.
    ASSERT_TRUE(replaced);
    EXPECT_NE(machine.ReadFile(kBook), kOldBook);
}

TEST_F(XLSWriteTest, RefusedWithoutAWorkbook) {
    // FileName is usable here, so the refusals can come only from OpenFile not having been called.
    XLSWrite closed;
    closed.FileName = kBook;
    EXPECT_FALSE(closed.WriteString(0, 0, "x"));
    EXPECT_FALSE(closed.WriteNumber(0, 0, 1));
    EXPECT_FALSE(closed.CloseFile());

    struct Case {
        const char* what;
        std::string fileName;
        std::string sheetName;
    };
    // Each case spoils one field and keeps the other valid. The long name has 32 characters, one
    // over the limit of 31.
    const Case cases[] = {
        {"a drive that is not there", "Q:\\BOOK.XLSX", "Sheet1"},
        {"a sheet name with a slash", kBook, "a/b"},
        {"a sheet name too long", kBook, std::string(32, 'S')},
        {"an empty file name", "", "Sheet1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XLSWrite writer;
        writer.FileName = c.fileName;
        writer.SheetName = c.sheetName;
        EXPECT_FALSE(writer.OpenFile());
        EXPECT_FALSE(writer.IsOpen());
        EXPECT_FALSE(writer.CloseFile());
    }
    // This test puts no old book in place, so a file found here would come from a writer that had
    // been refused.
    EXPECT_FALSE(fs::exists(machine.Host(kBook)));
}

TEST_F(XLSWriteTest, AMissingFolderFailsAtClose) {
    XLSWrite writer;
    writer.FileName = "C:\\QV3\\NOFOLDER\\BOOK.XLSX";
    ASSERT_TRUE(writer.OpenFile());  // the folder is only needed when the file is written
    EXPECT_TRUE(writer.WriteNumber(0, 0, 1));
    EXPECT_FALSE(writer.CloseFile());
    // CloseFile must report the missing folder, not create it.
    EXPECT_FALSE(fs::exists(machine.Host("C:\\QV3\\NOFOLDER")));
}

}  // namespace
}  // namespace qv
