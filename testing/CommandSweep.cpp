#include "testing/CommandSweep.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTabBar>

#include "controls/small/TCEOTabControl.h"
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

bool IsPicker(const std::string& className) { return className.rfind("TPICK", 0) == 0; }

void CloseForm(ui::TForm& form) {
    QPointer<ui::TForm> alive(&form);
    form.Close();
    // A form that asks before it closes was answered Cancel: it goes without saving anything.
    if (alive && alive->isVisible()) static_cast<QDialog*>(alive.data())->done(ui::mrCancel);
    // One that asks again (a change not saved, Cancel keeps it open) is left as a person leaves
    // it who does not save: nothing is written.
    if (alive && alive->isVisible()) alive->QDialog::done(ui::mrCancel);
}

std::set<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    return {std::istream_iterator<std::string>(in), {}};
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

std::function<SweepOutcome()> CommandSweepRun(std::function<void()> start, std::string_view pressForm,
                                              std::string_view pressButton, std::string_view dialogs) {
    auto clean = std::make_shared<std::optional<std::vector<std::string>>>();
    auto cleanPrint = std::make_shared<std::string>();
    const DialogAnswers answers = ParseDialogAnswers(dialogs);
    // The presses in turn: "TDBGL TDB_BJ" and "Start PRN" press Start once TDBGL shows, then PRN
    // in the TDB_BJ that opens.
    std::vector<std::pair<std::string, std::string>> steps;
    {
        std::istringstream forms{std::string(pressForm)};
        std::istringstream buttons{std::string(pressButton)};
        std::string form, button;
        while (forms >> form && buttons >> button) steps.emplace_back(form, button);
    }
    return [start = std::move(start), clean, cleanPrint, steps, answers] {
        std::string shown;
        std::vector<std::string> messages;
        std::size_t filesAsked = 0;
        const std::filesystem::path pdf = SweepPrintFile();
        if (answers.print) {
            std::error_code gone;
            std::filesystem::remove(pdf, gone);
            print::PrintIntoFile(print::SharedPrinter(), pdf);
        }
        {
            ScriptedDialogs run;
            run.CloseEveryUnansweredBox();
            for (const std::string& file : answers.files) run.AnswerFileIfAsked(file);
            if (answers.print) run.AcceptEveryPrint();
            std::set<std::string> pickersTaken;
            std::size_t step = 0;
            run.OnEveryOtherForm([&shown, &pickersTaken, &step, &steps](ui::TForm& form) {
                shown += "[" + form.ClassName() + "]\n" + FormText(form);
                QPointer<ui::TForm> alive(&form);
                // Every step of this form in turn: a tab chosen ("#2"), then a button pressed.
                while (alive && step < steps.size() && form.ClassName() == steps[step].first) {
                    const std::string& name = steps[step].second;
                    ++step;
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
                    auto* button = form.findChild<QAbstractButton*>(QString::fromStdString(name));
                    if (button == nullptr) {
                        ADD_FAILURE() << form.ClassName() << " has no button " << name;
                    } else if (button->isEnabled()) {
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
                if (alive && alive->isVisible()) CloseForm(*alive);
            });
            start();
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
            std::filesystem::remove(pdf, error);
            shown += didPrint ? "[printed]\n" + printed : std::string("[nothing printed]\n");
        }
        if (!*clean) {
            *clean = messages;
            *cleanPrint = printed;
            EXPECT_GE(filesAsked, answers.files.size()) << "the clean run did not ask for every file it was to be given";
            EXPECT_TRUE(!answers.print || didPrint) << "the clean run printed nothing; it showed:\n" << shown;
            EXPECT_FALSE(shown.empty() && messages.empty()) << "the clean run of the command showed nothing";
            for (const auto& [form, button] : steps) {
                EXPECT_NE(shown.find("[" + button + " pressed]"), std::string::npos)
                    << "the clean run did not press " << button << " of " << form << "; it showed:\n" << shown;
            }
        }
        const bool failed = messages != **clean;
        // One that said what did not read prints nothing from it: only what the clean run printed.
        // (A part of it is no fault: what did read, after what did not was said.)
        std::string novel;
        if (failed && didPrint) {
            const std::set<std::string> clean = Words(*cleanPrint);
            for (const std::string& word : Words(printed)) {
                if (!clean.contains(word)) novel += " " + word;
            }
        }
        if (!novel.empty()) {
            std::string said;
            for (const std::string& m : messages) said += "\n  " + text::ToUtf8(m);
            ADD_FAILURE() << "a print made from what did not read, with" << novel << ", which the clean run never printed; it said:"
                          << said << "\n  it printed:\n" << printed << "\n  the clean run printed:\n" << *cleanPrint;
        }
        return SweepOutcome{failed, messages, shown};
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

void SweepWindowCommand(const CatalogueCommand& command, const CatalogueCommand& pressed,
                        const std::vector<std::filesystem::path>& folders, const std::function<QWidget*()>& makeWindow,
                        const std::function<void()>& dropWindow, const std::vector<LegitimateHeader>& legitimate,
                        const std::vector<StoredHeader>& stored) {
    ReadFaultSweep sweep;
    SweepCommandFolders(sweep, folders);
    for (const LegitimateHeader& header : legitimate) DeclareLegitimate(sweep, header.path, header.value);
    if (!pressed.rewrites.empty()) {
        for (const StoredHeader& header : stored) DeclareRewritten(sweep, header.path, {header.field, pressed.rewrites});
    }
    sweep.run = CommandSweepRun([&] {
        QWidget* window = makeWindow();
        const QString name = QStringLiteral("N%1%2").arg(command.menu).arg(command.entry);
        auto* action = window->findChild<QAction*>(name);
        if (action == nullptr) {
            ADD_FAILURE() << command.path << ": the window has no " << name.toStdString();
        } else if (action->isEnabled()) {
            action->trigger();
        }
        dropWindow();
    }, pressed.form, pressed.button, pressed.dialogs);
    sweep.stillFinds = pressed.stillFinds;
    (void)RunReadFaultSweep(sweep);
}

}  // namespace

void RunCommandSweep(const CatalogueCommand& command, const std::vector<std::filesystem::path>& folders,
                     const std::function<QWidget*()>& makeWindow, const std::function<void()>& dropWindow,
                     const std::vector<LegitimateHeader>& legitimate, const std::vector<StoredHeader>& stored) {
    SweepWindowCommand(command, command, folders, makeWindow, dropWindow, legitimate, stored);
}

void RunFormButtonSweep(const CatalogueCommand& button, const std::vector<std::filesystem::path>& folders,
                        const std::function<QWidget*()>& makeWindow, const std::function<void()>& dropWindow,
                        const std::vector<LegitimateHeader>& legitimate, const std::vector<StoredHeader>& stored) {
    const CatalogueCommand* command = CommandOfButton(button);
    if (command == nullptr) {
        ADD_FAILURE() << button.path << ": no main-window command opens its form";
        return;
    }
    SweepWindowCommand(*command, button, folders, makeWindow, dropWindow, legitimate, stored);
}

}  // namespace qv::test
