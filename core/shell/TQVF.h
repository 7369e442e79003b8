#pragma once
// Orvenda's main window: the menu bar and tool bar of the command table (MainCommands), a
// picture under them, the task and period buttons, and the month and quarter pop-up menus
// (core/shell/MainWindow, which both programs' windows share). It fixes the install root's drive
// when it is made, shows the current task in its caption, and when it closes ends a dial-up
// connection and a modem call that are still up.
//
// The commands run the handlers of the command table. A command that needs a current task does
// nothing without one; one whose form is not there yet (FormEntries) stays disabled, in the
// menus and on the tool bar. Controls are found by their objectName ("Gbyf", "YF", "N25").

#include "core/shell/MainCommands.h"
#include "core/shell/MainWindow.h"

namespace qv::orvenda {

class TQVF : public MainWindow {
public:
    // The help context of the window and of the help file's contents.
    static constexpr int kHelpContents = 10010;

    explicit TQVF(QWidget* parent = nullptr);
    ~TQVF() override;

    void GbrwClick() override;

    // The commands, named by menu and entry.
    void N11Click();  // 数据收集
    void N12Click();  // 数据库管理
    void N13Click();  // 建空数据库
    void N14Click();  // 增减项目指标
    void N21Click();  // 代码修改
    void N22Click();  // 代码审核
    void N23Click();  // 合并,分离
    void N24Click();  // 代码表打印
    void N25Click();  // 代码库提取
    void N26Click();  // 取基础代码库
    void N31Click();  // 产生检索结果
    void N32Click();  // 数据查询
    void N33Click();  // 工作表打印
    void N34Click();  // 测算表管理
    void N35Click();  // 简表管理
    void N36Click();  // 数据统计
    void N41Click();  // 装入新任务
    void N42Click();  // 基层参数装卸
    void N43Click();  // 数据库装卸
    void N44Click();  // 代码库装卸
    void N45Click();  // 测算分析装卸
    void N46Click();  // 简表装卸
    void N47Click();  // 统计结果装卸
    void N51Click();  // 任务集管理
    void N52Click();  // 任务管理
    void N53Click();  // 基层表定义
    void N54Click();  // 企业代码定义
    void N55Click();  // 报入报出路径
    void N56Click();  // 网络传输设置
    void N57Click();  // 退出
    void N61Click();  // 系统目录索引
    void N62Click();  // 关于本系统
    void N71Click();  // 数据库传输
    void N72Click();  // 代码库传输

protected:
    void FormCloseQuery(bool& canClose) override;
    void FormKeyPress(char& key) override;
};

// The main window start-up creates.
extern TQVF* QVF;

}  // namespace qv::orvenda
