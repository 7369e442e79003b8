#pragma once
// A command a person starts from a main window, as a read-fault sweep runs it (ReadFaultSweep.h)
// without a script of its own: every form it shows is read as a person sees it (FormText) and
// closed, a picker (a form class "TPICK...") first takes the choice it offers (its OK pressed)
// so that the command reaches the form it opens, and is left when it shows again; every question is closed as Esc closes it and
// every file, font or print dialog cancelled, so the run never confirms what it asks.
//
// The first run is the clean one. A later run failed when it showed a message the clean run did
// not; its result is what its forms showed, which must then be the clean run's.
//
//   test::ReadFaultSweep sweep;
//   test::SweepCommandFolders(sweep, {machine.Host("C:\\T.QF3\\"), machine.Host("C:\\QV3\\")});
//   sweep.run = test::CommandSweepRun([&] { window->CommandAction(1, 3)->trigger(); });
//   test::RunReadFaultSweep(sweep);

#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "testing/ReadFaultSweep.h"

class QWidget;

namespace qv::test {

// `form` and `button` (object names): once a form of that class shows, the button is pressed
// (when enabled) before the form is read and closed, the first time only. Several in turn as the
// catalogue gives them (CatalogueCommand::button), "#n" a tab, "Edit=T" a text typed.
std::function<SweepOutcome()> CommandSweepRun(std::function<void()> start, std::string_view form = {},
                                              std::string_view button = {});

// As SweepFolders (ReadFaultSweep.h), every file put back with one fixed time, since the file
// lists a command shows give each file's date and time; and every file is one the run must leave
// as it was.
void SweepCommandFolders(ReadFaultSweep& sweep, const std::vector<std::filesystem::path>& folders);

struct CatalogueCommand;

// A main-window command of the catalogue under the sweep over `folders` (SweepCommandFolders):
// each run gets a fresh main window from `makeWindow` (the start included, which reads too) and
// triggers the command's menu entry, when enabled. A command whose catalogue note says what the
// sweep still finds must still find it (ExpectedSweepFailure.h). `legitimate`: header values of
// files in `folders` that are legitimate states (DeclareLegitimate).
struct LegitimateHeader {
    std::filesystem::path path;
    LegitimateValue value;
};
// `stored`: header fields of files in `folders` where a command that stores the person's choice
// (CatalogueCommand::rewrites) stores it; declared rewritten for such a command only.
struct StoredHeader {
    std::filesystem::path path;
    HeaderField field;
};
// `made`: host paths of files the command writes that are no input (its work files, the files it
// makes or writes in folders the sweep does not damage), held as written files: a run that failed
// leaves each as it was before it, one that went on as the clean run left it.
void RunCommandSweep(const CatalogueCommand& command, const std::vector<std::filesystem::path>& folders,
                     const std::function<QWidget*()>& makeWindow, const std::function<void()>& dropWindow,
                     const std::vector<LegitimateHeader>& legitimate = {}, const std::vector<StoredHeader>& stored = {},
                     const std::vector<std::filesystem::path>& made = {});
// A form's button of the catalogue (CatalogueCommand::button) the same way: the command that
// opens its form is triggered, and the button pressed once the form shows.
void RunFormButtonSweep(const CatalogueCommand& button, const std::vector<std::filesystem::path>& folders,
                        const std::function<QWidget*()>& makeWindow, const std::function<void()>& dropWindow,
                        const std::vector<LegitimateHeader>& legitimate = {}, const std::vector<StoredHeader>& stored = {},
                        const std::vector<std::filesystem::path>& made = {});

}  // namespace qv::test
