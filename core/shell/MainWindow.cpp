/*
 * Builds the main window from a design and a list of commands, and runs the commands behind its
 * menus, shortcuts and tool buttons. The constructor makes only the empty frame; BuildCommands
 * then fills the menu bar, tool bar and the two period menus, whose actions keep references into
 * commands_. FormCreate prepares the shared task context and loads the current task, and FormShow
 * sets the period button to match it. Choosing a period stores it first, then changes the context
 * and reloads the task.
 */
#include "core/shell/MainWindow.h"

#include <algorithm>

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include "core/context/TaskContext.h"
#include "core/taskfill/TaskListFill.h"
#include "core/tasks/CurrentTask.h"
#include "platform/files/DriveTable.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using namespace ui;

namespace {

// BuildMenus writes this property on menus and entries and MenuHelp reads it back, so both must
// use the same name.
constexpr const char* kHelpContextProperty = "HelpContext";
constexpr int kHintPauseMs = 50;

constexpr const char* kMonths[] = {" 一 月份", " 二 月份", " 三 月份", " 四 月份", " 五 月份", " 六 月份",
                                   " 七 月份", " 八 月份 ", " 九 月份", " 十 月份", "十一月份", "十二月份"};
constexpr const char* kQuarters[] = {"第一季度", "第二季度", "第三季度", "第四季度"};

// The application's style with the hint pause of the programs.
class HintPauseStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        // Only the tooltip delay is replaced; all other hints go on to the underlying style.
        if (hint == SH_ToolTip_WakeUpDelay) return kHintPauseMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// F1 on an open menu asks for the help of the highlighted entry, else of the menu, else the
// window's contents.
class MenuHelp : public QObject {
public:
    // The window is the QObject parent, so the filter is freed with it and window_ does not
    // outlive its target.
    MenuHelp(MainWindow* window, int contents) : QObject(window), window_(window), contents_(contents) {}

protected:
    // Returning false lets the menu handle every other event as usual; returning true keeps F1
    // from being processed further.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1) return false;
        const auto* menu = qobject_cast<QMenu*>(watched);
        // Zero stands for no help context at each stage. An entry with 0 in a menu with 13000
        // opens 13000; if the menu has 0 too, the contents are shown.
        int context = 0;
        if (menu != nullptr && menu->activeAction() != nullptr) {
            context = menu->activeAction()->property(kHelpContextProperty).toInt();
        }
        if (context == 0 && menu != nullptr) context = menu->property(kHelpContextProperty).toInt();
        if (context == 0) context = contents_;
        Guarded([this, context] { window_->ShowHelp(context); });
        return true;
    }

private:
    MainWindow* window_;
    int contents_;
};

QToolButton* MakeButton(QWidget* parent, const QString& name, const QRect& where) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setGeometry(where);
    button->setAutoRaise(true);
    // Clicking a tool button leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

bool Available(const MainCommandItem& command) { return command.available == nullptr || command.available(); }

}  // namespace

MainWindow::MainWindow(QWidget* parent, const MainWindowDesign& design)
    : TForm(parent), design_(design), taskList_(design.taskList) {
    SetCaption(Gb(design.captionUtf8));
    SetKeyPreview(true);
    SetHelpContext(design.helpContents);
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    // The window opens maximized; this is the size it has when restored.
    resize(800, 560);
    setWindowState(Qt::WindowMaximized);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName("MainMenu1");
    layout->setMenuBar(MainMenu1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedHeight(26);
    layout->addWidget(Panel1);

    Image1 = new PictureArea(design.picture, this);
    Image1->setObjectName("Image1");
    // With its size hint ignored, the picture neither forces the window larger nor limits
    // shrinking, and the stretch of 1 gives it all the space left below the panel.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(Image1, 1);
}

MainWindow::~MainWindow() = default;

// The list must be in place before the menus and buttons are built, since their handlers hold
// references to its elements. After that commands_ must not be changed: growing or replacing the
// vector would leave those references dangling.
void MainWindow::BuildCommands(std::vector<MainCommandItem> commands) {
    commands_ = std::move(commands);
    BuildMenus();
    BuildToolBar();
    YF = BuildPeriodMenu("YF", 12);
    JD = BuildPeriodMenu("JD", 4);
}

void MainWindow::BuildMenus() {
    auto* help = new MenuHelp(this, design_.helpContents);
    for (const MainMenu& menu : design_.menus) {
        QMenu* popup = MainMenu1->addMenu(ToQString(Gb(menu.caption)));
        popup->setObjectName(QStringLiteral("Menu%1").arg(menu.number));
        popup->setProperty(kHelpContextProperty, menu.helpContext);
        popup->installEventFilter(help);
        for (const MainCommandItem& command : commands_) {
            if (command.menu != menu.number) continue;
            QAction* action = popup->addAction(ToQString(Gb(command.caption)));
            // CommandAction finds the entry again by this name, for example N56 for menu 5 entry
            // 6.
            action->setObjectName(QStringLiteral("N%1%2").arg(command.menu).arg(command.entry));
            if (!command.shortcut.empty()) {
                action->setShortcut(QKeySequence(QString::fromLatin1(command.shortcut.data(),
                                                                     static_cast<qsizetype>(command.shortcut.size()))));
            }
            action->setProperty(kHelpContextProperty, command.helpContext);
            // Availability is read once, here, so the subsystems have to fill their entries before
            // BuildCommands for the command to show as enabled.
            action->setEnabled(Available(command));
            // The captured reference is to the element in commands_, not to a local copy, so it
            // stays good after the loop ends.
            connect(action, &QAction::triggered, this, [this, &command] { Guarded([&] { RunCommand(command); }); });
            if (command.separatorAfter) popup->addSeparator();
        }
    }
}

void MainWindow::BuildToolBar() {
    int x = 4;
    int lastMenu = 0;
    int most = 0;
    // The vector is sized by the highest button number rather than by the count, so button n is
    // always at index n - 1 and numbers without a button stay null.
    for (const ToolButtonPlace& place : design_.toolButtons) most = std::max(most, place.number);
    SpeedButtons.assign(static_cast<std::size_t>(most), nullptr);
    for (const ToolButtonPlace& place : design_.toolButtons) {
        const auto found = std::find_if(commands_.begin(), commands_.end(),
                                        [&](const MainCommandItem& c) { return c.button == place.number; });
        // A place with no matching command takes up no width, and its slot in SpeedButtons remains
        // null.
        if (found == commands_.end()) continue;
        const MainCommandItem& command = *found;
        // Buttons of different menus are set 8 pixels apart. With a first button 24 wide at x = 4,
        // the next stands at 28, or at 36 if it belongs to another menu.
        if (lastMenu != 0 && command.menu != lastMenu) x += 8;
        lastMenu = command.menu;
        QToolButton* button =
            MakeButton(Panel1, QStringLiteral("SpeedButton%1").arg(place.number), QRect(x, 2, place.width, 22));
        if (design_.glyph != nullptr) button->setIcon(design_.glyph(place.number));
        button->setToolTip(ToQString(Gb(command.hint)));
        button->setEnabled(Available(command));
        connect(button, &QToolButton::clicked, this, [this, &command] { Guarded([&] { RunCommand(command); }); });
        SpeedButtons[static_cast<std::size_t>(place.number - 1)] = button;
        x += place.width;
    }
    const QFont captionFont = MakeFont("宋体", -14).ToQFont();
    // Takes x by reference, so each captioned button moves the position on for the next one.
    auto captioned = [&](const char* name, const char* caption, int width) {
        x += 8;
        QToolButton* button = MakeButton(Panel1, name, QRect(x, 2, width, 22));
        button->setText(ToQString(Gb(caption)));
        button->setFont(captionFont);
        x += width;
        return button;
    };
    Gbrw = captioned("Gbrw", "改变任务", design_.taskButtonWidth);
    connect(Gbrw, &QToolButton::clicked, this, [this] { Guarded([this] { GbrwClick(); }); });
    Gbyf = captioned("Gbyf", "月份", design_.periodButtonWidth);
    // Stays disabled until ShowPeriodKind meets a monthly or quarterly task.
    Gbyf->setEnabled(false);
    connect(Gbyf, &QToolButton::clicked, this, [this] { Guarded([this] { GbyfClick(); }); });
    Exit = captioned("Exit", "退出", design_.exitButtonWidth);
    // If the design names a command that is not in the list, the button is left without hint or
    // action.
    if (const MainCommandItem* exit = FindCommand(design_.exitMenu, design_.exitEntry)) {
        Exit->setToolTip(ToQString(Gb(exit->hint)));
        connect(Exit, &QToolButton::clicked, this, [this, exit] { Guarded([this, exit] { RunCommand(*exit); }); });
    }
}

// A count of 12 selects the month captions and anything else the quarters, of which there are
// four, so other counts must not exceed 4.
QMenu* MainWindow::BuildPeriodMenu(const char* name, int items) {
    auto* menu = new QMenu(this);
    menu->setObjectName(name);
    for (int n = 1; n <= items; ++n) {
        QAction* action = menu->addAction(ToQString(Gb(items == 12 ? kMonths[n - 1] : kQuarters[n - 1])));
        action->setObjectName(QStringLiteral("%1%2").arg(name).arg(n));
        connect(action, &QAction::triggered, this, [this, n] { Guarded([this, n] { YFClick(n); }); });
    }
    // A menu left without a choice still leaves a period to work in. A chosen item's handler
    // runs after this.
    connect(menu, &QMenu::aboutToHide, this, [] {
        // This default changes the context only; nothing is stored until YFClick runs for a chosen
        // item.
        if (Context().CurrentPeriod < 1) Context().CurrentPeriod = 1;
    });
    return menu;
}

// The pointer leads into commands_ and is good only while that vector is unchanged; the Exit
// button keeps one.
const MainCommandItem* MainWindow::FindCommand(int menu, int entry) const {
    for (const MainCommandItem& command : commands_) {
        if (command.menu == menu && command.entry == entry) return &command;
    }
    return nullptr;
}

void MainWindow::RunCommand(const MainCommandItem& command) {
    // Availability is tested again because the enabled state of menus and buttons was fixed when
    // they were built.
    if (!command.run || !Available(command)) return;
    // A command that needs a task does nothing, without a message, while the task number is 0.
    if (command.needsTask && Context().CurrentTaskNumber == 0) return;
    command.run();
}

// Searches all levels below the menu bar and gives null when nothing matches. The two numbers are
// joined without a mark between them, so menu 1 entry 11 and menu 11 entry 1 would both be N111;
// they must stay single digits to be distinct.
QAction* MainWindow::CommandAction(int menu, int entry) const {
    return MainMenu1->findChild<QAction*>(QStringLiteral("N%1%2").arg(menu).arg(entry));
}

void MainWindow::FormCreate() {
    TaskContext& context = Context();
    const char drive = files::DriveTable::Instance().ProgramDrive();
    // Only the drive letter is replaced and the rest of each path kept, so both strings must
    // already hold a path.
    context.InstallRoot[0] = drive;
    context.TempFolder[0] = drive;
    // The check keeps a second window from installing the style again. The application takes
    // ownership of the new style.
    if (dynamic_cast<HintPauseStyle*>(QApplication::style()) == nullptr) QApplication::setStyle(new HintPauseStyle);
    // The callback lives in the shared context and may outlast the window; QPointer becomes null
    // when the window is destroyed, and the call then does nothing. It is set before the task is
    // loaded so that a caption reported during loading can reach the window.
    context.CaptionChanged = [window = QPointer<MainWindow>(this)](const std::string& caption) {
        if (window) window->SetCaption(caption);
    };
    LoadCurrentTask(taskList_);
}

void MainWindow::FormShow() {
    // With no current task the period button keeps the disabled state it was built with.
    if (Context().CurrentTaskNumber != 0) ShowPeriodKind(Context().CurrentTask.PeriodKind);
}

void MainWindow::GbyfClick() {
    const char kind = Context().CurrentTask.PeriodKind;
    PopupPeriodMenu(kind, kind == kPeriodMonthly ? kMonthMenuAt : kQuarterMenuAt);
}

void MainWindow::YFClick(int period) {
    // The period is worked in only once CONFIG.QVF holds it (a failure is said there, naming it).
    if (!StoreCurrentPeriod(period, taskList_)) return;
    Context().CurrentPeriod = period;
    // Reloading comes last, once both the stored period and the context hold the new value.
    LoadCurrentTask(taskList_);
}

void MainWindow::ShowHelp(int context) {
    // Help requests are dropped while there is no application object.
    if (Application != nullptr) Application->HelpContext(context);
}

// An annual task has no period to choose, so the button is disabled but keeps its last caption. An
// unknown kind leaves the button as it was.
void MainWindow::ShowPeriodKind(char kind) {
    switch (kind) {
        case kPeriodQuarterly:
            Gbyf->setEnabled(true);
            Gbyf->setText(ToQString(Gb("季度")));
            break;
        case kPeriodMonthly:
            Gbyf->setEnabled(true);
            Gbyf->setText(ToQString(Gb("月份")));
            break;
        case kPeriodAnnual: Gbyf->setEnabled(false); break;
        default: break;
    }
}

// Any kind other than monthly gets the quarter menu. The call returns at once, without waiting for
// a choice.
void MainWindow::PopupPeriodMenu(char kind, QPoint at) { (kind == kPeriodMonthly ? YF : JD)->popup(at); }

void MainWindow::AfterTaskChosen(char kind) {
    ShowPeriodKind(kind);
    if (kind == kPeriodMonthly || kind == kPeriodQuarterly) {
        // The zero timer opens the menu only after control is back in the event loop, when the
        // caller has finished. Passing this as context drops the call if the window is destroyed
        // first.
        QTimer::singleShot(0, this, [this, kind] { PopupPeriodMenu(kind, kPeriodMenuAfterChoice); });
    }
}

}  // namespace qv
