#pragma once
// The program's dial-up logon for a command run in a test: settings of the mail road stored in
// the install root (NETLOG.QV3: a number to dial, a sender and one recipient, which the send
// form's mail tab asks for) and the pppd stand-in, whose call fails; the logon form made over the
// settings where the test starts the program, as its start-up makes it, so that what the form
// reads and writes back is the run's. Made after the task's context, so that the settings go
// where the run keeps them.

#include "exchange/netform/TDialUpNet.h"
#include "testing/PppdStandIn.h"
#include "testing/StartUpForm.h"

namespace qv::test {

class MachineRoot;

class MailRoadLogon {
public:
    explicit MailRoadLogon(const MachineRoot& machine);

    // With the main window: the form made, and dropped.
    void Start() { logon_.Make(); }
    void End() { logon_.Drop(); }

private:
    // The stand-in goes after the form, which hangs up on going.
    PppdStandIn pppd_;
    StartUpForm<exchange::TDialUpNet> logon_{exchange::DialUpNet};
};

}  // namespace qv::test
