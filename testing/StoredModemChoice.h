#pragma once
// The modem choice a sending program's modem dialog shows, for a command run in a test: a modem
// listed in the machine's modems.ini and BHDEV.QV3 of the install root naming it with a number to
// dial. No device stands behind the name: the dialog shows and stores the choice, and a dial of it
// fails to open the line.

namespace qv::test {

// BHDEV.QV3 written where the run's task context keeps its install root.
void StoreModemChoice();

}  // namespace qv::test
