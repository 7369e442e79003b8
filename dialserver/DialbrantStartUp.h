#pragma once
// The receiving server's start-up: the application's title, the install root and TEMP folder on
// the program's drive (made on a machine that has never run a program), then the answering window
// (the main window) and the received-file list. programs/dialbrant runs it through
// ui::RunProgram, which then runs the message loop.

namespace qv::dialbrant {

void StartDialbrant();

}  // namespace qv::dialbrant
