#pragma once
// The files one unload/load form moves, without windows: a task's databases of the current
// period with their retrieval settings (mode 0), its code libraries of the year (mode 1) or its
// statistics results (mode 60), to and from a floppy set on A: or a folder. In a folder each
// file carries the task's transfer mark in front of its name, so that several units can share
// one folder; loading takes the receiving task's own mark off. Loads land whole or not at all,
// and never replace a protected database. Each function shows its own messages.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/helpers/FileList.h"

namespace qv {

class Progress;

inline constexpr int kTransferDatabases = 0;
inline constexpr int kTransferCodeLibraries = 1;
inline constexpr int kTransferStatistics = 60;

struct TransferMode {
    int Mode = kTransferDatabases;
    std::string TaskFolder;   // DATA, CODE or JSTJ of the current task
    std::string Pattern;      // "*.04D", "*.04C", "*.TJB"
    std::string_view Prefix;  // the floppy set's prefix
    bool Companions = false;  // each database brings its ".JTJ"
    bool InOutPaths = false;  // the in/out folders are offered beside the floppies
};

TransferMode TransferModeOf(int mode);

// The mode's files in `folder` (the task folder when empty), sorted by name; nullopt, said naming
// the folder, when it did not list.
std::optional<std::vector<FileFindRecord>> ListTransferFiles(const TransferMode& mode, const std::string& folder = {});

// `names` in order, in mode 0 each followed by its ".JTJ" when `folder` holds one.
std::vector<std::string> WithCompanions(const TransferMode& mode, const std::vector<std::string>& names,
                                        const std::string& folder);

// What a load must know of database `name` in DATA before it replaces it: nothing there or not
// a database (Absent), a database without (Free) or with (Protected) its protection flag set,
// a file that cannot be read now, which may be protected (Unreadable), or one another program
// has open (InUse: its data entry, which saves into it; a load over it ends with nothing
// changed, naming it).
enum class DatabaseProtection { Absent, Free, Protected, Unreadable, InUse };
DatabaseProtection ProtectionOf(const std::string& name);
// True when a load must not replace `name` in DATA: protected, or not readable to tell.
bool IsProtectedDatabase(const std::string& name);

// Writes the marked files (with their companions) as the mode's floppy set. 1 when whole; 0
// when nothing is marked or the set is unfinished.
int UnloadFilesToFloppies(const TransferMode& mode, int drive, bool wipe, const std::vector<std::string>& marked,
                          Progress& progress);

// Loads the mode's floppy set into the task folder: the task must have base tables ("没有基层
// 报表参数"), the set's period kind must be the task's, the person confirms the set's task. 1
// when the whole set came in.
int LoadFilesFromFloppies(const TransferMode& mode, int drive, bool overwrite, Progress& progress);

// The folder route. Unload: each marked file and its companion copied to `folder` as mark +
// name (replacing). Load: each marked file of `folder` and its companion copied into the task
// folder, the task's own mark taken off; without `overwrite` a file whose destination exists
// is skipped with its companion, and when every marked file is skipped so, that is said
// ("(<names>)已存在,没有选择覆盖老文件,没有装入"). 1 when done, 0 when nothing was marked or
// loaded, or a copy failed.
int CopyFilesToFolder(const TransferMode& mode, const std::vector<std::string>& marked, const std::string& folder);
int CopyFilesFromFolder(const TransferMode& mode, const std::vector<std::string>& marked, const std::string& folder,
                        bool overwrite);

// The destination in the task folder of `name` from a shared folder: without the task's
// transfer mark when it begins with it (ignoring case).
std::string WithoutTransferMark(const std::string& name);

// Deletes the marked files of the task folder (in mode 0 with their ".JTJ") after the
// question, into the desktop's trash when `toTrash`. 1 when deleted, 0 when not.
int DeleteTransferFiles(const TransferMode& mode, const std::vector<std::string>& marked, bool toTrash);

}  // namespace qv
