#pragma once
// Orvenda's menu bar as data: the menus in the order of the bar, and every command with its
// caption, shortcut, tool button, help context and handler, in the order of its menu. The
// window builds its menus and tool bar from this table (core/shell/MainWindow.h) and runs a
// command's handler when its entry or button is used; a command is named by its menu number and
// its place in that menu (menu 5 entry 6 is the handler N56Click).

#include <span>

#include "core/shell/MainWindow.h"

namespace qv::orvenda {

class TQVF;
using CommandHandler = void (TQVF::*)();
using MainCommand = MainCommandOf<TQVF>;

// The menus in the order of the menu bar.
std::span<const MainMenu> MainMenus();
// Every command, menu by menu in the order of the bar, each menu's entries in order.
std::span<const MainCommand> MainCommands();
// The command of a menu entry; nullptr when there is none.
const MainCommand* FindMainCommand(int menu, int entry);

// The number of tool buttons SpeedButton1 .. SpeedButtonN.
inline constexpr int kSpeedButtonCount = 17;

}  // namespace qv::orvenda
