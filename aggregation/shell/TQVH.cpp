/*
 * Describes the main window's look and commands to the shared base class, which builds it, and
 * opens the task picker on request.
 */
#include "aggregation/shell/TQVH.h"

#include "aggregation/shell/SumbrantPictures.h"
#include "aggregation/shell/TPICK_RW.h"
#include "core/tasks/TaskList.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TQVH* QVH = nullptr;

namespace {

MainWindowDesign Design() {
    MainWindowDesign design;
    design.captionUtf8 = "汇总报表管理系统";
    design.helpContents = TQVH::kHelpContents;
    design.taskList = kAggTaskList;
    design.menus = MainMenus();
    design.toolButtons = ToolButtons();
    design.glyph = &SpeedButtonGlyph;
    design.picture = &kMainPicture;
    design.taskButtonWidth = 80;
    design.periodButtonWidth = 34;
    design.exitButtonWidth = 57;
    // Menu 6, entry 7 must stay the 退出 row of the command table.
    design.exitMenu = 6;
    design.exitEntry = 7;
    return design;
}

}  // namespace

TQVH::TQVH(QWidget* parent) : MainWindow(parent, Design()) { BuildCommands(BindCommands(*this, MainCommands())); }

TQVH::~TQVH() {
    // Clears the global only if it names this window, so the picker's Owner() gives null
    // afterwards.
    if (QVH == this) QVH = nullptr;
}

void TQVH::GbrwClick() {
    if (PICK_RW != nullptr) PICK_RW->ShowIfRead();
}

QV_REGISTER_FORM(TQVH)

}  // namespace qv::sumbrant
