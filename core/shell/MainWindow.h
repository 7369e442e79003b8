#pragma once
// What both programs' main windows share: the menu bar and tool bar built from a command table,
// F1 on a menu entry, the task button, the period button with the month and quarter pop-ups,
// and the task list the window shows (the program's list, kUnitTaskList or kAggTaskList). A
// command that needs a current task does nothing without one; one whose form is not there yet
// (its entry is empty) stays disabled in the menus and on the tool bar. Controls are found by
// their objectName ("Gbyf", "YF", "N25", "SpeedButton3", "Menu5").

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include <QtCore/QPoint>
#include <QtGui/QIcon>

#include "core/shell/PictureArea.h"
#include "platform/ui/TForm.h"

class QAction;
class QMenu;
class QMenuBar;
class QToolButton;
class QWidget;

namespace qv {

// A menu of the bar.
struct MainMenu {
    int number;                // the first digit of its handlers' names
    std::string_view caption;  // UTF-8
    int helpContext;           // 0: none
};

// A command of a main window of class Window, named by its menu number and its place in that
// menu (menu 5 entry 6 is the handler N56Click).
template <class Window>
struct MainCommandOf {
    int menu;                    // MainMenu::number
    int entry;                   // place in the menu, from 1
    std::string_view caption;    // UTF-8; "&" marks the accelerator
    std::string_view shortcut;   // QKeySequence text ("Ctrl+F2"); empty: none
    int button;                  // SpeedButtonN on the tool bar; 0: none
    std::string_view hint;       // the tool button's hint (UTF-8)
    int helpContext;             // 0: none
    bool needsTask;              // does nothing while no task is current
    bool separatorAfter;         // a separator follows the entry in its menu
    void (Window::*handler)();
    // False while the form the command opens is not there (its entry is empty): the command
    // is then disabled. nullptr: always there.
    bool (*available)();
};

// A command as the window builds it: its table row with the handler bound to the window.
struct MainCommandItem {
    int menu = 0;
    int entry = 0;
    std::string_view caption;
    std::string_view shortcut;
    int button = 0;
    std::string_view hint;
    int helpContext = 0;
    bool needsTask = false;
    bool separatorAfter = false;
    bool (*available)() = nullptr;
    std::function<void()> run;
};

template <class Window>
std::vector<MainCommandItem> BindCommands(Window& window, std::span<const MainCommandOf<Window>> commands) {
    std::vector<MainCommandItem> items;
    for (const MainCommandOf<Window>& c : commands) {
        auto handler = c.handler;
        items.push_back({c.menu, c.entry, c.caption, c.shortcut, c.button, c.hint, c.helpContext, c.needsTask,
                         c.separatorAfter, c.available, [&window, handler] { (window.*handler)(); }});
    }
    return items;
}

// A tool button, left to right.
struct ToolButtonPlace {
    int number;  // SpeedButtonN
    int width;
};

// What differs between the programs' windows.
struct MainWindowDesign {
    std::string_view captionUtf8;  // until the task is loaded
    int helpContents = 0;          // F1 where no entry or menu has a topic
    int taskList = 0;              // kUnitTaskList or kAggTaskList
    std::span<const MainMenu> menus;
    std::span<const ToolButtonPlace> toolButtons;
    QIcon (*glyph)(int button) = nullptr;
    const orvenda::PlannedPicture* picture = nullptr;
    int taskButtonWidth = 84;
    int periodButtonWidth = 36;
    int exitButtonWidth = 56;
    int exitMenu = 0;  // the command whose hint and handler the Exit button has
    int exitEntry = 0;
};

class MainWindow : public ui::TForm {
public:
    // Where the task picker and the task manager pop up the period menu.
    static constexpr QPoint kPeriodMenuAfterChoice{460, 160};
    static constexpr QPoint kMonthMenuAt{580, 65};
    static constexpr QPoint kQuarterMenuAt{600, 65};

    ~MainWindow() override;

    // The menu entry of a command (menu number and entry, as in the handler names).
    QAction* CommandAction(int menu, int entry) const;
    // The program's task list.
    int ProgramTaskList() const { return taskList_; }

    // Opens the help at a topic.
    void ShowHelp(int context);

    virtual void GbrwClick() = 0;
    // Pops up the month menu (monthly task) or the quarter menu. A menu left without a choice
    // leaves period 1 in memory when the period was below 1.
    void GbyfClick();
    // YF1Click .. YF12Click (and JD1 .. JD4): makes `period` current, stores it as the list's
    // current period and reloads the task.
    void YFClick(int period);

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
    MainWindow(QWidget* parent, const MainWindowDesign& design);

    // Builds the menus, the tool bar and the pop-ups; the window calls it from its constructor.
    void BuildCommands(std::vector<MainCommandItem> commands);
    void RunCommand(const MainCommandItem& command);
    // The command of a menu entry; nullptr when there is none.
    const MainCommandItem* FindCommand(int menu, int entry) const;

    // Fixes the install root's drive, listens for the caption and loads the task.
    void FormCreate() override;
    void FormShow() override;

    QWidget* Panel1;
    std::vector<QToolButton*> SpeedButtons;  // SpeedButtonN at N - 1; nullptr where there is none
    QToolButton* Gbrw = nullptr;
    QToolButton* Gbyf = nullptr;
    QToolButton* Exit = nullptr;
    PictureArea* Image1;
    QMenuBar* MainMenu1;
    QMenu* YF = nullptr;  // months: YF1 .. YF12
    QMenu* JD = nullptr;  // quarters: JD1 .. JD4

private:
    void BuildMenus();
    void BuildToolBar();
    QMenu* BuildPeriodMenu(const char* name, int items);

    MainWindowDesign design_;
    int taskList_;
    std::vector<MainCommandItem> commands_;
};

}  // namespace qv
