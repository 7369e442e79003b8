/*
 * Holds the main window's menus and commands as two constant tables and hands them out as spans or
 * by lookup. Each command row ties a caption, shortcut, button and help context to a TQVF handler
 * and, where another subsystem's form is needed, to a test that its entry in Forms() is filled.
 * The tables store only function pointers, so the entries are looked at when a test is called, not
 * when the table is made.
 */
#include "core/shell/MainCommands.h"

#include "core/shell/FormEntries.h"
#include "core/shell/TQVF.h"

namespace qv::orvenda {
namespace {

// True when the subsystem has filled the entry.
template <auto Entry>
bool Has() {
    // The entry is read afresh at each call, so one filled after start of the program but before
    // the call counts as present.
    return static_cast<bool>(Forms().*Entry);
}

// The rows stand in the order of the bar, while the first number is the menu's identity: menu 7
// stands fifth, between 4 and 5. Commands refer to that number, so moving a row is harmless but
// renumbering it breaks the link.
constexpr MainMenu kMenus[] = {
    {1, "数据库管理[&A]", 11000}, {2, "代码库管理[&B]", 12000}, {3, "数据应用[&C]", 13000},
    {4, "装入与卸出[&D]", 14000}, {7, "数据传输(&E)", 70000},   {5, "系统设置[&F]", 15000},
    {6, "帮助[&H]", 0},
};

// Columns run: menu, entry, caption, shortcut, tool button, hint, help context, needs a task,
// separator after, handler, availability test. Button 0 means no tool button and a null test means
// the command depends on no entry. For example, menu 4 entry 2 has Shift+F2, button 12 and help
// 14200, needs a current task and is followed by a separator. Several commands may share one
// entry: 4.3, 4.4 and 4.7 all depend on MoveFiles.
const MainCommand kCommands[] = {
    {1, 1, "&1.数据收集", "Ctrl+F2", 1, "数据录入、审核、运算、打印", 11100, true, false, &TQVF::N11Click, &Has<&FormEntries::CollectData>},
    {1, 2, "&2.数据库管理", "Ctrl+F3", 2, "数据库合并与分离、代码替换、改主代码", 11200, true, true, &TQVF::N12Click, &Has<&FormEntries::ManageDatabases>},
    {1, 3, "&3.建空数据库", "", 3, "建立空数据库", 11300, true, false, &TQVF::N13Click, &Has<&FormEntries::MakeEmptyDatabase>},
    {1, 4, "4.增减项目指标", "", 0, "", 11400, true, false, &TQVF::N14Click, &Has<&FormEntries::ChangeIndicators>},

    {2, 1, "&1.代码修改", "Ctrl+A", 4, "代码库修改", 12100, true, false, &TQVF::N21Click, &Has<&FormEntries::EditCodeLibrary>},
    {2, 2, "&2.代码审核", "", 0, "", 12200, true, true, &TQVF::N22Click, &Has<&FormEntries::AuditCodeLibrary>},
    {2, 3, "&3.合并,分离", "Ctrl+B", 5, "代码库合并, 分离", 12300, true, false, &TQVF::N23Click, &Has<&FormEntries::MergeCodeLibraries>},
    {2, 4, "&4.代码表打印", "", 0, "", 12400, true, true, &TQVF::N24Click, &Has<&FormEntries::PrintCodeLibrary>},
    {2, 5, "&5.代码库提取", "", 6, "代码库提取", 12500, true, false, &TQVF::N25Click, nullptr},
    {2, 6, "&6.取基础代码库", "", 0, "", 12600, true, false, &TQVF::N26Click, &Has<&FormEntries::MapBaseCodeLibrary>},

    {3, 1, "&1.产生检索结果", "Alt+F12", 7, "产生检索结果", 13100, true, false, &TQVF::N31Click, &Has<&FormEntries::ProduceRetrieval>},
    {3, 2, "&2.数据查询", "", 0, "", 0, false, false, &TQVF::N32Click, &Has<&FormEntries::QueryDatabase>},
    {3, 3, "&3.工作表打印", "", 8, "打印工作表", 13200, true, false, &TQVF::N33Click, &Has<&FormEntries::PrintWorksheets>},
    {3, 4, "&4.测算表管理 ", "Ctrl+F11", 9, "测算表管理", 13300, true, false, &TQVF::N34Click, &Has<&FormEntries::EstimationTables>},
    {3, 5, "&5.简表管理", "Ctrl+F12", 10, "简表管理", 13400, true, false, &TQVF::N35Click, &Has<&FormEntries::SimpleTables>},
    {3, 6, "&6.数据统计", "", 11, "数据统计", 13500, true, false, &TQVF::N36Click, &Has<&FormEntries::StatisticsTables>},

    {4, 1, "&1.装入新任务", "", 0, "", 14100, false, false, &TQVF::N41Click, &Has<&FormEntries::InstallNewTask>},
    {4, 2, "&2.基层参数装卸", "Shift+F2", 12, "基层参数备份、装入与删除", 14200, true, true, &TQVF::N42Click, &Has<&FormEntries::MoveBaseParameters>},
    {4, 3, "&3.数据库装卸", "Shift+F3", 13, "数据库备份、装入与删除", 14300, true, false, &TQVF::N43Click, &Has<&FormEntries::MoveFiles>},
    {4, 4, "&4.代码库装卸", "", 0, "", 14400, true, true, &TQVF::N44Click, &Has<&FormEntries::MoveFiles>},
    {4, 5, "&5.测算分析装卸", "Shift+F4", 14, "测算报表备份、装入与删除", 14500, true, false, &TQVF::N45Click, &Has<&FormEntries::MoveAnalysisTables>},
    {4, 6, "&6.简表装卸", "", 0, "", 14600, true, false, &TQVF::N46Click, &Has<&FormEntries::MoveAnalysisTables>},
    {4, 7, "&7.统计结果装卸", "", 0, "", 14700, true, false, &TQVF::N47Click, &Has<&FormEntries::MoveFiles>},

    {7, 1, "数据库传输", "Ctrl+S", 0, "", 70100, true, false, &TQVF::N71Click, &Has<&FormEntries::SendFiles>},
    {7, 2, "代码库传输", "", 0, "", 70200, true, false, &TQVF::N72Click, &Has<&FormEntries::SendFiles>},

    {5, 1, "&1.任务集管理", "", 0, "", 15100, false, false, &TQVF::N51Click, nullptr},
    {5, 2, "&2.任务管理", "F8", 15, "任务管理", 15200, false, true, &TQVF::N52Click, nullptr},
    {5, 3, "&3.基层表定义", "F3", 16, "基 层 表定义", 15300, true, false, &TQVF::N53Click, &Has<&FormEntries::EditBaseTable>},
    {5, 4, "&4.企业代码定义", "F4", 17, "企业代码定义", 15400, true, false, &TQVF::N54Click, &Has<&FormEntries::DefineCodes>},
    {5, 5, "&5.报入报出路径", "", 0, "", 15500, false, true, &TQVF::N55Click, nullptr},
    {5, 6, "&6.网络传输设置", "", 0, "", 80000, false, false, &TQVF::N56Click, &Has<&FormEntries::NetworkSettings>},
    {5, 7, "&7.退        出", "Esc", 0, "退出", 15600, false, false, &TQVF::N57Click, nullptr},

    {6, 1, "&1.系统目录索引", "F1", 0, "", 0, false, true, &TQVF::N61Click, nullptr},
    {6, 2, "&2.关于本系统", "", 0, "", 0, false, false, &TQVF::N62Click, nullptr},
};

}  // namespace

// Both spans view static arrays, so they stay valid for the whole run and need no copying.
std::span<const MainMenu> MainMenus() { return kMenus; }
std::span<const MainCommand> MainCommands() { return kCommands; }

// Searches by the numbers in the row, not by position on the bar: (7, 1) gives the database
// sending command although its menu stands fifth. The pointer leads into the static table and must
// not be freed.
const MainCommand* FindMainCommand(int menu, int entry) {
    for (const MainCommand& command : kCommands) {
        if (command.menu == menu && command.entry == entry) return &command;
    }
    return nullptr;
}

}  // namespace qv::orvenda
