#pragma once
// Moving a task's folder when its location, identifier or drive changes: a rename on the same
// drive, a copy followed by the removal of the old folder across drives. Every step can be undone
// until the move is finished, so that the task list is changed only once the folder stands at
// its new place, and a failure leaves the disks as they were: a failed copy removes only what
// the move itself created, never a folder that was there before.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "core/tasks/TaskList.h"
#include "platform/files/TrashNote.h"

namespace qv {

// The folder of a task of list `which` without its trailing backslash ("D:\ABC.QF3",
// "D:\ABC.QH3"); empty for a record that gives no path.
std::string TaskFolderOf(const TaskRecord& task, int which = kUnitTaskList);

// Copies the folder `from` with everything in it to `to`, which must not exist yet. On failure
// nothing of `to` is left. Files keep their modification times. Only files and folders are
// copied: anything else in the tree fails the copy, so that nothing is silently left behind.
// `link`: each file's copy is a second name of it where the file system has them. `unlisted`,
// where given, is set to what did not list or look up (a read that failed): `to`, `from`, or a
// folder or entry of `from`.
bool CopyFolderTree(const std::filesystem::path& from, const std::filesystem::path& to, bool link = false,
                    std::filesystem::path* unlisted = nullptr);

class TaskFolderMove {
public:
    TaskFolderMove() = default;
    ~TaskFolderMove();  // undoes a move that was neither finished nor undone
    TaskFolderMove(const TaskFolderMove&) = delete;
    TaskFolderMove& operator=(const TaskFolderMove&) = delete;

    // Puts the folder of `before` where `after` has it (nothing to do when the paths are the
    // same); refused, naming the file, while another program has a file of it open. For the install root's task folder the install root and its "分户任务" are made on
    // the new drive when missing. False, with a message and nothing changed, when the old folder
    // is missing, the new one exists already, or the rename or copy failed.
    bool Start(const TaskRecord& before, const TaskRecord& after, int which = kUnitTaskList);
    // Puts everything back as it was before Start.
    void Undo();
    // Ends the move: across drives the old folder is removed now (a failure is reported; the
    // task stays at its new place, which is whole).
    void Finish();

private:
    void RemoveCreatedFolders();
    void LetGo();

    std::filesystem::path from_, to_;
    std::string fromText_, toText_;                // Windows paths, for messages
    std::vector<std::filesystem::path> created_;   // folders made above the new task folder
    bool copied_ = false;                          // across drives: `to_` is a copy
    bool pending_ = false;
    // Every file of the old folder, held from Start until the move ends: no other program saves
    // into one while the folder moves (across drives, a save into the old copy would be lost).
    std::vector<int> holds_;
    // Across drives, the old folder claimed from Start until the move ends: no other program
    // makes a file in it meanwhile (it would be removed with the old folder, never copied).
    std::optional<files::TrashNote> claim_;
};

}  // namespace qv
