#pragma once
// A floppy set: the numbered disks of one unload, each holding in its root a control file named
// by the set's prefix and the disk number ("QF3PARA.001") and the files it lists. Disk 1's
// control file begins with the task's header; a file too large for the room left is cut and
// its parts lie on consecutive disks under its own name. What every unload and load of both
// programs shares: the names, the room rules, the outcome and the way messages are shown.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qv {

// Bytes kept free on every disk for the control file and the directory.
inline constexpr std::int64_t kFloppyReserve = 2048;
// File sizes are counted in whole units of this size.
inline constexpr std::int64_t kFloppyUnit = 512;
// A file is cut only when at least this much room is left; with less it starts the next disk.
inline constexpr std::int64_t kFloppyMinimumCut = 100;
// A wiped disk must have at least this much free.
inline constexpr std::int64_t kFloppyMinimumWiped = 10240;

// The prefixes of the sets.
inline constexpr std::string_view kParaSetPrefix = "QF3PARA";
inline constexpr std::string_view kDataSetPrefix = "QF3DATA";
inline constexpr std::string_view kCodeSetPrefix = "QF3CODE";
inline constexpr std::string_view kJstjSetPrefix = "QF3JSTJ";
inline constexpr std::string_view kAnalSetPrefix = "QF3ANAL";
inline constexpr std::string_view kAggParaSetPrefix = "QH3PARA";  // an aggregation task's PARA
inline constexpr std::string_view kAggDataSetPrefix = "QH3DATA";  // an aggregation task's DATA
inline constexpr std::string_view kAggSingSetPrefix = "QH3SING";  // an aggregation task's single tables

// Status of a disk, the last line of its control file.
inline constexpr char kDiskLast = '0';       // the set ends here
inline constexpr char kDiskContinues = '1';  // the next disk begins with a whole file
inline constexpr char kDiskCut = '2';        // the file named last goes on at the start of the next disk

// The set on one drive.
struct FloppyVolumeSet {
    int Drive = 1;       // 1 A:, 2 B:
    std::string Prefix;  // "QF3PARA"

    char Letter() const { return static_cast<char>('A' + Drive - 1); }
    std::string Root() const;                        // "A:\"
    std::string ControlFileName(int disk) const;     // "QF3PARA.001"
    std::string ControlFilePath(int disk) const;     // "A:\QF3PARA.001"
    // Parameter sets carry the transfer mark in header line 3 ("Y/XY").
    bool HeaderHasMark() const;
};

// How an unload or a load ended.
enum class FloppyOutcome {
    Done,        // the whole set was written or loaded
    NotStarted,  // given up at disk 1, or the header was refused: nothing was written or changed
    GaveUp,      // given up at a later disk
    CopyFailed,  // a file could not be read, cut or written
    Stopped,     // the person stopped the copy
    BadContent,  // a control file is damaged or does not belong to the set
    NotPlaced,   // a load was whole but its files could not be put in place
};

// How the engine speaks to the person: a message kind of ShowCodedMessage (1 stop box,
// 2 notice, 3 Yes/No) and the GB2312 text; returns 'Y', 'N' or what an OK box gives. The
// per-unit forms show through ShowCodedMessage (CodedMessages()); the aggregation program's
// forms pass their own.
using FloppyMessages = std::function<int(int kind, const std::string& gbText)>;
FloppyMessages CodedMessages();

}  // namespace qv
