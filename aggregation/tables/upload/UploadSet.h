#pragma once
// Upload files of the current aggregation task without windows: one UploadFile per running unit
// and table made in a staging folder inside DATA and copied to a floppy or a folder, and a set
// of them read back from such a place into the units' data. The upload manager (上报文件管理)
// and the transfer (汇总数据传输) collect the choices and show the progress; everything else is
// here, speaking through ShowPrompt.
//
// A unit's code is the base of its file names and comes from elsewhere (parameter packages), so
// every name passes the shared outside-name check before a file of that name is made, copied or
// opened. Files from elsewhere are checked whole before anything of them is stored.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/blocks/ItemRecords.h"

namespace qv {

class Progress;

// A running unit as the upload forms list it: its number (record of YXDW.QVH), its name cut
// before the first "[" and its code, both without blanks, an empty code replaced by the task's
// identifier.
struct UploadUnit {
    int Number = 0;
    std::string Name;
    std::string Code;
};

std::vector<UploadUnit> UploadUnits(const std::vector<RunningUnitRecord>& units, std::string_view taskId);
// The row of a unit: " %03d. %-40s" of its number and name + "(" + code + ")".
std::string UploadUnitRow(const UploadUnit& unit);

// The staging folder DATA\DATA\ of the current task, where a set to send by modem waits.
std::string UploadStagingFolder();

// Removes the staging folder with everything in it when the run that made it ends, however it
// ends.
class StagingFolder {
public:
    explicit StagingFolder(std::string folder) : folder_(std::move(folder)) {}
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;
    const std::string& Folder() const { return folder_; }

private:
    std::string folder_;
};

// The names the marked units give for the marked tables, checked before anything is written:
// "(%s)文件名错" for a name the outside-name check refuses; "第%d、%d运行单位报出文件名相同,不能
// 同时选择" for two units (their numbers) whose names differ at most in letter case, which on
// the case-blind drives the files travel on are one file. False after the message.
bool CheckUploadNames(const std::vector<UploadUnit>& units, const std::vector<int>& tables);

// What building a set gave.
struct UploadSet {
    bool Stopped = false;               // a file could not be made (said); nothing is to be sent
    std::vector<std::string> Names;     // the files made, in the order made
    std::vector<std::string> LeftOut;   // names refused by the outside-name check (not said)
};

// Makes the upload files of `units` x `tables` (table numbers of BT.HZB, in list order) of the
// current task in `staging` (created when missing; older files are kept and files of the same
// name replaced). Fixed tables: the unit's record of the value file of `resultName` (empty: the
// current period) in the table's shape, cells the file does not hold 0; a missing value file
// or one without records makes nothing. Floating tables: the unit's file of the current period
// copied, nothing when there is none. Undefined tables make nothing. BT.HZB, a value file or a
// unit's file that is there but did not read ends the build naming it (never sent as no data);
// a file that cannot be made ends it with "<file>写文件错!".
UploadSet BuildUploadSet(std::string_view staging, const std::vector<UploadUnit>& units, const std::vector<int>& tables,
                         std::string_view resultName);

enum class UploadOutcome {
    Done,
    Nothing,  // nothing was chosen, or nothing was made ("上报文件没有数据")
    Stopped,  // a check or a write stopped the run (said), or the person gave up at the disk
};

// The produce run of the upload manager: the names checked, the set built in a work folder
// inside DATA (files::WorkFolder, never taken for data), `beforeCopy` asked (the floppy dialogue; false gives up), every file copied to
// `target` beside the file of its name there (one progress step a file) and all put in place
// together when every copy is whole (a failed copy, flush or rename ends with "<target>写文件错!",
// every file there as it was), and the work folder
// emptied and removed on every way out.
UploadOutcome ProduceUploadFiles(const std::vector<UploadUnit>& units, const std::vector<int>& tables,
                                 std::string_view resultName, std::string_view target,
                                 const std::function<bool()>& beforeCopy, Progress& progress);

// What reading a set gave.
struct UploadInput {
    UploadOutcome Outcome = UploadOutcome::Done;
    int Read = 0;                        // files read into the task
    std::vector<std::string> Refused;    // files left out, in the order met
};

// The input run: for each marked table and unit the file <code>.<MM><T> of `source`. Fixed
// tables: the value file of `resultName` is fitted to the table and `unitCount` units (a refused
// fit ends the run) and the unit's record replaced by the upload laid into the table's shape.
// Floating tables: the upload, when its record length and value count are the table's, replaces
// the unit's file of the current period through a work file. A missing file is passed over
// silently; refused ones are named together in one message at the end. Every upload is read
// before anything is stored: one that is there but did not read (or BT.HZB, or a value file)
// ends the run naming it, the task's data as it was. The fits and the stores are made in work
// copies put in place together at the end: a fit refused, a write or a rename that fails leaves
// every file of the task as it was (Read 0). Progress "数据上报" over units x tables
// steps, a step for each file stored; ended on every way out.
UploadInput ReadUploadSet(std::string_view source, const std::vector<UploadUnit>& units, const std::vector<int>& tables,
                          std::string_view resultName, int unitCount, Progress& progress);

}  // namespace qv
