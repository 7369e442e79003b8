/*
 * Holds the menu bar, its commands and the tool button order as static tables, and hands them out
 * as views or by lookup. A command row joins its place in a menu to a TQVH handler and, where it
 * depends on a form entry, to a check that the entry is filled. The handlers call their entries
 * without testing them, so these checks are what keeps an empty entry from being called.
 */
#include "aggregation/shell/MainCommands.h"

#include "aggregation/shell/FormEntries.h"
#include "aggregation/shell/TQVH.h"

namespace qv::sumbrant {
namespace {

// True when every entry the command needs is filled.
template <auto... Entries>
bool Has() {
    // The fold reads the shared table at each call, so entries filled after this table was built
    // still count. One empty entry makes the result false. Each instantiation is a plain function
    // without captures, which lets a row hold its address.
    return (static_cast<bool>(Forms().*Entries) && ...);
}

// The word processor's entry stays disabled whatever is filled.
bool Never() { return false; }

// The first number is the one that command rows give as their menu: a row starting 6, 3 is the
// third entry of 系统设置.
constexpr MainMenu kMenus[] = {
    {1, "数据编辑[&A]", 21000},  {2, "数据处理[&B]", 22000}, {3, "打印报表[C]", 23000},
    {4, "单表与字处理[&D]", 24000}, {5, "装入与卸出[&E]", 25000}, {6, "系统设置[&F]", 26000},
    {7, "帮助[H]", 0},
};

// A row's first number after the shortcut is its tool button, matched by number with the button
// list below; 0 means none, and 11 is used by neither. A check must name every entry its handler
// calls: 三维表编辑 calls the picker and then the editor, so it lists both. Rows with nullptr depend on
// no form entry. The row 6, 7 is also named as the exit command in the main window's design, so
// renumbering it means changing both.
const MainCommand kCommands[] = {
    {1, 1, "&1.汇总表管理", "", 1, "汇总表编辑、审核、运算", 21100, true, true, &TQVH::N11Click, &Has<&FormEntries::AggTableManager>},
    {1, 2, "&2.三维表编辑", "", 2, "三维表编辑", 21200, true, false, &TQVH::N12Click,
     &Has<&FormEntries::PickAggReportAndPeriod, &FormEntries::Show3DTableEditor>},

    {2, 1, "&1.数据汇总", "Ctrl+H", 4, "数据汇总", 22100, true, false, &TQVH::N21Click, &Has<&FormEntries::AggregationRun>},
    {2, 2, "&2.上报文件管理", "", 5, "上报文件管理", 22200, true, false, &TQVH::N22Click, &Has<&FormEntries::UploadFiles>},
    {2, 3, "&3.数据格式转换", "", 6, "数据格式转换", 22300, true, false, &TQVH::N23Click, &Has<&FormEntries::FormatConversion>},

    {3, 1, "&1.打印工作表", "Ctrl+G", 8, "打印工作表", 23100, true, false, &TQVH::N31Click, &Has<&FormEntries::WorksheetPrint>},
    {3, 2, "&2.打印明细表", "Ctrl+M", 9, "打印明细表", 23200, true, true, &TQVH::N32Click,
     &Has<&FormEntries::PickAggReportAndPeriod, &FormEntries::PrintDetailTable>},
    {3, 3, "&3.设定组合顺序", "", 10, "设定组合顺序", 23300, true, false, &TQVH::N33Click, &Has<&FormEntries::CombinationOrder>},

    {4, 1, "&1.单表管理", "Ctrl+D", 3, "单表管理", 24100, true, true, &TQVH::N41Click, &Has<&FormEntries::SingleTableManager>},
    {4, 2, "&2.字处理", "Ctrl+W", 0, "", 24200, true, false, &TQVH::N42Click, &Never},

    {5, 1, "&1.装入新任务", "", 0, "", 25100, false, true, &TQVH::N51Click, &Has<&FormEntries::InstallNewTask>},
    {5, 2, "&2.汇总参数装卸", "", 12, "汇总报表装卸", 25200, true, false, &TQVH::N52Click, &Has<&FormEntries::MoveAggParameters>},
    {5, 3, "&3.汇总数据装卸", "", 13, "汇总数据装卸", 25300, true, false, &TQVH::N53Click, &Has<&FormEntries::MoveAggData>},
    {5, 4, "&4.单表装卸", "", 14, "单表装卸", 25400, true, true, &TQVH::N54Click, &Has<&FormEntries::MoveSingleTables>},
    {5, 5, "&5.汇总数据传输", "", 7, "数据传输", 70000, true, false, &TQVH::N55Click, &Has<&FormEntries::SendData>},

    {6, 1, "&1.任务集管理", "", 0, "", 26100, false, false, &TQVH::N61Click, nullptr},
    {6, 2, "&2.任务管理", "F8", 15, "任务管理", 26200, false, true, &TQVH::N62Click, nullptr},
    {6, 3, "&3.汇总报表定义", "F3", 16, "汇总报表定义", 26300, true, false, &TQVH::N63Click,
     &Has<&FormEntries::PickOneAggReport, &FormEntries::DefineAggTable>},
    {6, 4, "&4.运行单位设置", "", 17, "运行单位设置", 26400, true, false, &TQVH::N64Click, &Has<&FormEntries::RunningUnits>},
    {6, 5, "&5.报入报出路径", "", 0, "", 26500, true, false, &TQVH::N65Click, nullptr},
    {6, 6, "&6.网络传输设置", "", 0, "", 80000, false, true, &TQVH::N66Click, &Has<&FormEntries::NetworkSettings>},
    {6, 7, "&7.退        出", "Esc", 0, "退出本系统", 15600, false, false, &TQVH::N67Click, nullptr},

    {7, 1, "&1.系统帮助目录", "F1", 0, "", 0, false, true, &TQVH::N71Click, nullptr},
    {7, 2, "&2.关于本系统", "", 0, "", 0, false, false, &TQVH::N72Click, nullptr},
};

// Left to right; the data-transfer button is the wider last one.
constexpr ToolButtonPlace kToolButtons[] = {
    {1, 25}, {2, 25}, {4, 25}, {5, 25}, {6, 25}, {8, 25}, {9, 25}, {10, 25},
    {3, 25}, {12, 25}, {13, 25}, {14, 25}, {15, 25}, {16, 25}, {17, 25}, {7, 30},
};

}  // namespace

// The views point into static arrays, so they stay valid for the whole run and nothing is copied.
std::span<const MainMenu> MainMenus() { return kMenus; }
std::span<const MainCommand> MainCommands() { return kCommands; }
std::span<const ToolButtonPlace> ToolButtons() { return kToolButtons; }

// Both numbers must match: 6 and 7 find 退出, while 7 and 3 run through the whole table and give
// nullptr. The pointer refers to the static row, so the caller must not free it.
const MainCommand* FindMainCommand(int menu, int entry) {
    for (const MainCommand& command : kCommands) {
        if (command.menu == menu && command.entry == entry) return &command;
    }
    return nullptr;
}

}  // namespace qv::sumbrant
