#pragma once
// The main window's menu bar as data: the menus in the order of the bar, and every command with
// its caption, shortcut, tool button, help context and handler, in the order of its menu. The
// window builds its menus and tool bar from this table and runs a command's handler when its
// entry or button is used; a command is named by its menu number and its place in that menu
// (menu 5 entry 6 is the handler N56Click).

#include <span>
#include <string_view>

namespace qv::orvenda {

class TQVF;
using CommandHandler = void (TQVF::*)();

struct MainMenu {
    int number;               // the first digit of its handlers' names
    std::string_view caption; // UTF-8
    int helpContext;          // 0: none
};

struct MainCommand {
    int menu;                 // MainMenu::number
    int entry;                // place in the menu, from 1
    std::string_view caption; // UTF-8; "&" marks the accelerator
    std::string_view shortcut;// QKeySequence text ("Ctrl+F2"); empty: none
    int button;               // SpeedButtonN on the tool bar; 0: none
    std::string_view hint;    // the tool button's hint (UTF-8)
    int helpContext;          // 0: none
    bool needsTask;           // does nothing while no task is current
    bool separatorAfter;      // a separator follows the entry in its menu
    CommandHandler handler;
    // False while the form the command opens is not there (its entry in FormEntries is
    // empty): the command is then disabled. nullptr: always there.
    bool (*available)();
};

// The menus in the order of the menu bar.
std::span<const MainMenu> MainMenus();
// Every command, menu by menu in the order of the bar, each menu's entries in order.
std::span<const MainCommand> MainCommands();
// The command of a menu entry; nullptr when there is none.
const MainCommand* FindMainCommand(int menu, int entry);

// The number of tool buttons SpeedButton1 .. SpeedButtonN.
inline constexpr int kSpeedButtonCount = 17;

}  // namespace qv::orvenda
