#pragma once
// The title page of an estimation table without its widgets: which structure and type item a
// record letter shows, and the six scope controls (three radio buttons, three check boxes) as
// plain state. The record's scope code turns into the controls and back, and a click on a
// control follows the same rules, so the form only copies this state onto its widgets.

namespace qv {

struct TableParamRecord;

// 'Y' 0, 'N' 1, 'B' 2, 'K' 3; anything else 0.
int StructureItem(char structure);
char StructureLetterOf(int item);
// 'X' 0, 'L' 1, 'H' 2, 'C' 3, 'F' 4, 'V' 5, 'U' 6; anything else 1 (a new table starts as L).
int TypeItem(char type);
char TypeLetterOf(int item);

struct ScopeOption {
    bool Checked = false;
    bool Enabled = true;
    bool operator==(const ScopeOption&) const = default;
};

struct ScopeControls {
    ScopeOption Drw;    // 单任务测算
    ScopeOption Knd;    // 跨年度测算（同集）
    ScopeOption Kji;    // 同年度测算（跨集 不同户）
    ScopeOption Kybz;   // 跨月 / 跨季
    ScopeOption DThbz;  // 同户, single task
    ScopeOption KThbz;  // 同户, across years
    bool operator==(const ScopeControls&) const = default;
};

// The controls for a stored scope code in the current period (0: annual, or none chosen). The
// two cross-task radios are disabled when the task belongs to no set. A code that is not one of
// the known ones shows as 0 with nothing checked; `shown` gets the code the page works with.
ScopeControls ScopeControlsFor(int stored, int period, bool inTaskSet, int* shown = nullptr);
// The code the controls stand for when the page is saved.
int ScopeCodeOf(const ScopeControls& controls, int period);

// The clicks. Each leaves the controls as the page shows them next.
void ClickSingleTask(ScopeControls& controls, int period);
void ClickAcrossYears(ScopeControls& controls);
void ClickAcrossSets(ScopeControls& controls);
void ClickPeriods(ScopeControls& controls);

// True when main title, subtitle, report number, compiling unit and money unit hold nothing but
// blanks: saving such a title deletes the table.
bool TitleTextsBlank(const TableParamRecord& record);

}  // namespace qv
