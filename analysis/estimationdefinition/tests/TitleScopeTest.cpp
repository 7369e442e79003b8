// The title page's rules without widgets: stored scope codes shown on the six controls and read
// back, the clicks between them, and the letters behind the two combos.

#include <gtest/gtest.h>

#include "analysis/estimationdefinition/TitleScope.h"
#include "core/layout/TableParamRecord.h"

namespace qv {
namespace {

// Checked / enabled of one control, written as two letters: "C" checked, "E" enabled, "-" not.
std::string Shown(const ScopeOption& o) { return std::string(o.Checked ? "C" : "-") + (o.Enabled ? "E" : "-"); }
std::string Shown(const ScopeControls& c) {
    return Shown(c.Drw) + " " + Shown(c.Knd) + " " + Shown(c.Kji) + " " + Shown(c.Kybz) + " " + Shown(c.DThbz) + " " +
           Shown(c.KThbz);
}

TEST(TitleScopeTest, StoredCodesShowOnTheControlsAndComeBack) {
    struct Case {
        int stored;
        int period;
        const char* controls;  // Drw Knd Kji Kybz DThbz KThbz
        int shown;
        int saved;
    };
    const Case cases[] = {
        {0, 3, "CE -E -E -E -- --", 0, 0},
        {1000, 3, "CE -E -E CE -E --", 1000, 1000},
        {1100, 3, "CE -E -E CE CE --", 1100, 1100},
        // No period chosen: 跨月 cannot be offered, and the code saved loses it.
        {1100, 0, "CE -E -E -- -- --", 1100, 0},
        {10000, 0, "-E -E CE -- -- --", 10000, 10000},
        {11000, 3, "-E -E CE -- -- --", 11000, 11000},
        {20000, 0, "-E CE -E -- -- -E", 20000, 20000},
        {20100, 0, "-E CE -E -- -- CE", 20100, 20100},
        // A cross-task scope saved in a period gets the thousands digit; without one it does not.
        {20100, 4, "-E CE -E -- -- CE", 20100, 21100},
        {21100, 4, "-E CE -E -- -- CE", 21100, 21100},
        {21000, 0, "-E CE -E -- -- -E", 21000, 20000},
        // Codes the page does not know are 0 with nothing checked.
        {100, 3, "CE -E -E -E -- --", 0, 0},
        {12345, 3, "CE -E -E -E -- --", 0, 0},
        {-1, 3, "CE -E -E -E -- --", 0, 0},
    };
    for (const Case& c : cases) {
        int shown = -99;
        const ScopeControls controls = ScopeControlsFor(c.stored, c.period, true, &shown);
        EXPECT_EQ(Shown(controls), c.controls) << c.stored << " in period " << c.period;
        EXPECT_EQ(shown, c.shown) << c.stored;
        EXPECT_EQ(ScopeCodeOf(controls, c.period), c.saved) << c.stored << " in period " << c.period;
    }
}

TEST(TitleScopeTest, ATaskOutsideASetCannotChooseTheCrossTaskScopes) {
    const ScopeControls controls = ScopeControlsFor(0, 2, false);
    EXPECT_FALSE(controls.Knd.Enabled);
    EXPECT_FALSE(controls.Kji.Enabled);
    EXPECT_TRUE(controls.Drw.Enabled);
}

TEST(TitleScopeTest, ClicksMoveBetweenTheScopes) {
    ScopeControls c = ScopeControlsFor(1100, 5, true);
    ClickAcrossYears(c);
    EXPECT_EQ(Shown(c), "-E CE -E -- -- -E");
    c.KThbz.Checked = true;
    EXPECT_EQ(ScopeCodeOf(c, 5), 21100);
    ClickAcrossSets(c);
    EXPECT_EQ(Shown(c), "-E -E CE -- -- --") << "同户 goes with the cross-set scope";
    EXPECT_EQ(ScopeCodeOf(c, 5), 11000);
    ClickSingleTask(c, 5);
    EXPECT_EQ(Shown(c), "CE -E -E -E -- --");
    c.Kybz.Checked = true;
    ClickPeriods(c);
    EXPECT_EQ(Shown(c), "CE -E -E CE -E --") << "同户 offered once 跨月 is checked";
    c.DThbz.Checked = true;
    EXPECT_EQ(ScopeCodeOf(c, 5), 1100);
    c.Kybz.Checked = false;
    ClickPeriods(c);
    EXPECT_EQ(Shown(c), "CE -E -E -E -- --");
    EXPECT_EQ(ScopeCodeOf(c, 5), 0);
    ClickSingleTask(c, 0);
    EXPECT_FALSE(c.Kybz.Enabled) << "no period: no 跨月";
}

TEST(TitleScopeTest, ComboItemsStandForTheRecordLetters) {
    const char structures[] = {'Y', 'N', 'B', 'K'};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(StructureItem(structures[i]), i);
        EXPECT_EQ(StructureLetterOf(i), structures[i]);
    }
    const char types[] = {'X', 'L', 'H', 'C', 'F', 'V', 'U'};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(TypeItem(types[i]), i);
        EXPECT_EQ(TypeLetterOf(i), types[i]);
    }
    // A new (zero) record shows Y and L; unknown letters do the same.
    EXPECT_EQ(StructureItem(0), 0);
    EXPECT_EQ(TypeItem(0), 1);
    EXPECT_EQ(TypeItem('Q'), 1);
    EXPECT_EQ(StructureItem('Z'), 0);
}

TEST(TitleScopeTest, OnlyFiveBlankTextsMakeABlankTitle) {
    TableParamRecord record;
    record.MainTitle = "   ";
    record.Subtitle = " ";
    EXPECT_TRUE(TitleTextsBlank(record));
    for (std::string TableParamRecord::*field : {&TableParamRecord::MainTitle, &TableParamRecord::Subtitle,
                                                 &TableParamRecord::ReportNumber, &TableParamRecord::CompilingUnit,
                                                 &TableParamRecord::MoneyUnit}) {
        TableParamRecord one;
        one.*field = " x ";
        EXPECT_FALSE(TitleTextsBlank(one));
    }
}

}  // namespace
}  // namespace qv
