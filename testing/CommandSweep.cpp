#include "testing/CommandSweep.h"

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
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QTabBar>

#include "controls/small/TCEOTabControl.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "testing/CommandCatalogue.h"
#include "testing/FormText.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

namespace {

bool IsPicker(const std::string& className) { return className.rfind("TPICK", 0) == 0; }

void CloseForm(ui::TForm& form) {
    QPointer<ui::TForm> alive(&form);
    form.Close();
    // A form that asks before it closes was answered Cancel: it goes without saving anything.
    if (alive && alive->isVisible()) static_cast<QDialog*>(alive.data())->done(ui::mrCancel);
}

}  // namespace

std::function<SweepOutcome()> CommandSweepRun(std::function<void()> start, std::string_view pressForm,
                                              std::string_view pressButton) {
    auto clean = std::make_shared<std::optional<std::vector<std::string>>>();
    // The presses in turn: "TDBGL TDB_BJ" and "Start PRN" press Start once TDBGL shows, then PRN
    // in the TDB_BJ that opens.
    std::vector<std::pair<std::string, std::string>> steps;
    {
        std::istringstream forms{std::string(pressForm)};
        std::istringstream buttons{std::string(pressButton)};
        std::string form, button;
        while (forms >> form && buttons >> button) steps.emplace_back(form, button);
    }
    return [start = std::move(start), clean, steps] {
        std::string shown;
        std::vector<std::string> messages;
        {
            ScriptedDialogs run;
            run.CloseEveryUnansweredBox();
            std::set<std::string> pickersTaken;
            std::size_t step = 0;
            run.OnEveryOtherForm([&shown, &pickersTaken, &step, &steps](ui::TForm& form) {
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
        }
        if (!*clean) {
            *clean = messages;
            EXPECT_FALSE(shown.empty() && messages.empty()) << "the clean run of the command showed nothing";
            for (const auto& [form, button] : steps) {
                const bool typed = button.find('=') != std::string::npos;
                EXPECT_NE(shown.find("[" + button + (typed ? " typed]" : " pressed]")), std::string::npos)
                    << "the clean run did not press " << button << " of " << form << "; it showed:\n" << shown;
            }
        }
        return SweepOutcome{messages != **clean, messages, shown};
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
                        const std::vector<StoredHeader>& stored, const std::vector<std::filesystem::path>& made) {
    ReadFaultSweep sweep;
    SweepCommandFolders(sweep, folders);
    sweep.written.insert(sweep.written.end(), made.begin(), made.end());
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
    }, pressed.form, pressed.button);
    sweep.stillFinds = pressed.stillFinds;
    (void)RunReadFaultSweep(sweep);
}

}  // namespace

void RunCommandSweep(const CatalogueCommand& command, const std::vector<std::filesystem::path>& folders,
                     const std::function<QWidget*()>& makeWindow, const std::function<void()>& dropWindow,
                     const std::vector<LegitimateHeader>& legitimate, const std::vector<StoredHeader>& stored,
                     const std::vector<std::filesystem::path>& made) {
    SweepWindowCommand(command, command, folders, makeWindow, dropWindow, legitimate, stored, made);
}

void RunFormButtonSweep(const CatalogueCommand& button, const std::vector<std::filesystem::path>& folders,
                        const std::function<QWidget*()>& makeWindow, const std::function<void()>& dropWindow,
                        const std::vector<LegitimateHeader>& legitimate, const std::vector<StoredHeader>& stored,
                        const std::vector<std::filesystem::path>& made) {
    const CatalogueCommand* command = CommandOfButton(button);
    if (command == nullptr) {
        ADD_FAILURE() << button.path << ": no main-window command opens its form";
        return;
    }
    SweepWindowCommand(*command, button, folders, makeWindow, dropWindow, legitimate, stored, made);
}

}  // namespace qv::test
