#pragma once
// The current task's parameters (every file of its PARA folder) moved out and back, without
// windows: a floppy set "QF3PARA" on drive A:, or a package "<folder id>.FPR" in any other
// folder; and deleted. Each function shows its own messages. Nothing loaded by halves replaces
// a parameter file: a load goes through a work folder and lands whole or not at all.
// The aggregation program moves its tasks' parameters the same way under its own names
// (AggParameterCarriers: "QH3PARA", ".HPR", its table files "HZB...", BRBULJ.QVH kept).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/tasks/TaskList.h"

namespace qv {

class Progress;
struct ShownTarget;

// The names that tell one program's parameters from the other's.
struct ParameterCarriers {
    std::string_view SetPrefix;         // floppy sets: "QF3PARA"
    std::string_view PackageExtension;  // packages: ".FPR"
    std::string_view YearPrefix;        // table files named by the year: "FHB"
    std::string_view KeptFile;          // stays in PARA when the parameters are deleted: "BRBULJ.QVF"
};
const ParameterCarriers& UnitParameterCarriers();
const ParameterCarriers& AggParameterCarriers();
// The carriers of the tasks of list `which` (the aggregation program's for kAggTaskList).
const ParameterCarriers& ParameterCarriersOf(int which);

// The parameter files of the current task, sorted by name; nullopt, after saying so naming the
// folder, when PARA did not list (no empty task stands for it).
std::optional<std::vector<std::string>> ParameterFiles();

// A table's file of another year under the receiving task's year: a name beginning with
// `prefix` (any case) whose extension begins with the last two digits of `fromYear` gets those
// of `toYear` there (FHBHBT.03A -> FHBHBT.04A); every other name stays.
std::string RenamedForYear(const std::string& name, const std::string& fromYear, const std::string& toYear,
                           std::string_view prefix = "FHB");

// Disk 1's header of a parameter set (and of an aggregation data set) taken: its period kind
// must be the task's ("任务类别不对,不能装入"), then the person confirms its task ("软盘上参数的
// 任务名为: ..."). False when refused or declined.
bool AcceptSetOfTask(const TaskRecord& header);

// Writes the floppy set on `drive` (1 A:), header line 3 with the transfer mark. 1 when the
// whole set was written.
int UnloadParameters(int drive, bool wipe, Progress& progress,
                     const ParameterCarriers& carriers = UnitParameterCarriers());

// Loads a floppy set into PARA: the set's period kind must be the task's ("任务类别不对,不能装
// 入"), the person confirms the set's task, table files of another year are renamed, and
// without `overwrite` existing files stay. `shown`, when given, is the table directory as the
// form listed it: one the load replaces must still be as listed (LoadRequest::Shown). 1 when the
// whole set came in.
int LoadParameters(int drive, bool overwrite, Progress& progress,
                   const ParameterCarriers& carriers = UnitParameterCarriers(), const ShownTarget* shown = nullptr);

// Packs PARA into "<folder id>.FPR" in `folder` (replacing a package of that name), record 1 the
// current task. 1 when written; 0 when PARA has nothing to pack or the copy failed (said).
int PackParameters(const std::string& folder, const ParameterCarriers& carriers = UnitParameterCarriers());

// The packages of a folder (the carriers' extension only) that pass the package check, with the
// task each carries. A folder that did not list and each package that did not pass are said.
struct ParameterPackage {
    std::string Name;  // "T.FPR"
    TaskRecord Task;   // record 1
};
std::vector<ParameterPackage> ListParameterPackages(const std::string& folder,
                                                    const ParameterCarriers& carriers = UnitParameterCarriers());

// Loads the package `name` of `folder` into PARA after the person confirmed `rowText` (" " and
// the task name): checked whole before anything is touched, every member written (overwriting),
// table files renamed to the task's year. Each file of PARA it replaces is held from before its
// commit's first step; `shown` as for LoadParameters. No period check on this route. 1 when
// loaded.
int LoadParameterPackage(const std::string& folder, const std::string& name, const std::string& rowText,
                         const ParameterCarriers& carriers = UnitParameterCarriers(), const ShownTarget* shown = nullptr);

// Deletes every file of PARA but the carriers' kept file, after the question, into the
// desktop's trash when `toTrash`. Each file is held from before the question to the commit; `shown`,
// when given, is the table directory as the form listed it: changed or removed since, nothing is
// removed (AskAndDelete). 0 when deleted (as the shell's delete reports success), 1 when the
// person said No or a file could not be removed (said), kParametersNotAsListed when the
// directory was not as listed (said).
inline constexpr int kParametersNotAsListed = 2;
int DeleteParameters(bool toTrash, const ParameterCarriers& carriers = UnitParameterCarriers(),
                     const ShownTarget* shown = nullptr);

}  // namespace qv
