#pragma once
// A new user's first start: the machine has no drive for the program yet, so there would be no
// drive to add a task on. The program makes its drive with the install root and its TEMP folder
// (nothing else; the task lists come with the first task) before the main window reads them.

namespace qv {

// Makes the program's drive, the install root and its TEMP folder (the context's, on the
// program's drive) when the machine root or the program's drive folder is missing. A machine
// that has the drive is left as it is. True when it made them. A drive table (drives.ini) that
// did not read is said, naming it, and nothing is made: no drive is taken for a local folder.
bool PrepareFirstStart();

}  // namespace qv
