#pragma once
// A command a person starts from a main window, as a read-fault sweep runs it (ReadFaultSweep.h)
// without a script of its own: every form it shows is read as a person sees it (FormText) and
// closed, a picker (a form class "TPICK...") first takes the choice it offers (its OK pressed)
// so that the command reaches the form it opens, and is left when it shows again; every question is closed as Esc closes it and
// every file, font or print dialog cancelled, so the run never confirms what it asks, unless the
// run is told how to answer its file and print dialogs (`dialogs`, as CatalogueCommand::dialogs).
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
#include <string>
#include <string_view>
#include <vector>

#include "testing/ReadFaultSweep.h"

class QWidget;

namespace qv::test {

// `form` and `button` (object names): once a form of that class shows, the button is pressed
// (when enabled) before the form is read and closed, the first time only. Several are taken in
// turn (CatalogueCommand::button); besides a button's name, a step may be "#2" (tab 2 chosen),
// "?OK" (OK pressed, and the questions asked from then until the next form shows answered Yes),
// "Edit=HB" (HB typed in the control Edit) or "SzTable>Shift+Home" (the keys pressed in it).
// `dialogs`: the DOS paths the open and save dialogs choose, in turn, and "print" to confirm
// every print: the pages go to a PDF file outside the swept folders, whose text is part of what
// the run showed (so a run that went on printed what the clean run printed), and a run that said
// something failed may have printed only pages the clean run printed. The clean run must ask for
// every file given and print.
// `alsoShown`: what else the run showed, asked once `start` returns (a window's caption).
std::function<SweepOutcome()> CommandSweepRun(std::function<void()> start, std::string_view form = {},
                                              std::string_view button = {}, std::string_view dialogs = {},
                                              std::function<std::string()> alsoShown = {});

// For the sweep with a second program: `hook` is called with the button's name just before a
// step presses it, `last` for the run's last step (a form's save, once the forms before it showed
// what it saves); an empty one calls nothing.
void SetBeforePressHook(std::function<void(const std::string& button, bool last)> hook);
// What a step does just before it presses `button`: for a run of a test's own that stands for a
// form's press.
void BeforePressing(const std::string& button, bool last = true);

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
// (CatalogueCommand::rewrites) stores it; declared rewritten for such a command only. `writes`:
// files of the folders' sub-folders that commands make or replace (an output, a work file of
// their own), held as the folders' own files are: as before a run that failed, else as the clean
// run leaves them.
struct StoredHeader {
    std::filesystem::path path;
    HeaderField field;
    bool fitted = false;  // what it stores there over damage is fitted, not the clean run's (RewrittenField)
};
void RunCommandSweep(const CatalogueCommand& command, const std::vector<std::filesystem::path>& folders,
                     const std::function<QWidget*()>& makeWindow, const std::function<void()>& dropWindow,
                     const std::vector<LegitimateHeader>& legitimate = {}, const std::vector<StoredHeader>& stored = {},
                     const std::vector<std::filesystem::path>& writes = {});
// A form's button of the catalogue (CatalogueCommand::button) the same way: the command that
// opens its form is triggered, and the button pressed once the form shows.
void RunFormButtonSweep(const CatalogueCommand& button, const std::vector<std::filesystem::path>& folders,
                        const std::function<QWidget*()>& makeWindow, const std::function<void()>& dropWindow,
                        const std::vector<LegitimateHeader>& legitimate = {}, const std::vector<StoredHeader>& stored = {},
                        const std::vector<std::filesystem::path>& writes = {});

// The object name of the main window's button of a catalogue row ("改变任务": Gbrw, "月份": Gbyf).
std::string WindowButtonName(const CatalogueCommand& row);
// Clicks the window's `button` when enabled; a menu it pops up (the months or quarters) then has
// item `period` chosen (0: none, the menu closed).
void PressWindowButton(QWidget& window, const std::string& button, int period);
// How a person works the row's button of the window: 改变任务 with the month menu it pops up
// closed unchosen, 月份 choosing April.
std::function<void(QWidget*)> WindowButtonPress(const CatalogueCommand& row);

// A button of the main window itself (改变任务, 月份) the same way: `press` works it in each
// fresh window; the row's form and button steps, if any, are then taken in the forms it shows.
void RunWindowButtonSweep(const CatalogueCommand& button, const std::function<void(QWidget*)>& press,
                          const std::vector<std::filesystem::path>& folders, const std::function<QWidget*()>& makeWindow,
                          const std::function<void()>& dropWindow, const std::vector<LegitimateHeader>& legitimate = {},
                          const std::vector<StoredHeader>& stored = {},
                          const std::vector<std::filesystem::path>& writes = {});

// The sweep of a catalogue row: its main-window command, its form's button, or with `press` a
// button of the window itself.
void RunCatalogueSweep(const CatalogueCommand& row, const std::function<void(QWidget*)>& press,
                       const std::vector<std::filesystem::path>& folders, const std::function<QWidget*()>& makeWindow,
                       const std::function<void()>& dropWindow, const std::vector<LegitimateHeader>& legitimate,
                       const std::vector<StoredHeader>& stored, const std::vector<std::filesystem::path>& writes);

// The run of a catalogue row as its sweep runs it (CommandSweepRun): in a fresh main window from
// `makeWindow`, its command triggered (or the form's command, its button then pressed; or with
// `press` the window's own button worked), its steps taken and its dialogs answered. Empty when
// no command opens the row's form (the test then fails).
std::function<SweepOutcome()> CatalogueRowRun(const CatalogueCommand& row, const std::function<void(QWidget*)>& press,
                                              const std::function<QWidget*()>& makeWindow,
                                              const std::function<void()>& dropWindow);

}  // namespace qv::test
