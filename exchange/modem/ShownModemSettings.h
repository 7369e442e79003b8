#pragma once
// BHDEV.QV3 as a window shows it and stores it back as it closes: Dialbrant's window (the modem
// it answers on) and the sending dialog of Orvenda and Sumbrant (the modem and the number they
// dial). Any of them may stand open while another stores its own, so the file's bytes are noted
// before the read (WriteBackFile's Note) and a store finds them unchanged under the hold, else
// stores nothing and says that another program changed or removed it since it was shown.

#include <string>
#include <string_view>

#include "core/helpers/WriteBackFile.h"
#include "exchange/modem/ModemSettings.h"

namespace qv::modem {

class ShownModemSettings {
public:
    enum class Stored {
        Yes,      // stored; or nothing stored over a file that did not read
        Failed,   // the write failed: the file as it was
        Refused,  // another program changed or removed it since it was read, or holds it: said,
                  // and the file read anew
    };

    // Notes BHDEV.QV3 of `installRoot` (Windows) and reads it. The words to say (GB2312, naming
    // the file) when it is there but did not read or is damaged, else empty; nothing is stored
    // over such a file.
    std::string Read(std::string_view installRoot);
    // As read: zero records for a file missing or not read.
    const ModemSettingsRecords& Records() const { return records_; }

    // Stores `records` in place of the file as read. `said`: the words of a write that failed,
    // or of the file read anew that did not read; else empty.
    Stored Store(const ModemSettingsRecords& records, std::string& said);

    std::string Path() const;

private:
    std::string installRoot_;
    ModemSettingsRecords records_;
    bool unread_ = false;
    WriteBackFile shown_;
};

}  // namespace qv::modem
