#pragma once
// A request to end the program (the session ending, a kill) closes the main window the way the
// user would, so that what the window does on closing (ending an open connection) is done
// first. The signal only wakes the message loop; the window is closed from there.

namespace qv {

// Call once the application object exists, before the message loop runs.
void CloseMainWindowOnTerminate();

}  // namespace qv
