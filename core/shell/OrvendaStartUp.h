#pragma once
// Orvenda's start-up: the application's help file and title, then the forms that live for the
// whole run, the main window first (its creation fixes the install root that the others read).
// programs/orvenda runs it through ui::RunProgram, which then runs the message loop.

namespace qv::orvenda {

// The help file, the same fixed path whatever drive holds the program.
inline constexpr const char* kHelpFile = "C:\\SOUR\\qvhelp\\Duv.hlp";

void StartOrvenda();

}  // namespace qv::orvenda
