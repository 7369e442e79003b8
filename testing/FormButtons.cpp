/*
 * Gathers the buttons of the registered forms and checks what the catalogue says of them. The list
 * from RegisteredFormButtons goes to ExpectFormButtonsHeld; then the buttons declared to read no
 * file are pressed, each on a fresh form, and the file layer's shared call count must be the same
 * before and after. Forms are made anew for the list, for the second walk and for each press, so a
 * form's maker has to work repeatedly.
 */
#include "testing/FormButtons.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <set>

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>

#include "platform/files/FileIo.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/TForm.h"
#include "testing/ScriptedDialogs.h"

namespace qv::test {

namespace {

// Not a part that a control makes of its own: a tab bar's arrows, a menu bar's, an edit's "…".
bool OwnControl(const QAbstractButton& button) {
    if (button.objectName().startsWith("qt_")) return false;
    const QObject* parent = button.parent();
    // Only the direct parent is looked at, and a button without a parent counts as the form's own.
    return parent == nullptr ||
           (qobject_cast<const QTabBar*>(parent) == nullptr && qobject_cast<const QMenuBar*>(parent) == nullptr &&
            qobject_cast<const QLineEdit*>(parent) == nullptr);
}

// The form's buttons, and its check boxes and radio buttons as choices.
std::vector<FormButton> ButtonsOf(const ui::TForm& form) {
    std::vector<FormButton> buttons;
    for (const QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        if (!OwnControl(*button)) continue;
        const std::string caption = button->text().toStdString();
        // A button without an object name goes by its caption in angle brackets, so one captioned
        // OK is listed as <OK>.
        const std::string name = button->objectName().isEmpty() ? "<" + caption + ">" : button->objectName().toStdString();
        const bool choice = qobject_cast<const QCheckBox*>(button) != nullptr || qobject_cast<const QRadioButton*>(button) != nullptr;
        buttons.push_back({form.ClassName(), name, caption, choice});
    }
    return buttons;
}

}  // namespace

std::vector<FormButton> RegisteredFormButtons() {
    std::set<FormButton> buttons;
    for (const auto& [name, make] : ui::RegisteredForms()) {
        std::unique_ptr<ui::TForm> form = make();
        form->EnsureCreated();
        // The set drops a button met twice, as when two registered names make the same form class,
        // and gives the returned list its order.
        for (FormButton& button : ButtonsOf(*form)) buttons.insert(std::move(button));
    }
    return {buttons.begin(), buttons.end()};
}

void ExpectRegisteredFormButtonsHeld(CatalogueProgram program) {
    const std::vector<FormButton> buttons = RegisteredFormButtons();
    const FormButtonsHeld held = ExpectFormButtonsHeld(program, buttons);
    std::cout << "The catalogue holds " << held.All() << " form buttons: " << held.swept << " swept, "
              << held.readNoFile << " said to read no file, " << held.menuCommand << " running a menu's command, "
              << held.notShown << " on forms the program does not show, " << held.notYetSwept
              << " reaching a file with no sweep yet, " << held.awaiting << " awaiting their rows\n";

    // Each button said to read no file, pressed on its form as made, reads none.
    std::set<std::string> notPressed;
    std::set<FormButton> pressedOnce;
    for (const auto& [name, make] : ui::RegisteredForms()) {
        std::unique_ptr<ui::TForm> probe = make();
        probe->EnsureCreated();
        for (const FormButton& button : ButtonsOf(*probe)) {
            const HeldButtons* declared = HeldOtherwise(program, button);
            if (button.choice || declared == nullptr || declared->how != ButtonHolding::ReadsNoFile) continue;
            // The button is noted before the checks below, so it is pressed or listed as not
            // pressed once, however many registered names lead to it.
            if (!pressedOnce.insert(button).second) continue;
            if (!declared->notPressed.empty()) {
                notPressed.insert(button.form + " " + button.button + " (" + std::string(declared->notPressed) + ")");
                continue;
            }
            // A fresh form for each press, since a press may close it.
            std::unique_ptr<ui::TForm> form = make();
            form->EnsureCreated();
            ScriptedDialogs dialogs;
            // The answers are set up before the click: a modal box or form opened by the press
            // would otherwise wait for a person and hold up the test.
            dialogs.CloseEveryUnansweredBox();
            dialogs.OnEveryOtherForm([&dialogs](ui::TForm& shown) { LeaveForm(dialogs, shown); });
            auto* pressed = form->findChild<QAbstractButton*>(QString::fromStdString(button.button));
            if (pressed == nullptr || !pressed->isEnabled()) {
                notPressed.insert(button.form + " " + button.button + " (disabled as made)");
                continue;
            }
            // The count is taken after the form is made, so files read while making it are not
            // blamed on the button.
            const int before = files::FaultInjector::Count(files::FileOp::Any);
            pressed->click();
            // Work the click has posted to the event queue runs before the counts are compared.
            QApplication::processEvents();
            EXPECT_EQ(files::FaultInjector::Count(files::FileOp::Any), before)
                << button.form << " " << button.button << " (" << button.caption
                << ") is said to read no file, but pressed it called the file layer";
        }
    }
    // Buttons left unpressed do not fail the test; they are printed with the reason.
    std::cout << notPressed.size() << " buttons said to read no file not pressed here:\n";
    for (const std::string& button : notPressed) std::cout << "  " << button << "\n";
}

}  // namespace qv::test
