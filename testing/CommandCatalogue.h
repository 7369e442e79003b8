#pragma once
// Every command a person can start in the three programs, and the tests that run it under the
// read-fault sweep (ReadFaultSweep.h): each entry of the main windows' menus, Dialbrant's
// buttons, and the buttons of forms that read files. The main windows' tests hold it to their
// command tables, so a command added there and left out here fails them; a test of the testing
// library checks that each sweep named here is a test in the sources that runs a sweep.
//
// A main-window command is also run by its program's command sweep (programs/*/tests/
// CommandSweepTest.cpp): opened with each file call failing in turn, through the forms it shows.

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qv::test {

enum class CatalogueProgram { Orvenda, Sumbrant, Dialbrant };

struct CatalogueCommand {
    CatalogueProgram program;
    // The main window's menu and entry (MainCommands()); 0 and 0 for a form's or Dialbrant's
    // button.
    int menu = 0;
    int entry = 0;
    // Where a person finds it, UTF-8: the menu, the command, then a form's button
    // ("数据库管理/数据收集/打印").
    std::string_view path;
    // The tests that run it under the sweep, "Suite.Name" separated by blanks.
    std::string_view sweeps;
    // For a command that reads no file (and so has no sweep): why.
    std::string_view readsNoFile;
    // What its program's command sweep still finds in it, not yet mended: the sweep must then
    // fail (and the note goes once it passes).
    std::string_view stillFinds;
    // A form's button that no sweep of its own runs: the form's class and the button's object
    // name, pressed by its program's command sweep once the command of the path's first two
    // parts shows the form (RunFormButtonSweep). Several, separated by blanks, are pressed in
    // turn, each in the form of the same place (a button that opens the next form first); "#n"
    // for a button chooses the form's tab n instead, "?B" presses B and answers Yes to what it
    // asks, "E=text" types in the control E and "G>Key" presses a key in it (CommandSweepRun).
    std::string_view form;
    std::string_view button;
    // For a button that stores a choice the person makes in a file's header: why. Its program's
    // command sweep then holds the fields it stores (RewrittenField) to the clean run's file.
    std::string_view rewrites;
    // How the file and print dialogs its run meets are answered (CommandSweepRun), in turn,
    // separated by blanks: a DOS path ("C:\\QV3\\X.TXT") is the file chosen in the next open or
    // save dialog; "print" confirms every print, whose pages its program's command sweep then
    // holds to the clean run's. Empty: every one is cancelled.
    std::string_view dialogs;
};

std::span<const CatalogueCommand> CommandCatalogue();

// The command of a program's main-window menu and entry; nullptr when the catalogue has none.
const CatalogueCommand* FindCatalogueCommand(CatalogueProgram program, int menu, int entry);

// A command of a main window's table as the catalogue is held to it (caption GB2312 or UTF-8,
// as the table has it).
struct WindowCommand {
    int menu = 0;
    int entry = 0;
    std::string_view caption;
};
// Fails the test for a command of the table that the catalogue lacks or calls otherwise, and for
// a main-window command of the program in the catalogue that the table lacks.
void ExpectCatalogueHolds(CatalogueProgram program, const std::vector<WindowCommand>& table);

// The program's main-window commands that read files, which its command sweep runs.
std::vector<const CatalogueCommand*> SweptWindowCommands(CatalogueProgram program);
// "N<menu><entry>", a name for a command's sweep; "N<menu><entry>_<button>" for a form's button.
std::string CommandSweepName(const CatalogueCommand& command);

// The program's rows that name `test` ("Suite.Name") among their sweeps.
std::vector<const CatalogueCommand*> RowsSweptBy(CatalogueProgram program, std::string_view test);
// The program's form buttons that its command sweep presses (CatalogueCommand::button).
std::vector<const CatalogueCommand*> SweptFormButtons(CatalogueProgram program);
// The main-window command that opens the button's form: the one whose path is the first two
// parts of the button's; nullptr when there is none.
const CatalogueCommand* CommandOfButton(const CatalogueCommand& button);

}  // namespace qv::test
