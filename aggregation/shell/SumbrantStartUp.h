#pragma once
// Sumbrant's start-up: the application's help file and title, then the forms that live for the
// whole run, the main window first (its creation fixes the install root that the others read),
// then the task picker, the file-name prompt, the find and replace dialogs, the error list, the
// dial-up window and the modem window. programs/sumbrant runs it through ui::RunProgram, which
// then runs the message loop.

namespace qv::sumbrant {

// The help file, the same fixed path whatever drive holds the program.
inline constexpr const char* kHelpFile = "C:\\SOUR\\qvhelp\\Duv.hlp";

void StartSumbrant();

}  // namespace qv::sumbrant
