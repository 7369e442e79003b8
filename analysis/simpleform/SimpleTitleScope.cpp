/*
 * Turns a stored scope code into three linked options and back, and sets the same states on a
 * click, so choosing a single task clears the across-years option and the reverse. The functions
 * work just on the struct passed in.
 */
#include "analysis/simpleform/SimpleTitleScope.h"

#include "analysis/simple/SimpleTableFiles.h"

namespace qv {

SimpleScopeControls SimpleScopeControlsFor(int stored, int period) {
    SimpleScopeControls c;
    if (stored == kSimpleScopeYears || stored == kSimpleScopeYearsPeriodic) {
        c.Knd.Checked = true;
        c.Kybz = {false, false};
        return c;
    }
    const bool known = stored == 0 || stored == 1000 || stored == kSimpleScopeMonths;
    c.Drw.Checked = true;
    // In an annual task (period 0) a stored 1100 therefore shows unchecked and reads back as 0.
    c.Kybz = {known && period > 0 && stored >= 1000, period != 0};
    return c;
}

int SimpleScopeCodeOf(const SimpleScopeControls& c, int period) {
    if (c.Knd.Checked && !c.Drw.Checked) return kSimpleScopeYears + (period > 0 ? 1000 : 0);
    return c.Kybz.Checked ? kSimpleScopeMonths : kSimpleScopeSingle;
}

void ClickSimpleSingleTask(SimpleScopeControls& c, int period) {
    c.Drw.Checked = true;
    c.Knd.Checked = false;
    c.Kybz = {false, period != 0};
}

void ClickSimpleAcrossYears(SimpleScopeControls& c) {
    c.Knd.Checked = true;
    c.Drw.Checked = false;
    c.Kybz = {false, false};
}

}  // namespace qv
