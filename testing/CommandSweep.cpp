#include "testing/CommandSweep.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QKeySequence>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabBar>

#include "controls/small/TCEOTabControl.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "platform/files/DriveTable.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "testing/CommandCatalogue.h"
#include "testing/FormText.h"
#include "testing/PdfText.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

namespace {

// The messages a run said, one a line, for a failure's text.
std::string SaidLines(const std::vector<std::string>& messages) {
    std::string lines;
    for (const std::string& message : messages) lines += "\n    " + text::ToUtf8(message);
    return lines.empty() ? " nothing" : lines;
}

bool IsPicker(const std::string& className) { return className.rfind("TPICK", 0) == 0; }

// "SzTable>Shift+Home": the keys pressed in the control SzTable, as a person moves in a list.
// Nullopt for a step of another kind; else whether the control took them (shown and enabled).
std::optional<bool> KeyStep(ui::TForm& form, const std::string& step) {
    const std::size_t at = step.find('>');
    if (at == std::string::npos || at == 0) return std::nullopt;
    const std::string name = step.substr(0, at);
    auto* control = form.findChild<QWidget*>(QString::fromStdString(name));
    if (control == nullptr) {
        ADD_FAILURE() << form.ClassName() << " has no control " << name;
        return false;
    }
    if (!control->isEnabled() || !control->isVisible()) return false;
    const QKeyCombination keys = QKeySequence::fromString(QString::fromStdString(step.substr(at + 1)))[0];
    control->setFocus();
    SendKey(*control, keys.key(), keys.keyboardModifiers());
    return true;
}

// How a run answers its file and print dialogs (CatalogueCommand::dialogs).
struct DialogAnswers {
    std::vector<std::string> files;  // GB2312 DOS paths, in turn
    bool print = false;
};

DialogAnswers ParseDialogAnswers(std::string_view dialogs) {
    DialogAnswers answers;
    std::istringstream words{std::string(dialogs)};
    std::string word;
    while (words >> word) {
        if (word == "print") {
            answers.print = true;
        } else {
            answers.files.push_back(Gb(word));
        }
    }
    return answers;
}

// Where a run that confirms its prints has them printed; outside every folder the sweep restores.
std::filesystem::path SweepPrintFile() {
    return files::DriveTable::Instance().MachineRoot() / "command-sweep-print.pdf";
}

std::size_t FileDialogsShown(const ScriptedDialogs& run) {
    return static_cast<std::size_t>(std::count_if(run.Dialogs().begin(), run.Dialogs().end(), [](const ShownDialog& d) {
        return d.kind == DialogKind::Open || d.kind == DialogKind::Save;
    }));
}

}  // namespace

namespace {
std::function<void(const std::string&, bool)>& BeforePress() {
    static std::function<void(const std::string&, bool)> hook;
    return hook;
}
}  // namespace

void SetBeforePressHook(std::function<void(const std::string& button, bool last)> hook) { BeforePress() = std::move(hook); }

void BeforePressing(const std::string& button, bool last) {
    // A copy: a hook may clear or replace itself, which would destroy the one it runs in.
    if (const auto hook = BeforePress()) hook(button, last);
}

std::function<SweepOutcome()> CommandSweepRun(std::function<void()> start, std::string_view pressForm,
                                              std::string_view pressButton, std::string_view dialogs,
                                              std::function<std::string()> alsoShown) {
    auto clean = std::make_shared<std::optional<std::vector<std::string>>>();
    const DialogAnswers answers = ParseDialogAnswers(dialogs);
    // The presses in turn: "TDBGL TDB_BJ" and "Start PRN" press Start once TDBGL shows, then PRN
    // in the TDB_BJ that opens; "Edit=NAME" types NAME into the form's edit of that name.
    std::vector<std::pair<std::string, std::string>> steps;
    {
        std::istringstream forms{std::string(pressForm)};
        std::istringstream buttons{std::string(pressButton)};
        std::string form, button;
        while (forms >> form && buttons >> button) steps.emplace_back(form, button);
    }
    return [start = std::move(start), alsoShown = std::move(alsoShown), clean, steps, answers] {
        std::string shown;
        std::vector<std::string> messages;
        std::size_t filesAsked = 0;
        const std::filesystem::path pdf = SweepPrintFile();
        if (answers.print) {
            std::error_code gone;
            std::filesystem::remove(pdf, gone);
            print::PrintIntoFile(print::SharedPrinter(), pdf);
        }
        // A form's printer of its own (the error list's) prints into the file too once its print
        // dialog is confirmed; given back after the run where the form that showed it lives on.
        std::vector<std::pair<QPrinter*, QPointer<QWidget>>> ownPrinters;
        {
            ScriptedDialogs run;
            run.CloseEveryUnansweredBox();
            for (const std::string& file : answers.files) run.AnswerFileIfAsked(file);
            if (answers.print) {
                run.AcceptEveryPrint([&ownPrinters, &pdf](QPrinter& printer) {
                    if (&printer == &print::SharedPrinter()) return;
                    print::PrintIntoFile(printer, pdf);
                    ownPrinters.emplace_back(&printer, QApplication::activeModalWidget());
                });
            }
            std::set<std::string> pickersTaken;
            std::size_t step = 0;
            bool goingOn = false;  // a "?" step's questions are answered Yes
            run.OnEveryOtherForm([&run, &shown, &pickersTaken, &step, &steps, &goingOn](ui::TForm& form) {
                if (goingOn) run.AnswerEveryMessage(ui::mrNone);
                goingOn = false;
                shown += "[" + form.ClassName() + "]\n" + FormText(form);
                QPointer<ui::TForm> alive(&form);
                // Every step of this form in turn: a tab chosen ("#2"), then a button pressed.
                while (alive && step < steps.size() && form.ClassName() == steps[step].first) {
                    const std::string& name = steps[step].second;
                    ++step;
                    if (const std::size_t typed = name.find('='); typed != std::string::npos) {
                        // "Edit=T": the text typed into the control, as a person answers a prompt.
                        SetText(form, name.substr(0, typed), qv::Gb(name.substr(typed + 1)));
                        shown += "[" + name + " typed]\n";
                        continue;
                    }
                    if (name.starts_with("#")) {
                        // The tab control is found by its class, which has no meta-object of its own.
                        TCEOTabControl* tabs = nullptr;
                        for (QWidget* child : form.findChildren<QWidget*>()) {
                            if ((tabs = dynamic_cast<TCEOTabControl*>(child)) != nullptr) break;
                        }
                        if (tabs == nullptr) {
                            ADD_FAILURE() << form.ClassName() << " has no tabs";
                            continue;
                        }
                        tabs->TabBar()->setCurrentIndex(std::stoi(name.substr(1)));
                        QApplication::processEvents();
                        shown += "[" + name + " pressed]\n";
                        continue;
                    }
                    if (const std::optional<bool> keyed = KeyStep(form, name)) {
                        if (*keyed) shown += "[" + name + " pressed]\n";
                        continue;
                    }
                    const bool yes = name.starts_with("?");
                    auto* button = form.findChild<QAbstractButton*>(QString::fromStdString(name.substr(yes ? 1 : 0)));
                    if (button == nullptr) {
                        ADD_FAILURE() << form.ClassName() << " has no button " << name;
                    } else if (button->isEnabled()) {
                        if (yes) run.AnswerEveryMessageGoingOn();
                        goingOn = goingOn || yes;
                        BeforePressing(name, step == steps.size());
                        button->click();
                        QApplication::processEvents();
                        shown += "[" + name + " pressed]\n";
                        if (alive) shown += FormText(*alive);
                    }
                }
                // A picker that reopens once its form is left is left the second time.
                if (IsPicker(form.ClassName()) && pickersTaken.insert(form.ClassName()).second) {
                    if (auto* ok = form.findChild<QAbstractButton*>("OK"); ok != nullptr && ok->isEnabled()) ok->click();
                }
                if (alive && alive->isVisible()) LeaveForm(run, *alive);
            });
            // Every run starts as the program does: the one-line prompt holds no name that an
            // earlier run accepted.
            if (GET_FILE_NAME != nullptr) GET_FILE_NAME->SetText({});
            start();
            if (alsoShown) shown += alsoShown();
            QApplication::processEvents();
            messages = MessageTexts(run.Messages());
            filesAsked = FileDialogsShown(run);
        }
        // What was printed is part of what the run showed: a run that went on printed what the
        // clean run printed.
        std::string printed;
        bool didPrint = false;
        if (answers.print) {
            std::error_code error;
            didPrint = std::filesystem::exists(pdf, error);
            if (didPrint) printed = PdfText(pdf);
            print::PrintIntoFile(print::SharedPrinter(), {});
            for (const auto& [printer, form] : ownPrinters) {
                if (form) print::PrintIntoFile(*printer, {});
            }
            std::filesystem::remove(pdf, error);
            shown += didPrint ? "[printed]\n" + printed : std::string("[nothing printed]\n");
        }
        if (!*clean) {
            *clean = messages;
            EXPECT_GE(filesAsked, answers.files.size()) << "the clean run did not ask for every file it was to be given";
            EXPECT_TRUE(!answers.print || didPrint) << "the clean run printed nothing; it showed:\n" << shown;
            EXPECT_FALSE(shown.empty() && messages.empty()) << "the clean run of the command showed nothing";
            for (const auto& [form, button] : steps) {
                const bool typed = button.find('=') != std::string::npos;
                EXPECT_NE(shown.find("[" + button + (typed ? " typed]" : " pressed]")), std::string::npos)
                    << "the clean run did not press " << button << " of " << form << "; it showed:\n" << shown
                    << "and said:" << SaidLines(messages);
            }
        }
        // One that said what did not read prints nothing from it: only pages the clean run printed
        // (the sweep holds them so).
        return SweepOutcome{messages != **clean, messages, shown, PdfPagesOf(printed)};
    };
}

void SweepCommandFolders(ReadFaultSweep& sweep, const std::vector<std::filesystem::path>& folders) {
    SweepFolders(sweep, folders);
    for (const SweepInput& input : sweep.inputs) sweep.written.push_back(input.path);
    // Taken once, so that every run's lists show the same.
    const auto when = std::chrono::floor<std::chrono::days>(std::filesystem::file_time_type::clock::now() -
                                                            std::chrono::hours(24 * 30));
    sweep.reset = [restore = sweep.reset, folders, when] {
        restore();
        std::error_code ec;
        for (const std::filesystem::path& folder : folders) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
                std::filesystem::last_write_time(entry.path(), when, ec);
            }
        }
    };
}

namespace {

// Presses the main-window menu entry of `command`, when enabled.
void TriggerCommand(QWidget* window, const CatalogueCommand& command) {
    const QString name = QStringLiteral("N%1%2").arg(command.menu).arg(command.entry);
    auto* action = window->findChild<QAction*>(name);
    if (action == nullptr) {
        ADD_FAILURE() << command.path << ": the window has no " << name.toStdString();
    } else if (action->isEnabled()) {
        action->trigger();
    }
}

// The run of `pressed` started by `start` in each fresh window; a window's own button may show
// no form: the window's caption (its task and period) after it is then part of what the run
// showed.
std::function<SweepOutcome()> RowRun(std::function<void(QWidget*)> start, const CatalogueCommand& pressed,
                                     std::function<QWidget*()> makeWindow, std::function<void()> dropWindow,
                                     bool showsCaption) {
    auto caption = std::make_shared<std::string>();
    return CommandSweepRun(
        [=] {
            QWidget* window = makeWindow();
            start(window);
            if (showsCaption) *caption = "[caption] " + window->windowTitle().toStdString() + "\n";
            dropWindow();
        },
        pressed.form, pressed.button, pressed.dialogs, [caption] { return std::exchange(*caption, std::string()); });
}

void SweepWindowCommand(const std::function<void(QWidget*)>& start, const CatalogueCommand& pressed,
                        const std::vector<std::filesystem::path>& folders, const std::function<QWidget*()>& makeWindow,
                        const std::function<void()>& dropWindow, const std::vector<LegitimateHeader>& legitimate,
                        const std::vector<StoredHeader>& stored, const std::vector<std::filesystem::path>& writes,
                        bool showsCaption = false) {
    ReadFaultSweep sweep;
    SweepCommandFolders(sweep, folders);
    sweep.written.insert(sweep.written.end(), writes.begin(), writes.end());
    for (const LegitimateHeader& header : legitimate) DeclareLegitimate(sweep, header.path, header.value);
    if (!pressed.rewrites.empty()) {
        for (const StoredHeader& header : stored) DeclareRewritten(sweep, header.path, {header.field, pressed.rewrites, header.fitted});
    }
    sweep.run = RowRun(start, pressed, makeWindow, dropWindow, showsCaption);
    sweep.stillFinds = pressed.stillFinds;
    sweep.pagesMayDiffer = pressed.pagesMayDiffer;
    (void)RunReadFaultSweep(sweep);
}

}  // namespace

void RunCommandSweep(const CatalogueCommand& command, const std::vector<std::filesystem::path>& folders,
                     const std::function<QWidget*()>& makeWindow, const std::function<void()>& dropWindow,
                     const std::vector<LegitimateHeader>& legitimate, const std::vector<StoredHeader>& stored,
                     const std::vector<std::filesystem::path>& writes) {
    SweepWindowCommand([&](QWidget* window) { TriggerCommand(window, command); }, command, folders, makeWindow,
                       dropWindow, legitimate, stored, writes);
}

void RunFormButtonSweep(const CatalogueCommand& button, const std::vector<std::filesystem::path>& folders,
                        const std::function<QWidget*()>& makeWindow, const std::function<void()>& dropWindow,
                        const std::vector<LegitimateHeader>& legitimate, const std::vector<StoredHeader>& stored,
                        const std::vector<std::filesystem::path>& writes) {
    const CatalogueCommand* command = CommandOfButton(button);
    if (command == nullptr) {
        ADD_FAILURE() << button.path << ": no main-window command opens its form";
        return;
    }
    SweepWindowCommand([&](QWidget* window) { TriggerCommand(window, *command); }, button, folders, makeWindow,
                       dropWindow, legitimate, stored, writes);
}

std::string WindowButtonName(const CatalogueCommand& row) {
    if (row.path == "改变任务") return "Gbrw";
    if (row.path == "月份") return "Gbyf";
    ADD_FAILURE() << row.path << " is no button of the main window";
    return {};
}

void PressWindowButton(QWidget& window, const std::string& button, int period) {
    auto* pressed = window.findChild<QAbstractButton*>(QString::fromStdString(button));
    if (pressed == nullptr) {
        ADD_FAILURE() << "the window has no " << button;
        return;
    }
    if (!pressed->isEnabled()) return;
    pressed->click();
    // The period button pops up its menu of months or quarters: the item is chosen as a person
    // does, the menu closing first. A menu a task's choice pops up later is left unchosen.
    for (QMenu* menu : window.findChildren<QMenu*>()) {
        if (!menu->isVisible()) continue;
        menu->hide();
        auto* item = menu->findChild<QAction*>(menu->objectName() + QString::number(period));
        if (period > 0 && item != nullptr) item->trigger();
        return;
    }
}

void RunWindowButtonSweep(const CatalogueCommand& button, const std::function<void(QWidget*)>& press,
                          const std::vector<std::filesystem::path>& folders, const std::function<QWidget*()>& makeWindow,
                          const std::function<void()>& dropWindow, const std::vector<LegitimateHeader>& legitimate,
                          const std::vector<StoredHeader>& stored, const std::vector<std::filesystem::path>& writes) {
    SweepWindowCommand(press, button, folders, makeWindow, dropWindow, legitimate, stored, writes, true);
}

std::function<void(QWidget*)> WindowButtonPress(const CatalogueCommand& row) {
    return [button = WindowButtonName(row)](QWidget* window) { PressWindowButton(*window, button, button == "Gbyf" ? 4 : 0); };
}

std::function<SweepOutcome()> CatalogueRowRun(const CatalogueCommand& row, const std::function<void(QWidget*)>& press,
                                              const std::function<QWidget*()>& makeWindow,
                                              const std::function<void()>& dropWindow) {
    if (press) return RowRun(press, row, makeWindow, dropWindow, true);
    const CatalogueCommand* command = row.button.empty() ? &row : CommandOfButton(row);
    if (command == nullptr) {
        ADD_FAILURE() << row.path << ": no main-window command opens its form";
        return {};
    }
    return RowRun([command](QWidget* window) { TriggerCommand(window, *command); }, row, makeWindow, dropWindow, false);
}

void RunCatalogueSweep(const CatalogueCommand& row, const std::function<void(QWidget*)>& press,
                       const std::vector<std::filesystem::path>& folders, const std::function<QWidget*()>& makeWindow,
                       const std::function<void()>& dropWindow, const std::vector<LegitimateHeader>& legitimate,
                       const std::vector<StoredHeader>& stored, const std::vector<std::filesystem::path>& writes) {
    if (press) {
        RunWindowButtonSweep(row, press, folders, makeWindow, dropWindow, legitimate, stored, writes);
    } else if (row.button.empty()) {
        RunCommandSweep(row, folders, makeWindow, dropWindow, legitimate, stored, writes);
    } else {
        RunFormButtonSweep(row, folders, makeWindow, dropWindow, legitimate, stored, writes);
    }
}

}  // namespace qv::test
