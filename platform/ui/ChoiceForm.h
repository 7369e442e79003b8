#pragma once
// The dialogs that are confirmed (确定, 打印, 删除 ...) or left (退出): Escape leaves, and on the
// dialogs that say so Enter confirms, both taken before the focused control sees them.

#include <functional>

#include "platform/ui/TForm.h"

namespace qv::ui {

// For a dialog's key-press handler: Enter runs `confirm` (when there is one) and Escape `leave`;
// the key is taken. Other keys pass.
void AnswerDialogKey(char& key, const std::function<void()>& confirm, const std::function<void()>& leave);

class ChoiceForm : public TForm {
public:
    virtual void OKClick() = 0;
    // Closes the form.
    virtual void ExitClick();

protected:
    // With `enterConfirms` Enter runs OKClick as well.
    ChoiceForm(QWidget* parent, bool enterConfirms);

    void FormKeyPress(char& key) override;

private:
    bool enterConfirms_;
};

}  // namespace qv::ui
