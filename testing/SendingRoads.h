#pragma once
// The forms a sending program makes at its start for the roads it dials, made for the rows of a
// command sweep that press them: the dial-up logon over settings of the mail road (MailRoadLogon)
// for a row through TDialUpNet, the modem dialog `Modem` over a stored modem choice
// (StoredModemChoice) for a row through TDialUpGet. A fixture names them for its row, then makes
// them where it starts the program (its main window made) and drops them where it ends it, so
// that what they read at the start is read inside the run.
//
//   test::SendingRoads<exchange::TDialUpGet> roads;
//   roads.For(row, machine, exchange::DialUpGet);  // the task's context set
//   roads.Start();                                  // with the main window
//   roads.End();

#include <optional>
#include <string_view>

#include "testing/CommandCatalogue.h"
#include "testing/MailRoadLogon.h"
#include "testing/StartUpForm.h"
#include "testing/StoredModemChoice.h"

namespace qv::test {

template <class Modem>
class SendingRoads {
public:
    // The settings the row's forms read stored, and the forms named; `kept` is where the program
    // keeps its modem dialog.
    void For(const CatalogueCommand& row, const MachineRoot& machine, Modem*& kept) {
        if (row.form.find("TDialUpNet") != std::string_view::npos) logon_.emplace(machine);
        if (row.form.find("TDialUpGet") != std::string_view::npos) {
            StoreModemChoice();
            modem_.emplace(kept);
        }
    }
    void Start() {
        if (logon_) logon_->Start();
        if (modem_) modem_->Make();
    }
    void End() {
        if (logon_) logon_->End();
        if (modem_) modem_->Drop();
    }

private:
    std::optional<MailRoadLogon> logon_;
    std::optional<StartUpForm<Modem>> modem_;
};

}  // namespace qv::test
