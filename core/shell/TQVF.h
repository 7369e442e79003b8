#pragma once
// Orvenda's main window: the menu bar and tool bar of the command table (MainCommands), a
// picture under them, the task and period buttons, and the month and quarter pop-up menus. It
// fixes the install root's drive when it is made, shows the current task in its caption, and
// when it closes ends a dial-up connection and a modem call that are still up.
//
// Commands whose forms are not built yet stay disabled, in the menus and on the tool bar.

#include <array>

#include <QtCore/QPoint>

#include "core/shell/MainCommands.h"
#include "platform/ui/TForm.h"

class QAction;
class QLabel;
class QMenu;
class QMenuBar;
class QToolButton;
class QWidget;

namespace qv::orvenda {

class TQVF : public ui::TForm {
public:
    // The help context of the window and of the help file's contents.
    static constexpr int kHelpContents = 10010;
    // Where the task picker and the task manager pop up the period menu.
    static constexpr QPoint kPeriodMenuAfterChoice{460, 160};

    explicit TQVF(QWidget* parent = nullptr);
    ~TQVF() override;

    QWidget* Panel1;
    std::array<QToolButton*, kSpeedButtonCount> SpeedButtons;  // SpeedButton1 .. SpeedButton17
    QToolButton* Gbrw;
    QToolButton* Gbyf;
    QToolButton* Exit;
    QLabel* Image1;
    QMenuBar* MainMenu1;
    QMenu* YF;  // months: YF1 .. YF12
    QMenu* JD;  // quarters: JD1 .. JD4

    // The menu entry of a command (menu number and entry, as in the handler names).
    QAction* CommandAction(int menu, int entry) const;

    void GbrwClick();
    void GbyfClick();
    // YF1Click .. YF12Click (and JD1 .. JD4): makes `period` current and stores it.
    void YFClick(int period);
    void N51Click();  // 任务集管理
    void N52Click();  // 任务管理
    void N57Click();  // 退出
    void N61Click();  // 系统目录索引
    void N62Click();  // 关于本系统

    // The period button for a task of period kind `kind`: "季度" or "月份" and enabled for
    // quarterly and monthly tasks, disabled for annual ones; unchanged for anything else.
    void ShowPeriodKind(char kind);
    // Pops up the quarter menu, or for a monthly task the month menu, at a screen position.
    void PopupPeriodMenu(char kind, QPoint at);
    // After the task picker or the task manager made a task of this kind current: sets the
    // period button, and for a monthly or quarterly task pops the period menu up at
    // kPeriodMenuAfterChoice once the form that chose it has closed.
    void AfterTaskChosen(char kind);

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormKeyPress(char& key) override;

private:
    using Handler = void (TQVF::*)();
    static Handler HandlerOf(const MainCommand& command);
    void RunCommand(const MainCommand& command);
    void BuildMenus();
    void BuildToolBar();
    QMenu* BuildPeriodMenu(const char* name, int items);
};

// The main window start-up creates.
extern TQVF* QVF;

}  // namespace qv::orvenda
