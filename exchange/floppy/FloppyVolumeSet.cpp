/*
 * Builds the paths and control file names of a set from its drive and prefix, and supplies the
 * default way to show messages.
 */
#include "exchange/floppy/FloppyVolumeSet.h"

#include <cstdio>

#include "core/messages/CodedMessage.h"

namespace qv {

std::string FloppyVolumeSet::Root() const { return std::string(1, Letter()) + ":\\"; }

// Pads to three digits: disk 1 gives ".001", disk 12 ".012".
std::string FloppyVolumeSet::ControlFileName(int disk) const {
    char number[16];
    std::snprintf(number, sizeof number, ".%03d", disk);
    return Prefix + number;
}

std::string FloppyVolumeSet::ControlFilePath(int disk) const { return Root() + ControlFileName(disk); }

bool FloppyVolumeSet::HeaderHasMark() const { return Prefix.ends_with("PARA"); }

FloppyMessages CodedMessages() {
    return [](int kind, const std::string& text) { return ShowCodedMessage(kMsgNone, kind, "%s", text.c_str()); };
}

}  // namespace qv
