#pragma once
// Sumbrant's menu bar as data: the menus in the order of the bar and every command with its
// caption, shortcut, tool button, help context and handler, in the order of its menu. The main
// window builds its menus and tool bar from this table (core/shell/MainWindow.h).

#include <span>

#include "core/shell/MainWindow.h"

namespace qv::sumbrant {

class TQVH;
using MainCommand = MainCommandOf<TQVH>;

// The menus in the order of the menu bar.
std::span<const MainMenu> MainMenus();
// Every command, menu by menu in the order of the bar, each menu's entries in order.
std::span<const MainCommand> MainCommands();
// The tool buttons left to right.
std::span<const ToolButtonPlace> ToolButtons();
// The command of a menu entry; nullptr when there is none.
const MainCommand* FindMainCommand(int menu, int entry);

}  // namespace qv::sumbrant
