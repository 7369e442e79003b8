#pragma once
// What a person meets on a screen when a form's layout is wrong: a form larger than the screen's
// work area or placed partly off it, a caption too wide for the title bar (shown elided), a
// control that reaches out of the control holding it (cut off), a button's caption, a label's
// text or a drop-down list's entry wider than its control, tabs that need more room than their
// bar (scrolled behind arrows, the last cut), and two visible controls of
// the same parent that overlap (one hides the other's text and takes its clicks). A control on a
// page that is not shown now counts as it will show with its page; a control hidden itself (one
// of two standing at one place) overlaps nothing. Qt's own parts of a compound control (a combo
// box's editor, a scroll area's viewport and bars, named "qt_...") are not looked into. A label
// whose text runs past its edge on purpose (a ruler's marks) carries the property "clipsText".

#include <string>
#include <utility>
#include <vector>

#include <QtCore/QRect>

class QWidget;

namespace qv::test {

// Pairs of sibling controls (object names) that overlap by design; "*" matches any name.
using OverlapAllowance = std::vector<std::pair<std::string, std::string>>;

// The faults of `form` as it stands (shown or only created: a control counts as visible when it
// would be visible with the form), one readable line each. The form is judged against `area`,
// the screen's work area: its frame when shown, else its size with a usual window frame.
std::vector<std::string> LayoutFaults(const QWidget& form, const QRect& area, const OverlapAllowance& allowed = {});

// The faults of `form` as it stands now (shown, in the state a test brought it to: a tab chosen,
// a list filled) on each screen size users have, 1024 x 768 and 1280 x 1024, each line under
// its size.
std::vector<std::string> FaultsOnUsersScreens(const QWidget& form, const OverlapAllowance& allowed = {});

// Lays out the controls of a form that was made but not shown, as showing it would: the controls
// that place their parts when they are sized get their pending size now.
void LayOutUnshown(QWidget& form);

// The faults one a line, for a failure message.
std::string FaultLines(const std::vector<std::string>& faults);

// A form that fills the screen, shown as it was made: its window frame must lie within the
// screen's work area and cover it but for the room of a usual frame, and stay within it when the
// window manager puts the window lower than asked (as below a panel of its own). The faults, one a
// line; the form is hidden again.
std::vector<std::string> ScreenFillingFaults(QWidget& form);

// The work area of the primary screen.
QRect ScreenArea();

// Every registered form of this program, made and created before any data fills it, judged on
// the primary screen: the faults, each line under the form's qualified class name.
std::vector<std::string> RegisteredFormFaults();

}  // namespace qv::test
