#pragma once
// A run that commits files, with another program of the machine saving into what it read: run
// once to learn whether it commits at all, then once more with a second program (a child forked
// as each commit of the run starts, FileCommit's hook) saving into every file the run has opened
// so far below the swept folders and not yet saved into, as a program with the file open for
// writing saves: opened for writing, denying nothing, a marker written at its end. Afterwards
// each save that went through must be on disk (its marker still in the file), or the run must
// have said that the file is in use (FileWriteFaultText's "...正被其它程序使用..."), naming it; a
// file the run removed or moved may hold it where it went (the desktop's trash below the machine
// root). A save the run's own hold refused is the sound outcome: no save is lost there.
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

struct SecondProgramSweep {
    // Puts the files back as before the run (before each of the two runs, and after them).
    std::function<void()> reset;
    std::function<SweepOutcome()> run;
    // Host folders: the files below them that the run opens, there before it, are saved into.
    std::vector<std::filesystem::path> folders;
    // What the sweep still finds that is not yet mended (as ReadFaultSweep::stillFinds): its
    // failures are counted, and the test fails when there are none.
    std::string_view stillLoses;
};

struct SecondProgramSummary {
    int commits = 0;      // commits of the run
    int saved = 0;        // saves of the second program that went through
    int refused = 0;      // saves refused, the file held by the run
    int intoTargets = 0;  // saves (or saves refused) into files a commit of the run then named
    int lost = 0;         // saves gone afterwards, the run not saying the file is in use
};

SecondProgramSummary RunSecondProgramSweep(const SecondProgramSweep& sweep);

struct CatalogueCommand;
enum class CatalogueProgram;

// The rows of the catalogue that the program's command sweep runs: the main window's own buttons,
// its commands and its forms' buttons.
std::vector<const CatalogueCommand*> SecondProgramSweepRows(CatalogueProgram program);
// The row's name among them (CommandSweepName; the window button's name for one).
std::string SecondProgramSweepName(const CatalogueCommand& row);

// A row that still loses another program's save, not yet mended: its test name
// (SecondProgramSweepName) and why.
struct StillLosesASave {
    std::string_view row;
    std::string_view why;
};
// Fails the test for a line of `table` that names no row of the program's.
void ExpectEachLineNamesARow(CatalogueProgram program, std::span<const StillLosesASave> table);

// A row of the catalogue under the sweep, over `folders` put back as the command sweep puts them
// (SweepCommandFolders), the run as its command sweep runs it (CatalogueRowRun); a row `stillLose`
// names must still lose a save.
SecondProgramSummary RunCatalogueSecondProgramSweep(const CatalogueCommand& row,
                                                    const std::vector<std::filesystem::path>& folders,
                                                    const std::function<QWidget*()>& makeWindow,
                                                    const std::function<void()>& dropWindow,
                                                    std::span<const StillLosesASave> stillLose = {});

}  // namespace qv::test
