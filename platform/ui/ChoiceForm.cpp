/*
 * Turns Enter and Escape into a dialog's confirm and leave actions, clearing the key before the
 * action runs.
 */
#include "platform/ui/ChoiceForm.h"

namespace qv::ui {

void AnswerDialogKey(char& key, const std::function<void()>& confirm, const std::function<void()>& leave) {
    if (key == VK_RETURN && confirm) {
        key = 0;
        confirm();
    } else if (key == VK_ESCAPE) {
        key = 0;
        leave();
    }
}

ChoiceForm::ChoiceForm(QWidget* parent, bool enterConfirms) : TForm(parent), enterConfirms_(enterConfirms) {}

void ChoiceForm::ExitClick() { Close(); }

void ChoiceForm::FormKeyPress(char& key) {
    std::function<void()> confirm;
    // Left empty otherwise, so AnswerDialogKey passes Enter on with the key unchanged.
    if (enterConfirms_) confirm = [this] { OKClick(); };
    AnswerDialogKey(key, confirm, [this] { ExitClick(); });
}

}  // namespace qv::ui
