#pragma once
// Checking a folder that the user typed for loading, unloading or storing.

#include <string>

namespace qv {

// Modes of CheckTargetPath.
inline constexpr int kTargetSyntax = 0;   // normalise and classify only
inline constexpr int kTargetSource = 1;   // the folder must exist
inline constexpr int kTargetUnload = 2;   // a missing folder is created (one level)
inline constexpr int kTargetSetting = 3;  // a stored in/out path: may name an absent drive

// What CheckTargetPath returns for a path that is reached without a drive letter: a network
// path ("\\SERVER\SHARE\...") or a host folder outside the drive table.
inline constexpr int kNetworkPath = 1000;

// Normalises `path` in place: blanks removed, upper case, runs of backslashes joined (the two
// of a network path kept), the current drive put in front when none is given, one backslash
// after the colon and at the end. A host path ("/media/usb0") is taken as the drive path it
// lies under, else kept as typed with a trailing '/'. Returns the drive number (1 for A:),
// kNetworkPath, or 0 after showing the one error message that says why.
int CheckTargetPath(std::string& path, int mode);

}  // namespace qv
