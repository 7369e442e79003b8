#pragma once
// BHDEV.QV3 as a window shows it and stores it back as it closes: Dialbrant's window (the modem
// it answers on) and the sending dialog of Orvenda and Sumbrant (the modem and the number they
// dial). Any of them may stand open while another stores its own: a store over what another
// program stored since the show is refused, said, and the file read anew (ShownSettings). Read
// takes the install root.

#include "core/helpers/ShownSettings.h"
#include "exchange/modem/ModemSettings.h"

namespace qv::modem {

class ShownModemSettings : public ShownSettings<ModemSettingsRecords, ModemSettingsRead> {
public:
    ShownModemSettings();

    // As read: zero records for a file missing or not read.
    const ModemSettingsRecords& Records() const { return Shown(); }
};

}  // namespace qv::modem
