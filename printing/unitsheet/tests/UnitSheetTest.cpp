// The single-unit sheet drawn on a recording canvas: the box, the cells' texts, rules and
// positions by kind and line, titles, cuts on character boundaries, the row gap over redraws,
// every content reference (hostile numbers included), sheets without a unit or without a format,
// and damaged formats and meaning lists.

#include "printing/unitsheet/UnitSheet.h"

#include <gtest/gtest.h>

#include <random>

#include "core/context/TaskContext.h"
#include "core/layout/TableParamRecord.h"
#include "platform/text/Gb2312.h"
#include "printing/pagelayout/tests/RecordingCanvas.h"
#include "printing/unitsheet/tests/SheetFixture.h"
#include "testing/DamagedFiles.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/RefusedFiles.h"

namespace orvenda {
namespace {

using qv::Gb;
using test::Item;

// Puts the sample unit into a UnitSheet that draws on a recording canvas. A test writes a format,
// renders it and compares the recorded texts, lines and rectangles with positions worked out from
// the sheet's own geometry, so the checks hold for whatever page and character sizes the canvas
// gives.
class UnitSheetTest : public qv::test::MachineRootTest {
protected:
    // The base class is set up first because MakeSampleUnit writes files, and the unit goes into
    // the sheet last. The three fonts differ in height, which lets a test tell a title from a cell
    // text by its recorded font height.
    void SetUp() override {
        qv::test::MachineRootTest::SetUp();
        unit = test::MakeSampleUnit();
        sheet.options.bodyFont = {Gb("宋体"), -13};
        sheet.options.mainFont = {Gb("宋体"), -24, true};
        sheet.options.subFont = {Gb("宋体"), -19, true};
        sheet.options.date = "2004-3-7";
        UseUnit();
    }

    // Calling this again also undoes what a test did to the sheet's tables, since SetUnit takes
    // them anew from the table directory.
    void UseUnit() { ASSERT_TRUE(sheet.SetUnit(unit.record, static_cast<int>(unit.fields.size()), unit.fields)); }

    // The canvas is cleared first so that counts and searches cover one drawing only. Tests of a
    // redraw call RenderSheet by themselves, without PreparePrintJob.
    void Render() {
        canvas.Clear();
        sheet.PreparePrintJob();
        sheet.RenderSheet();
    }

    // The one text drawn as `gb`; fails when it is not drawn exactly once.
    orvenda::test::RecordingCanvas::Text Drawn(const std::string& gb) {
        const auto found = canvas.Find(gb);
        EXPECT_EQ(found.size(), 1U) << gb;
        // An empty Text stands in for a missing one, so a caller reading x or y gets a failed
        // comparison instead of front() on an empty vector.
        return found.empty() ? orvenda::test::RecordingCanvas::Text{} : found.front();
    }

    // The ends are compared in the order they were drawn: callers give horizontal rules from left
    // to right and vertical ones from top to bottom.
    bool HasLine(int x1, int y1, int x2, int y2) const {
        for (const auto& s : canvas.lines) {
            if (s.x1 == x1 && s.y1 == y1 && s.x2 == x2 && s.y2 == y2) return true;
        }
        return false;
    }

    // Resolves one reference through a bare item 20 characters wide, with no format file and no
    // drawing involved. The kind matters for values: S groups thousands, C does not.
    std::string Resolve(std::string_view content, char kind = 'C') {
        return sheet.ResolveContent(Item("", 1, kind, 20, content));
    }

    test::SampleUnit unit;
    orvenda::test::RecordingCanvas canvas;
    // Built on the canvas, so it has to be declared after it.
    UnitSheet sheet{canvas};
};

// Each line of the box adds up to the same 40 characters: 10 + 30, then 10 + 10 + 20, then 10 +
// 30. Level 0 items stand outside the box and do not count towards its width or rows.
TEST_F(UnitSheetTest, TheBoxItsCellsAndTheirRulesFollowTheFormat) {
    test::WriteUnitFormat({
        Item("单户情况表", 0, 'T', 0),
        Item("二〇〇四年", 0, 'F', 0),
        Item("填报日期", 0, 'W', 12),
        Item("名称", 1, 'C', 10),
        Item("", 1, 'C', 30, "Z2"),
        Item("代码", 2, 'R', 10),
        Item("", 2, 'X', 10, "Z1"),
        Item("", 2, 'S', 20, "A(1,1)"),
        Item("两行", 3, 'C', 10, "", 5),
        Item("说明", 3, 'N', 30),
    });
    Render();
    const PageGeometry& g = sheet.geometry;
    const int h = g.lineHeight;
    const int cw = g.charWidth;
    ASSERT_EQ(sheet.shape.tableWidth, 40);
    ASSERT_EQ(sheet.shape.boxRows, 3);
    ASSERT_EQ(sheet.shape.levels, 4) << "the two-line cell reaches line 4";
    EXPECT_EQ(g.rowGap, h) << "a short sheet takes the widest gap";
    // A row is one line of text with half the gap above it and half below, which is why cell texts
    // start halfGap under their row's top.
    const int rowHeight = h + 2 * sheet.halfGap;
    const int left = g.leftEdge;

    // The title heights depend on the fonts, so they are measured on the canvas with the sheet's
    // own options.
    canvas.SetFont(sheet.options.mainFont);
    const int titleHeight = canvas.FontHeight();
    canvas.SetFont(sheet.options.subFont);
    const int subHeight = canvas.FontHeight();
    // From the top edge down: the title, one character width of space, the subtitle, one text line
    // for the level 0 cells, and a small scaled distance to the box.
    const int boxTop = g.topEdge + titleHeight + cw + subHeight + h + g.Scale(2);

    ASSERT_EQ(canvas.rectangles.size(), 1U);
    const auto& box = canvas.rectangles[0];
    EXPECT_EQ(box.x1, left - g.Scale(2));
    EXPECT_EQ(box.y1, boxTop);
    EXPECT_EQ(box.x2, left + 40 * cw);
    EXPECT_EQ(box.y2, boxTop + 3 * rowHeight);
    EXPECT_EQ(box.pen, 2) << "the box is ruled with a double pen";

    const auto title = Drawn(Gb("单户情况表"));
    // The title is 10 bytes in GB2312, each half a font height wide, so it takes 10 * titleHeight
    // / 2. What is left of the 40 character widths is split evenly on both sides.
    EXPECT_EQ(title.x, (40 * cw - 10 * titleHeight / 2) / 2 + left);
    EXPECT_EQ(title.y, g.topEdge);
    EXPECT_EQ(Drawn(Gb("二〇〇四年")).y, g.topEdge + titleHeight + cw);

    const auto above = Drawn(Gb("填报日期"));
    EXPECT_EQ(above.y, boxTop - h - g.Scale(2)) << "line 0 stands above the box";
    // 8 bytes in a cell of 12 leave 4 spare, yet the text moves in by one character only: it is
    // not centred in its cell.
    EXPECT_EQ(above.x, left + cw);

    const auto name = Drawn(Gb("名称"));
    EXPECT_EQ(name.x, left + cw);
    EXPECT_EQ(name.y, boxTop + sheet.halfGap);
    EXPECT_EQ(Drawn(Gb("华东机械厂")).x, left + 11 * cw);
    EXPECT_EQ(Drawn("110105ABCD").x, left + 10 * cw) << "a text of its cell's width starts at the cell's edge";
    // 12 bytes in the 20 wide cell that begins at character 20, so it starts at 21. The S kind
    // changes the figure's form, not its place.
    const auto amount = Drawn("1,234,567.89");
    EXPECT_EQ(amount.x, left + 21 * cw);
    EXPECT_EQ(amount.y, boxTop + rowHeight + sheet.halfGap);
    // Level 3 with 5 tenths puts the text in the middle of two rows: they are 2h + 4 half gaps
    // high, and h/2 + 2 half gaps lie above the text.
    EXPECT_EQ(Drawn(Gb("两行")).y, boxTop + 2 * rowHeight + sheet.halfGap + 5 * h / 10 + sheet.halfGap);

    // Line 1: both rules of C cells.
    EXPECT_TRUE(HasLine(left, boxTop + rowHeight, left + 10 * cw, boxTop + rowHeight));
    EXPECT_TRUE(HasLine(left + 10 * cw, boxTop, left + 10 * cw, boxTop + rowHeight));
    // Line 2: R has no rule below, X none at its right.
    const int line2 = boxTop + 2 * rowHeight;
    EXPECT_FALSE(HasLine(left, line2, left + 10 * cw, line2));
    EXPECT_TRUE(HasLine(left + 10 * cw, boxTop + rowHeight, left + 10 * cw, line2));
    EXPECT_TRUE(HasLine(left + 10 * cw, line2, left + 20 * cw, line2));
    EXPECT_FALSE(HasLine(left + 20 * cw, boxTop + rowHeight, left + 20 * cw, line2));
    // The two-line cell: its right rule down two lines, no rule below it.
    EXPECT_TRUE(HasLine(left + 10 * cw, line2, left + 10 * cw, boxTop + 4 * rowHeight));
    EXPECT_FALSE(HasLine(left, boxTop + 4 * rowHeight, left + 10 * cw, boxTop + 4 * rowHeight));
    // The W cell above the box draws no rule.
    for (const auto& s : canvas.lines) EXPECT_GE(std::min(s.y1, s.y2), boxTop) << s.x1 << "," << s.y1;
}

// The start of a text depends on the spare width: none puts it at the cell's edge, one byte moves
// it in by half a character, two or more by a whole one. The cut comes first, so the spare width
// is that of the shortened text.
TEST_F(UnitSheetTest, CellTextsAreCutOnCharacterBoundariesAndPlacedByTheirLength) {
    test::WriteUnitFormat({
        Item("单位名称", 1, 'C', 5),   // 8 bytes in 5: "单位", one short of the width
        Item("ABCD", 1, 'C', 4),       // as wide as the cell
        Item("ABCD", 1, 'C', 6),       // two shorter
        Item("", 1, 'C', 7, "M$(Z2,2,6)"),  // begins inside 华: from 东, 6 bytes
    });
    Render();
    const int left = sheet.geometry.leftEdge;
    const int cw = sheet.geometry.charWidth;
    // Five bytes would split the third character, so four are kept. That leaves one spare byte and
    // a shift of cw / 2.
    EXPECT_EQ(Drawn(Gb("单位")).x, left + cw / 2);
    const auto abcd = canvas.Find("ABCD");
    ASSERT_EQ(abcd.size(), 2U);
    // The recorded order is the format's order. The cells begin at 5 and 9 characters, after
    // widths of 5 and 5 + 4.
    EXPECT_EQ(abcd[0].x, left + 5 * cw);
    EXPECT_EQ(abcd[1].x, left + 9 * cw + cw);
    // The cell begins at 5 + 4 + 6 = 15 characters, and 6 bytes in 7 leave one spare.
    EXPECT_EQ(Drawn(Gb("东机械")).x, left + 15 * cw + cw / 2);
    for (const auto& t : canvas.texts) EXPECT_TRUE(qv::text::IsCharBoundary(t.text, t.text.size()));
}

// Blanks and letter case around a code reference do not matter, and a reference that cannot be
// resolved gives an empty text instead of an error.
TEST_F(UnitSheetTest, ContentReferencesResolveAgainstTheUnit) {
    struct Case {
        const char* content;
        char kind;
        std::string expected;
    };
    // Lengths and positions count bytes from 1. L$(Z2,3) has room for one two-byte character and
    // R$(Z2,3) likewise keeps only the last one, while M$(Z2,3,4) takes bytes 3 to 6. 4294967297
    // is 2^32 + 1, which would turn into 1 if cut to 32 bits and show Z1's meaning or the cell
    // A(1,1).
    const Case cases[] = {
        {"Z1", 'C', "110105ABCD"},
        {" z2 ", 'C', Gb("华东机械厂")},
        {"$Z1", 'C', Gb("朝阳区")},
        {"$Z2", 'C', ""},
        {"L$(Z1,6)", 'C', "110105"},
        {"L$(Z2,3)", 'C', Gb("华")},
        {"R$(Z1,4)", 'C', "ABCD"},
        {"R$(Z1,10)", 'C', "110105ABCD"},  // exactly the value's length: the whole value
        {"R$(Z1,99)", 'C', "110105ABCD"},
        {"R$(Z2,3)", 'C', Gb("厂")},
        {"M$(Z2,3,4)", 'C', Gb("东机")},
        {"M$(Z1,11,2)", 'C', ""},
        {"RQ", 'C', "2004-3-7"},
        {"ARQ1", 'C', "2004-3-7"},
        {"A(1,1)", 'C', "1234567.89"},
        {"A(1,1)", 'S', "1,234,567.89"},
        {"A(1)", 'C', "1234567.89"},
        {"A(2,3)", 'N', "2.500"},
        {"B(1,2)", 'C', "12.5"},
        {"B(2,2)", 'C', "0.0"},
        // Hostile and missing numbers.
        {"Z0", 'C', ""},
        {"Z3", 'C', ""},
        {"Z-1", 'C', ""},
        {"Z", 'C', ""},
        {"Z99999999999999999999", 'C', ""},
        {"$Z4294967297", 'C', ""},
        {"L$(Z1)", 'C', ""},
        {"L$(Z1,", 'C', ""},
        {"R$(Z1,-2)", 'C', ""},
        {"R$(Z1,99999999999)", 'C', ""},
        {"M$(Z1,-1,2)", 'C', ""},
        {"A(0,1)", 'C', ""},
        {"A(4,1)", 'C', ""},
        {"A(1,4)", 'C', ""},
        {"A(-1,1)", 'C', ""},
        {"A(1,0)", 'C', ""},
        {"A(4294967297,1)", 'C', ""},
        {"A(1,", 'C', ""},
        {"A()", 'C', ""},
        {"C(1,1)", 'C', ""},  // no table C
        {"X(1,1)", 'C', ""},
        {"Y(1,1)", 'C', ""},
        {"TEXT", 'C', ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(Resolve(c.content, c.kind), c.expected);
    }
}

// A cell is shown only when its field number, its bytes in the record and its field type all fit;
// otherwise the text is empty, not a zero.
TEST_F(UnitSheetTest, TableCellsOutsideTheRecordShowNothing) {
    sheet.tables[0].firstCell = 30000;  // a directory that does not match the database
    EXPECT_EQ(Resolve("A(1,1)"), "");
    // Taking the unit again restores the first cell from the directory.
    UseUnit();
    EXPECT_EQ(Resolve("A(1,1)"), "1234567.89");

    // A record shorter than its descriptors say.
    std::vector<std::uint8_t> shortRecord(unit.record.begin(), unit.record.begin() + 40);
    // Z1 and Z2 alone take 10 + 36 bytes, so 40 bytes hold Z1 whole and end before the first table
    // value. The unit is still taken.
    EXPECT_TRUE(sheet.SetUnit(shortRecord, static_cast<int>(unit.fields.size()), unit.fields));
    EXPECT_EQ(Resolve("Z1"), "110105ABCD");
    EXPECT_EQ(Resolve("A(3,3)"), "");
    EXPECT_EQ(Resolve("B(1,2)"), "");

    // A count beyond the descriptors is cut to them; a text field in place of a value shows nothing.
    std::vector<qv::FieldDescriptor> fields = unit.fields;
    // Index 2 is field 3, the cell A(1,1). The next field keeps its value type, so A(1,2) still
    // shows its unset value as 0.00.
    fields[2].Type = qv::kFieldText;
    EXPECT_TRUE(sheet.SetUnit(unit.record, 1000, fields));
    EXPECT_EQ(Resolve("A(1,1)"), "");
    EXPECT_EQ(Resolve("A(1,2)"), "0.00");
}

// A table directory that is there but refused is named and the unit is not taken: its cells
// would show blank where the figures are.
TEST_F(UnitSheetTest, ARefusedTableDirectoryIsNamedAndTheUnitNotTaken) {
    const std::string path = qv::Context().ParaFolder + "BT.FHB";
    const std::string whole = machine.ReadFile(path);
    for (const qv::test::RefusedFileCase& c : qv::test::RefusedFileCases(whole, qv::kTableParamLength)) {
        SCOPED_TRACE(c.what);
        machine.WriteFile(path, c.bytes);
        qv::test::MessageScript messages;
        messages.AcceptNotices();
        // Starts as true so that the check below passes only on a refusal SetUnit really returned.
        bool taken = true;
        {
            // The inner block keeps the failing reads to SetUnit alone.
            const qv::test::ReadsFailing failing(c.failReads);
            taken = sheet.SetUnit(unit.record, static_cast<int>(unit.fields.size()), unit.fields);
        }
        EXPECT_FALSE(taken);
        // Comparing the whole list also proves that the fault is said once and not repeated.
        EXPECT_EQ(messages.TrimmedTextsUtf8(), std::vector<std::string>{qv::test::RefusedFileMessage(path, c.damaged)});
    }
}

// An empty record with no fields is accepted and means no unit. Cells then show their names even
// where they have content, and that includes the date, which does not come from the unit.
TEST_F(UnitSheetTest, WithoutAUnitEveryCellShowsItsOwnText) {
    test::WriteUnitFormat({Item("名称", 1, 'C', 10, "Z2"), Item("日期", 1, 'C', 10, "RQ"), Item("收入", 1, 'S', 10, "A(1,1)")});
    EXPECT_TRUE(sheet.SetUnit({}, 0, {}));
    EXPECT_FALSE(sheet.HasUnit());
    Render();
    Drawn(Gb("名称"));
    Drawn(Gb("日期"));
    Drawn(Gb("收入"));
    EXPECT_TRUE(canvas.Find("2004-3-7").empty());
}

TEST_F(UnitSheetTest, AMissingOrEmptyFormatGivesAnEmptySheetOfOneLevel) {
    // The missing file has to be tried first, because the empty format written in the second round
    // stays on disk.
    for (bool present : {false, true}) {
        SCOPED_TRACE(present);
        if (present) test::WriteUnitFormat({});
        Render();
        EXPECT_TRUE(sheet.items.empty());
        EXPECT_EQ(sheet.shape.levels, 1);
        EXPECT_TRUE(canvas.texts.empty());
        EXPECT_GE(sheet.geometry.rowGap, 0);
    }
    // Titles alone: no lines, still one level.
    test::WriteUnitFormat({Item("标题", 0, 'T', 0)});
    Render();
    EXPECT_EQ(sheet.shape.levels, 1);
    Drawn(Gb("标题"));
}

// The gap is worked out while drawing and kept in the geometry, so a redraw must arrive at the
// same value and not build on the last one.
TEST_F(UnitSheetTest, TheRowGapIsTheSameAtEveryRedrawAndShrinksToFitTallSheets) {
    std::vector<qv::PrintLayoutItem> items = {Item("标题", 0, 'T', 0)};
    for (int line = 1; line <= 12; ++line) items.push_back(Item("行", line, 'C', 20));
    test::WriteUnitFormat(items);
    Render();
    const auto first = canvas.texts;
    const int gap = sheet.geometry.rowGap;
    for (int again = 0; again < 3; ++again) {
        canvas.Clear();
        sheet.RenderSheet();
        // Stops the test here on a difference, since the loop below indexes both lists.
        ASSERT_EQ(canvas.texts.size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(canvas.texts[i].y, first[i].y) << again;
        EXPECT_EQ(sheet.geometry.rowGap, gap);
    }

    // Too many lines for the page: the gap shrinks to what fits and the adjustment is dropped.
    items.clear();
    for (int line = 1; line <= 60; ++line) items.push_back(Item("行", line, 'C', 20));
    test::WriteUnitFormat(items);
    // A large adjustment that cannot fit beside 60 lines; drawing has to set it back to 0.
    sheet.geometry.gapAdjust = 500;
    canvas.Clear();
    sheet.RenderSheet();
    const PageGeometry& g = sheet.geometry;
    EXPECT_EQ(g.gapAdjust, 0);
    // The left side is 60 gaps, 66 text lines and the top edge. The allowance of 60 is one unit
    // for each gap.
    EXPECT_LE(g.rowGap * 60 + 66 * g.lineHeight + g.topEdge, g.pageHeight + 60);
}

TEST_F(UnitSheetTest, ACentredSheetStandsInTheMiddleOfThePage) {
    test::WriteUnitFormat({Item("名称", 1, 'C', 30)});
    sheet.options.tablePosition = kTableCentred;
    Render();
    const PageGeometry& g = sheet.geometry;
    EXPECT_EQ(g.leftEdge, (g.pageWidth - 30 * g.charWidth) / 2);
    // Measured from leftEdge, because the box's left side stands slightly further out.
    EXPECT_EQ(canvas.rectangles[0].x2 - g.leftEdge, 30 * g.charWidth);
}

// Damages the format and the meaning list at random and checks that drawing still ends with at
// least one level, with cell texts no longer than the widest item and not cut inside a character.
TEST_F(UnitSheetTest, DamagedFormatsAndMeaningListsDrawWithinTheirCells) {
    std::vector<qv::PrintLayoutItem> items = {Item("标题", 0, 'T', 0), Item("名称", 0, 'W', 8)};
    const char kinds[] = "CNSRXW";
    const char* contents[] = {"Z1", "$Z1", "L$(Z1,3)", "R$(Z2,5)", "M$(Z2,2,3)", "A(1,1)", "B(2)", "RQ", ""};
    // Six kinds against nine contents give 18 different pairs. Widths run from 2 to 10, so many
    // contents are longer than their cells, and every fourth item reaches into a second line.
    for (int i = 0; i < 18; ++i) {
        items.push_back(Item("格", 1 + i % 5, kinds[i % 6], 2 + i % 9, contents[i % 9], i % 4 == 0 ? 3 : 0));
    }
    test::WriteUnitFormat(items);
    const std::string formatPath = qv::Context().ParaFolder + "DHDM.PRN";
    const std::string meaningPath = qv::Context().ParaFolder + "DMJG.001";
    const std::string format = machine.ReadFile(formatPath);
    const std::string meanings = machine.ReadFile(meaningPath);
    // The fixed seed repeats the same damage on each run, so the round number in a failure is
    // enough to find it again.
    std::mt19937 random(3112);
    // A format refused is said and drawn from never; each round draws its own copy afresh.
    qv::test::MessageScript messages;
    messages.AcceptNotices();
    for (int round = 0; round < 300; ++round) {
        // Both copies are made from the whole files read above, so damage does not pile up from
        // round to round.
        machine.WriteFile(formatPath, qv::test::DamagedCopy(format, format.size(), random));
        machine.WriteFile(meaningPath, qv::test::DamagedCopy(meanings, meanings.size(), random));
        // Cleared so that the flag tells of this round's file and not an earlier one.
        sheet.unread = false;
        Render();
        if (sheet.unread) EXPECT_TRUE(canvas.texts.empty()) << round;
        ASSERT_GE(sheet.shape.levels, 1) << round;
        std::size_t widest = 0;
        // The widths may be damaged too, so the limit comes from the items the sheet really took,
        // not from those written above.
        for (const qv::PrintLayoutItem& item : sheet.items) widest = std::max<std::size_t>(widest, item.Width);
        for (const auto& t : canvas.texts) {
            // Titles are drawn in their own fonts and are not bound to a cell width.
            if (t.fontHeight != sheet.geometry.lineHeight) continue;  // titles
            EXPECT_LE(t.text.size(), widest) << round;
            EXPECT_TRUE(qv::text::IsCharBoundary(t.text, t.text.size())) << round;
        }
    }
    // Prepared damaged files follow the random ones. Their contents are not known here, so the
    // test asks only that drawing finishes with a usable level count.
    for (const qv::test::DamagedFile& file : qv::test::DamagedFiles("dhdm")) {
        SCOPED_TRACE(file.name);
        machine.WriteFile(formatPath, file.bytes);
        sheet.unread = false;
        Render();
        EXPECT_GE(sheet.shape.levels, 1);
    }
}

}  // namespace
}  // namespace orvenda
