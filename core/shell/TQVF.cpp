/*
 * Gives the shared MainWindow what is particular to this program: Design supplies the texts,
 * menus, buttons and pictures, and the command table is bound to this window's handlers. Closing
 * goes through the hooks in Forms(), which end a dial-up or modem call still up.
 */
#include "core/shell/TQVF.h"

#include "core/context/TaskContext.h"
#include "core/shell/Pictures.h"
#include "core/shell/FormEntries.h"
#include "core/shell/TPICK_RW.h"
#include "core/tasks/TaskList.h"
#include "platform/ui/FormRegistry.h"

namespace qv::orvenda {

using namespace ui;

TQVF* QVF = nullptr;

namespace {

// The tool buttons left to right, all of one width.
constexpr ToolButtonPlace kToolButtons[] = {
    {1, 24}, {2, 24}, {3, 24}, {4, 24}, {5, 24}, {6, 24}, {7, 24}, {8, 24}, {9, 24},
    {10, 24}, {11, 24}, {12, 24}, {13, 24}, {14, 24}, {15, 24}, {16, 24}, {17, 24},
};

MainWindowDesign Design() {
    MainWindowDesign design;
    design.captionUtf8 = "岫枢分户管理系统";
    design.helpContents = TQVF::kHelpContents;
    design.taskList = kUnitTaskList;
    design.menus = MainMenus();
    design.toolButtons = kToolButtons;
    design.glyph = &SpeedButtonGlyph;
    design.picture = &kMainPicture;
    // Menu 5, entry 7 is 退出 (N57Click); these numbers must follow the command table if entries
    // move.
    design.exitMenu = 5;
    design.exitEntry = 7;
    return design;
}

}  // namespace

// The base window is built from the design first; the handlers are bound afterwards, in the body,
// where this object can be handed to them.
TQVF::TQVF(QWidget* parent) : MainWindow(parent, Design()) { BuildCommands(BindCommands(*this, MainCommands())); }

TQVF::~TQVF() {
    // Destroying another instance leaves the pointer to the start-up window alone.
    if (QVF == this) QVF = nullptr;
}

void TQVF::FormCloseQuery(bool& canClose) {
    // A hook may be unset, so it is tested before it is called. Neither call stops the window from
    // closing.
    if (Forms().DialUpConnected && Forms().DialUpConnected()) Forms().HangUpDialUp();
    if (Forms().ModemConnected && Forms().ModemConnected()) Forms().ResetModemLine(true);
    canClose = true;
}

void TQVF::FormKeyPress(char& key) {
    if (key != 27) return;
    // Esc opens the network settings instead of closing the window; if the table has no such
    // entry, nothing happens.
    if (const MainCommandItem* settings = FindCommand(5, 6)) RunCommand(*settings);  // 网络传输设置
}

void TQVF::GbrwClick() {
    // The picker may not have been created yet, and then the button does nothing.
    if (PICK_RW != nullptr) PICK_RW->ShowIfRead();
}

QV_REGISTER_FORM(TQVF)

}  // namespace qv::orvenda
