// Formula parts and editor lines, value references, period ranges and cross-task prefixes, in a
// monthly task of 2004, period 5, set S1.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/formula/FormulaLines.h"
#include "testing/MachineRoot.h"

namespace qv {
namespace {

// Each test starts from the task that SetUp writes into the shared Context, because the parsers
// take their defaults from there and not from arguments. A test that needs another kind of task
// calls SetTask again before it parses.
class FormulaLinesTest : public test::MachineRootTest {
protected:
    void SetUp() override { SetTask(kPeriodMonthly, 5); }

    // Set S1 and year 2004 stay the same for each kind, so a header that leaves either out must
    // come back with these values.
    static void SetTask(char kind, int period) {
        Context().CurrentTask.PeriodKind = kind;
        Context().CurrentTask.SetId = "S1";
        Context().CurrentYearText = "2004";
        Context().CurrentPeriod = period;
    }

    // The returned count says how much of the list is filled, and only that part is copied.
    // Rejected text therefore shows up as an empty vector.
    static std::vector<int> Range(std::string_view text) {
        PeriodList periods{};
        const int count = ParsePeriodRange(text, periods);
        return std::vector<int>(periods.begin(), periods.begin() + count);
    }
};

TEST_F(FormulaLinesTest, PartsBecomeEditorLines) {
    // The empty second part is dropped and the third moves up, so it must carry its number to be
    // told apart from a message. The number goes behind the comment mark: "//note" becomes
    // "//3:note".
    FormulaParts parts{"A>0", "", "//note"};
    EXPECT_EQ(FormatFormulaParts(parts), 2);
    EXPECT_EQ(parts, (FormulaParts{"A>0", "//3:note", ""}));

    parts = {"A>0", "message", "extra"};
    EXPECT_EQ(FormatFormulaParts(parts), 3);
    EXPECT_EQ(parts, (FormulaParts{"A>0", "2:message", "3:extra"}));

    // An empty first part still takes its line, because the first line has no number and is known
    // by its place alone.
    parts = {"", "//off", ""};
    EXPECT_EQ(FormatFormulaParts(parts), 2);
    EXPECT_EQ(parts, (FormulaParts{"", "//2:off", ""}));
}

TEST_F(FormulaLinesTest, EditorLinesBecomeFormulas) {
    // Three formulas lie at 0, 3 and 5. The result is the number of lines taken, blank ones
    // included, so it leads to the next start: 0 + 3 = 3, 3 + 2 = 5, 5 + 3 = 8, the end of the
    // list.
    const std::vector<std::string> lines = {"A>0", "2:message", "", "B>0", "  //3:x", "1:C>0", "2:a", "2:b"};
    FormulaParts parts;
    EXPECT_EQ(ReadFormulaFromEditor(0, lines, parts), 3);
    EXPECT_EQ(parts, (FormulaParts{"A>0", "message", ""}));
    EXPECT_EQ(ReadFormulaFromEditor(3, lines, parts), 2);
    EXPECT_EQ(parts, (FormulaParts{"B>0", "", "//x"})) << "the comment mark stays, leading blanks go";
    EXPECT_EQ(ReadFormulaFromEditor(5, lines, parts), 3);
    EXPECT_EQ(parts, (FormulaParts{"C>0", "b", ""})) << "a later line of a part replaces the earlier";
    // A start at or past the end takes no lines, yet it must still clear the parts left by the
    // read before.
    EXPECT_EQ(ReadFormulaFromEditor(8, lines, parts), 0);
    EXPECT_EQ(ReadFormulaFromEditor(99, lines, parts), 0);
    EXPECT_EQ(parts, FormulaParts{});

    // Parts written out and read back are the same parts.
    FormulaParts stored{"Z1=\"X\"", "//msg", "extra"};
    FormulaParts editor = stored;
    const int count = FormatFormulaParts(editor);
    const std::vector<std::string> shown(editor.begin(), editor.begin() + count);
    EXPECT_EQ(ReadFormulaFromEditor(0, shown, parts), count);
    EXPECT_EQ(parts, stored);
}

TEST_F(FormulaLinesTest, TableReferences) {
    // With current period 5, "00" gives 4, "-2" gives 3 and "-9" stops at 1. A year or period that
    // is not named comes back as 0, and of two references only the first is read.
    const struct {
        const char* ref;
        int table, year, period;
    } cases[] = {
        {"[#003.2003.MM]", 3, 2003, 5},
        {"[#012.00]", 12, 0, 4},
        {"[#007]", 7, 0, 0},
        {"[#007.2001]", 7, 2001, 0},
        {"[#007.-2]", 7, 0, 3},
        {"[#007.-9]", 7, 0, 1},
        {"[#007.03]|[#009.2001]", 7, 0, 3},
        {"[#", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // Starting from -1 shows that the parser sets both outputs itself, even for text that
        // holds no reference.
        int year = -1;
        int period = -1;
        EXPECT_EQ(ParseTableRef(c.ref, year, period), c.table) << c.ref;
        EXPECT_EQ(year, c.year) << c.ref;
        EXPECT_EQ(period, c.period) << c.ref;
    }
}

TEST_F(FormulaLinesTest, PeriodRanges) {
    EXPECT_EQ(Range("MM"), std::vector<int>{5});
    EXPECT_EQ(Range("mm"), std::vector<int>{5});
    EXPECT_EQ(Range("00"), std::vector<int>{4});
    EXPECT_EQ(Range("-2~MM"), (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(Range("1~12").size(), 12U);
    EXPECT_EQ(Range("-9"), std::vector<int>{1});
    // A relative period below 1 is raised to 1, but plain numbers out of range are rejected, and
    // so is a reversed range. The last entry does not fit in a 32-bit int.
    for (const char* invalid : {"1~13", "5~3", "X", "", "~", "1~", "1.5", "--1", "99999999999"}) {
        EXPECT_EQ(Range(invalid), std::vector<int>{}) << invalid;
    }
    // The upper limit follows the kind of task: 5 is a period in a monthly task but not in a
    // quarterly one.
    SetTask(kPeriodQuarterly, 2);
    EXPECT_EQ(Range("1~4"), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(Range("5"), std::vector<int>{});
}

TEST_F(FormulaLinesTest, CrossTaskHeaders) {
    // The line is rewritten with set and year filled in even when the result is 0. An empty period
    // after a year means the current one, while "S2.:X", with a dot but no year, fails and names
    // no period.
    const struct {
        const char* line;
        int result;
        const char* normalised;
        const char* setId;
        int year;
        std::vector<int> periods;
    } cases[] = {
        {"A2.2003.1~3:[#001]", 1, "//A2.2003.1~3:[#001]", "A2", 2003, {1, 2, 3}},
        {"2003:X", 1, "//S1.2003.:X", "S1", 2003, {5}},
        {"MM:X", 1, "//S1.2004.MM:X", "S1", 2004, {5}},
        {"S2:X", 1, "//S2.2004.:X", "S2", 2004, {5}},
        {"S2.2002.:X", 1, "//S2.2002.:X", "S2", 2002, {5}},
        {"2003.-1~MM:X", 1, "//S1.2003.-1~MM:X", "S1", 2003, {4, 5}},
        {"S2.3~4", 1, "//S2.2004.3~4:", "S2", 2004, {3, 4}},
        {"S2.1970:X", 0, "//S2.1970.:X", "S2", 1970, {5}},
        {"S2.2003.1~13:X", 0, "//S2.2003.1~13:X", "S2", 2003, {}},
        {"S2.:X", 0, "//S2.2004.:X", "S2", 2004, {}},
    };
    for (const auto& c : cases) {
        std::string line = c.line;
        std::string setId;
        int year = 0;
        // The -1 shows whether the call set the count, and the max below keeps the copied range
        // valid if it did not.
        int count = -1;
        PeriodList periods{};
        EXPECT_EQ(NormaliseCrossTaskHeader(line, setId, year, count, periods), c.result) << c.line;
        EXPECT_EQ(line, c.normalised) << c.line;
        EXPECT_EQ(setId, c.setId) << c.line;
        EXPECT_EQ(year, c.year) << c.line;
        EXPECT_EQ(std::vector<int>(periods.begin(), periods.begin() + std::max(count, 0)), c.periods) << c.line;
    }
}

TEST_F(FormulaLinesTest, AnnualTasksNameNoPeriodByDefault) {
    // The same line gives period 5 in the monthly task. Here it succeeds with a count of 0, so
    // callers can't take an empty list for a failure.
    SetTask(kPeriodAnnual, 0);
    std::string line = "2003:X";
    std::string setId;
    int year = 0;
    int count = -1;
    PeriodList periods{};
    EXPECT_EQ(NormaliseCrossTaskHeader(line, setId, year, count, periods), 1);
    EXPECT_EQ(line, "//S1.2003.:X");
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace qv
