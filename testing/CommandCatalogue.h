#pragma once
// Every command a person can start in the three programs, and the tests that run it under the
// read-fault sweep (ReadFaultSweep.h): each entry of the main windows' menus, and every button of
// every registered form, swept or held otherwise (HeldButtons: it reads no file, runs a menu's
// command, is on a form the program never shows, or reaches a file with no sweep yet). The main
// windows' tests hold it to their command tables, and each program's form layout test holds it to
// the buttons of its registered forms (FormButtons.h), so a command or a button added there and
// left out here, or one named here that is gone, fails them; a test of the testing library checks
// that each sweep named here is a test in the sources that runs a sweep.
//
// A main-window command is also run by its program's command sweep (programs/*/tests/
// CommandSweepTest.cpp): opened with each file call failing in turn, through the forms it shows.

#include <compare>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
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
    // name (for a row that names sweeps: the buttons its sweeps press, paired the same way), pressed by its program's command sweep once the command of the path's first two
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
    // Why a failure said in an earlier step may rightly change what the print prints
    // (ReadFaultSweep::pagesMayDiffer).
    std::string_view pagesMayDiffer;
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

// A button of a registered form: the form's class (unqualified, as TForm::ClassName gives it) and
// the button's object name.
struct FormButton {
    std::string form;
    std::string button;
    std::string caption;  // UTF-8, for messages
    bool choice = false;  // a check box or radio button: a row may tick it, but it is no command
    auto operator<=>(const FormButton& other) const { return std::tie(form, button) <=> std::tie(other.form, other.button); }
    bool operator==(const FormButton& other) const { return form == other.form && button == other.button; }
};

// How the catalogue holds a form's buttons that no row presses or names.
enum class ButtonHolding {
    ReadsNoFile,   // they read and write no file: `why`
    MenuCommand,   // they run a main-window command, which the menus hold and the command sweep runs
    NotShown,      // the program registers the form (a library it links) but never shows it: `why`
    NotYetSwept,   // they reach a file and no sweep runs them yet: `why` names the handler
    AwaitingSweep  // they reach a file; their rows are on their way (temporary)
};
// Buttons of forms held one way (each button of `buttons` on each form of `form`); `programs` is a set of ProgramBit(program), since one form
// class may serve two programs. `notPressed`: why the check that presses each button said to read
// no file (FormButtons.h) leaves these out, when it does.
struct HeldButtons {
    unsigned programs;
    std::string_view form;     // class names, separated by blanks
    std::string_view buttons;  // object names, separated by blanks
    ButtonHolding how;
    std::string_view why;
    std::string_view notPressed = {};
};
constexpr unsigned ProgramBit(CatalogueProgram program) { return 1u << static_cast<unsigned>(program); }
// The declaration that holds a program's form button that no row presses or names; nullptr when
// there is none.
const HeldButtons* HeldOtherwise(CatalogueProgram program, const FormButton& button);

struct FormButtonsHeld {
    int swept = 0;  // pressed by a row, or by the sweeps a row names
    int readNoFile = 0;
    int menuCommand = 0;
    int notShown = 0;
    int notYetSwept = 0;
    int awaiting = 0;
    int All() const { return swept + readNoFile + menuCommand + notShown + notYetSwept + awaiting; }
};
// The faults of the catalogue against the program's form buttons (`buttons`, every registered
// form's), one line each: a button that no row presses or names and no declaration holds, one held
// by a declaration and anything else, and a row or declaration that names a form button none of
// `buttons` is. `held`: the buttons held, by how.
std::vector<std::string> FormButtonFaults(CatalogueProgram program, const std::vector<FormButton>& buttons,
                                          FormButtonsHeld& held);
// Fails the test for each of those faults; the buttons held, by how.
FormButtonsHeld ExpectFormButtonsHeld(CatalogueProgram program, const std::vector<FormButton>& buttons);

}  // namespace qv::test
