/*
 * Holds one constant description for each task family and picks between them by list number; the
 * initialisers are positional, so their order must follow the fields of TaskFamily.
 */
#include "core/tasks/TaskFamily.h"

#include "platform/files/TaskSubfolder.h"

namespace qv {
namespace {

constexpr TaskFamily kUnitFamily{
    kUnitTaskList, "CONFIG.QVF", "SET.QVF", files::kUnitTaskFolderExtension, "分户任务", "BT.FHB",
    true, true, true, true, {"任务建在根目录", "任务建在子目录"},
    "任务标识符错:只能用字母和数字,至多8位", "任务标识符不能为空"};

constexpr TaskFamily kAggFamily{
    kAggTaskList, "CONFIG.QVH", "SET.QVH", files::kAggTaskFolderExtension, "汇总任务", "BT.HZB",
    false, false, false, false, {"任务在根目录", "任务在子目录"},
    "任务标识符错", "任务标识符错"};

}  // namespace

const TaskFamily& TaskFamilyOf(int which) { return which == kAggTaskList ? kAggFamily : kUnitFamily; }

}  // namespace qv
