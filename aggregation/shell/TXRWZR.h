#pragma once
// "装入新任务" of the aggregation program: the per-unit program's install over the aggregation
// family. A task carried on floppies ("A:\QH3PARA.001", ...) or as a package ("*.HPR" in any
// other folder) is installed as a new task of CONFIG.QVH on a fixed disk of C: to F:, in the
// drive's root or under the install root's "汇总任务". The carrier is checked before anything
// is made, and a task is registered only when its parameters came in whole; an install that
// does not complete removes the folders it made.

#include <cstdint>
#include <string>

#include "exchange/transferform/TXRWZR.h"

namespace qv::sumbrant {

class TXRWZR : public ::orvenda::TXRWZR {
public:
    static constexpr int kHelpContext = 25100;

    explicit TXRWZR(QWidget* parent = nullptr);

    // The install from the disks in A: (the set's control files "%c:\QH3PARA.%03d"). 1 when
    // installed and registered.
    int InstallFromDisks() { return InstallFromFloppies(); }
    // Asks for disk n of the set in `drive` (1 A:) until its control file is there: the free
    // bytes of the drive, or -1 when the person gave up.
    static std::int64_t PromptForDisk(int drive, int n);
};

}  // namespace qv::sumbrant
