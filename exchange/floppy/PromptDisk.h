#pragma once
// The disk prompt of every unload and load form: asks for disk n until a usable disk is in the
// drive or the person gives up. One routine for every form; the form says which tab it is on,
// whether its wipe box is ticked and how it shows messages.

#include <cstdint>
#include <string>

#include "exchange/floppy/FloppyVolumeSet.h"

namespace qv {

struct DiskPrompt {
    FloppyVolumeSet Set;
    bool Unload = false;   // the unload tab: the disk must take a file; else a load
    bool Wipe = false;     // unload: every file of the disk's root goes first
    bool Install = false;  // the install form: every read error is "软盘错误,请换软盘"
    FloppyMessages Say = CodedMessages();
    // The question (GB2312, one "%d" for the disk number); empty: "请将(%d)号盘插入驱动器".
    std::string Question;
    // A load asks for the set's control file on the disk; a disk of loose files (the aggregation
    // program's upload files) has none.
    bool ControlFile = true;
};

// Asks "请将(%d)号盘插入驱动器" for disk `disk` and checks the drive: present, readable, on an
// unload writable (a write-protected disk from an unformatted one by the test file's error) and
// after a wipe at least 10240 bytes free; on a load the disk's control file is there (disk 1:
// "软盘内容不对,不能装入", a later disk: "盘号错,请换软盘"). Each problem is said and the
// question asked again. Returns the free bytes (0 or more), or -1 when the person said No.
std::int64_t PromptDisk(const DiskPrompt& prompt, int disk);

}  // namespace qv
