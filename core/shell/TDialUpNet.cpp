/*
 * Reads the network settings once, when the form is created, and tracks whether the system's own
 * dial-up entry is connected. settings_ holds either the full record or zeros, and settingsLoaded_
 * tells which.
 */
#include "core/shell/TDialUpNet.h"

#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"

namespace qv {

TDialUpNet* DialUpNet = nullptr;

TDialUpNet::TDialUpNet(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("连接到"));
    SetBorderStyle(ui::bsToolWindow);
    SetPosition(ui::poScreenCenter);
}

void TDialUpNet::FormCreate() {
    connected_ = false;
    r_open file(kSettingsFile, Context().InstallRoot, kAccessRead);
    // The order matters: length and record are asked for only once the file is open.
    settingsLoaded_ = file.IsOpen() && file.RecordLength() == kSettingsLength &&
                      file.ReadRecord(1, settings_.data()) == kSettingsLength;
    // A read cut short may have filled part of the buffer, so it is cleared.
    if (!settingsLoaded_) settings_.fill(0);
}

void TDialUpNet::ActiveConnection(std::string_view gbEntry) {
    // Compared as GB2312 bytes. Another entry leaves the mark as it was; only HangUp clears it.
    if (gbEntry == Gb(kPhoneBookEntryUtf8)) connected_ = true;
}

void TDialUpNet::HangUp() { connected_ = false; }

QV_REGISTER_FORM(TDialUpNet)

}  // namespace qv
