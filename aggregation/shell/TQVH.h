#pragma once
// Sumbrant's main window: the menu bar and tool bar of its command table (MainCommands), a
// picture under them, the task and period buttons and the month and quarter pop-ups
// (core/shell/MainWindow). It fixes the install root's drive when it is made and shows the
// current aggregation task in its caption. It asks nothing when it closes; Esc closes it (the
// shortcut of 退出) and F1 opens the help's contents.

#include "aggregation/shell/MainCommands.h"
#include "core/shell/MainWindow.h"

namespace qv::sumbrant {

class TQVH : public MainWindow {
public:
    // The help context of the window and of the help file's contents.
    static constexpr int kHelpContents = 20010;

    explicit TQVH(QWidget* parent = nullptr);
    ~TQVH() override;

    void GbrwClick() override;

    // The commands, named by menu and entry.
    void N11Click();  // 汇总表管理
    void N12Click();  // 三维表编辑
    void N21Click();  // 数据汇总
    void N22Click();  // 上报文件管理
    void N23Click();  // 数据格式转换
    void N31Click();  // 打印工作表
    void N32Click();  // 打印明细表
    void N33Click();  // 设定组合顺序
    void N41Click();  // 单表管理
    void N42Click();  // 字处理
    void N51Click();  // 装入新任务
    void N52Click();  // 汇总参数装卸
    void N53Click();  // 汇总数据装卸
    void N54Click();  // 单表装卸
    void N55Click();  // 汇总数据传输
    void N61Click();  // 任务集管理
    void N62Click();  // 任务管理
    void N63Click();  // 汇总报表定义
    void N64Click();  // 运行单位设置
    void N65Click();  // 报入报出路径
    void N66Click();  // 网络传输设置
    void N67Click();  // 退出
    void N71Click();  // 系统帮助目录
    void N72Click();  // 关于本系统
};

// The main window start-up creates.
extern TQVH* QVH;

}  // namespace qv::sumbrant
