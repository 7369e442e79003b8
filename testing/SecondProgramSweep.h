#pragma once
// A run that commits files, with another program of the machine saving beside it: run once with
// a second program (one child as each commit of the run starts, FileCommit's hook; as the run
// presses a button of its steps, CommandSweep's hook; and at the first step of a progress of the
// run, the progress window's hook) saving in each way a program saves, one way after another:
//   - in place: into every file there before the run that it has opened so far below the swept
//     folders, opened for writing and denying nothing, its marker written over the last bytes the
//     run read of it (the figure a second editor types into the shown unit; at its end where the
//     run read none; where the run's read asked past the end, just before this program's earlier
//     markers there, which it keeps): once as the run presses its last button (a form's save) or
//     a commit starts, and again into each file a later commit names; before an earlier press (one
//     that opens the next form) and at the first progress step the marker goes at the file's end,
//     so that what the run reads next still reads;
//   - whole: the same files written anew beside themselves with the marker added and put in place
//     by a commit of its own (FileCommit), as a program that saves a copy renamed over the file;
//   - new: a new file made in each folder a commit of the run changes (the folder itself where the
//     commit removes it), only at commits;
//   - a target made: each target of a commit that was not there when the run began, made by a
//     commit of its own, as a program saving a new file makes it: as that commit starts, and (once
//     the run showed such targets, a progress step before their commit) in a run again, at the
//     first step of the progress that came last before that commit, where the run has looked for
//     them and found none.
// Afterwards each save that went through must be on disk (its marker in the file, or where the
// run moved the file: below the machine root), or the run must have said that the file is in use
// (FileWriteFaultText's "...正被其它程序使用...") or was changed by another program, naming it.
// A save refused because the run holds the file, or claims it, is the sound outcome: no save is
// lost there.
// A form that shows a file and writes it back refuses its save once the press's save changed the
// file (sound too), so its commit never meets the second program: where the run said a file
// changed since it was shown ("...显示后已被其它程序改变...") after the second program saved at a
// press, the row is run again with the second program saving at the commits only, none at the
// presses, so that the form's commit goes and what is saved as it starts must be kept or said. A
// save lost fails the test, naming the row, the way and the file, unless the row's table of saves
// it still loses names it (and a line whose save is kept fails: the mend landed, the line goes).
//
//   test::SecondProgramSweep sweep;
//   sweep.reset = [&] { image.Restore(); };
//   sweep.run = test::CatalogueRowRun(row, {}, makeWindow, dropWindow);
//   sweep.folders = {machine.Host("C:\\T.QF3\\")};
//   test::RunSecondProgramSweep(sweep);

#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "testing/ReadFaultSweep.h"

class QWidget;

namespace qv::test {

// How the second program saves.
enum class SaveWay { InPlace, Whole, NewFile, Target };
std::string_view SaveWayName(SaveWay way);

// A save a row still loses, not yet mended: the row (SecondProgramSweepName), the way, the file
// (its path below the machine root, '/' between parts: "C/T.QF3/DATA/QY.043"; for a new file the
// folder it was made in, ending in '/') and why. It stands for a save lost in any pass.
struct StillLosesASave {
    std::string_view row;
    SaveWay way;
    std::string_view file;
    std::string_view why;
};

struct SecondProgramSweep {
    // Puts the files back as before the run (before it, and after it).
    std::function<void()> reset;
    // The files are as `reset` puts them already: the first reset is left out.
    bool startsReset = false;
    std::function<SweepOutcome()> run;
    // Host folders: the files below them that the run opens, there before it, are saved into,
    // and new files are made in the folders below them that a commit changes.
    std::vector<std::filesystem::path> folders;
    // The row's name, for the messages and to pick its lines of `stillLoses`.
    std::string name;
    // The saves rows still lose (only the lines of `name` count).
    std::span<const StillLosesASave> stillLoses;
    // The run is one that commits: one that neither commits, nor writes into a file that was
    // there, nor says that another program holds or changed a file tests nothing, and fails (run
    // again with saves at its commits only, one that neither commits nor writes fails whatever it says).
    bool commits = false;
};

// Over every pass where the run went more than once.
struct SecondProgramSummary {
    int commits = 0;      // commits of the run
    int presses = 0;      // buttons the run pressed
    int passesAtCommits = 0;  // runs again with saves at the commits only (0 or 1)
    int passesMakingTargets = 0;  // runs again with its new targets made at a progress's first step (0 or 1)
    int saved = 0;        // saves of the second program that went through
    int refused = 0;      // saves refused, the file held by the run
    int intoTargets = 0;  // saves (or saves refused) into files a commit of the run then named
    int lost = 0;         // saves gone afterwards, the run not saying the file is in use
    int stillLost = 0;    // of them, those the row's table says it still loses
};

SecondProgramSummary RunSecondProgramSweep(const SecondProgramSweep& sweep);

struct CatalogueCommand;
enum class CatalogueProgram;

// The rows of the catalogue that the program's command sweep can run: the main window's own
// buttons, its commands, and every button of its forms that a command of the window opens
// (also those whose own sweeps run them in fixtures of their own).
std::vector<const CatalogueCommand*> SecondProgramSweepRows(CatalogueProgram program);
// The row's name among them (CommandSweepName; the window button's name for one).
std::string SecondProgramSweepName(const CatalogueCommand& row);

// Fails the test for a line of `table` that names no row of the program's.
void ExpectEachLineNamesARow(CatalogueProgram program, std::span<const StillLosesASave> table);

// For a load (a row ending "/开始装入"): its unload (the row ending "/开始卸出" of the same command)
// run once as the sweep runs it, so that the load finds a package of the fixture's own files to
// load over them; nothing for another row (装入新任务 installs a package of another task, which
// its fixture makes).
void UnloadBeforeALoad(const CatalogueCommand& row, const std::function<QWidget*()>& makeWindow,
                       const std::function<void()>& dropWindow);
// Whether the row is a load: one ending "/开始装入", or 装入新任务's 确定.
bool IsLoad(const CatalogueCommand& row);
// Whether the row's run is one that commits in its command sweep's fixture: a load, or a button
// reached from its command by steps of the sweep's own.
bool RowCommits(const CatalogueCommand& row);

// A row of the catalogue under the sweep, over `folders` put back as the command sweep puts them
// (SweepCommandFolders), the run as its command sweep runs it (CatalogueRowRun).
SecondProgramSummary RunCatalogueSecondProgramSweep(const CatalogueCommand& row,
                                                    const std::vector<std::filesystem::path>& folders,
                                                    const std::function<QWidget*()>& makeWindow,
                                                    const std::function<void()>& dropWindow,
                                                    std::span<const StillLosesASave> stillLoses = {});

}  // namespace qv::test
