/*
 * Translates between the letters and scope code of a table's record and the state of the title
 * page's controls. ScopeControlsFor unpacks a stored code, the Click functions change that state
 * in place, and ScopeCodeOf packs it again. Nothing is kept between calls, so the caller must pass
 * the same period throughout, or a code changes on the way back.
 */
#include "analysis/estimationdefinition/TitleScope.h"

#include <string>

#include "analysis/estimation/EstimationTables.h"
#include "core/layout/TableParamRecord.h"
#include "core/text/TextHelpers.h"

namespace qv {

namespace {

// The position of a letter is its item number in both directions; the loops and range checks
// repeat the lengths 4 and 7 and must change with the arrays.
constexpr char kStructureLetters[] = {'Y', 'N', 'B', 'K'};
constexpr char kTypeLetters[] = {'X', 'L', 'H', 'C', 'F', 'V', 'U'};

// For 21100, 21100 / 100 is 211, whose last digit 1 means set; for 21000 it is 0.
bool HundredsSet(int scope) { return (scope / 100) % 10 == 1; }

}  // namespace

int StructureItem(char structure) {
    for (int i = 0; i < 4; ++i) {
        if (kStructureLetters[i] == structure) return i;
    }
    return 0;
}

char StructureLetterOf(int item) { return item >= 0 && item < 4 ? kStructureLetters[item] : 'Y'; }

int TypeItem(char type) {
    for (int i = 0; i < 7; ++i) {
        if (kTypeLetters[i] == type) return i;
    }
    return 1;
}

char TypeLetterOf(int item) { return item >= 0 && item < 7 ? kTypeLetters[item] : 'L'; }

ScopeControls ScopeControlsFor(int stored, int period, bool inTaskSet, int* shown) {
    const int scope = KnownScopeCode(stored);
    if (shown != nullptr) *shown = scope;
    const bool known = scope == stored;
    ScopeControls c;
    const bool periodic = period != 0;
    if (scope >= kScopeYears) {
        c.Knd.Checked = true;
        c.Kybz = {false, false};
        c.DThbz = {false, false};
        c.KThbz = {HundredsSet(scope), true};
    } else if (scope >= kScopeSameYear) {
        c.Kji.Checked = true;
        c.Kybz = {false, false};
        c.DThbz = {false, false};
        c.KThbz = {false, false};
    } else {
        c.Drw.Checked = true;
        c.Kybz = {known && periodic && scope >= kScopePeriods, periodic};
        // Depends on Kybz from the line before. Without a period both boxes are cleared, so saving
        // then yields 0.
        c.DThbz = {known && periodic && HundredsSet(scope), c.Kybz.Checked};
        c.KThbz = {false, false};
    }
    c.Knd.Enabled = inTaskSet;
    c.Kji.Enabled = inTaskSet;
    return c;
}

int ScopeCodeOf(const ScopeControls& c, int period) {
    // No radio checked counts as a single task.
    if (c.Drw.Checked || (!c.Kji.Checked && !c.Knd.Checked)) {
        return (c.Kybz.Checked ? 1000 : 0) + (c.DThbz.Checked ? 100 : 0);
    }
    int scope = c.Kji.Checked ? kScopeSameYear : kScopeYears;
    if (c.KThbz.Checked) scope += 100;
    // Across tasks the thousands come from the period, not from Kybz: across years with KThbz
    // checked in a period gives 20000 + 100 + 1000 = 21100.
    if (period != 0) scope += 1000;
    return scope;
}

void ClickSingleTask(ScopeControls& c, int period) {
    c.Drw.Checked = true;
    c.Knd.Checked = false;
    c.Kji.Checked = false;
    c.Kybz = {false, period != 0};
    c.DThbz = {false, false};
    c.KThbz = {false, false};
}

// The clicks leave the radios' Enabled flags as ScopeControlsFor set them.
void ClickAcrossYears(ScopeControls& c) {
    c.Knd.Checked = true;
    c.Drw.Checked = false;
    c.Kji.Checked = false;
    c.Kybz = {false, false};
    c.DThbz = {false, false};
    c.KThbz = {false, true};
}

void ClickAcrossSets(ScopeControls& c) {
    c.Kji.Checked = true;
    c.Drw.Checked = false;
    c.Knd.Checked = false;
    c.Kybz = {false, false};
    c.DThbz = {false, false};
    c.KThbz = {false, false};
}

// Expects Kybz to hold its new state already; DThbz loses its check either way.
void ClickPeriods(ScopeControls& c) { c.DThbz = {false, c.Kybz.Checked}; }

bool TitleTextsBlank(const TableParamRecord& record) {
    for (const std::string* text :
         {&record.MainTitle, &record.Subtitle, &record.ReportNumber, &record.CompilingUnit, &record.MoneyUnit}) {
        // NormaliseBlanks edits its argument, so it works on a copy of the const record's text.
        std::string copy = *text;
        if (NormaliseBlanks(copy, kBlanksRemoveAll) > 0) return false;
    }
    return true;
}

}  // namespace qv
