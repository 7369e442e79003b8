#pragma once
// What the find and replace dialogs share: the form, the find text with its label, the "查找下一个"
// and "取消" buttons, Enter and Esc as those buttons, and remembering the find text from one use
// to the next. The dialogs only collect texts; the form that owns an editor does the searching.

#include <string>
#include <string_view>

#include "platform/ui/TForm.h"

class QLabel;
class QPushButton;

namespace qv {

class TEditN;

class TKvlFindBase : public ui::TForm {
public:
    ~TKvlFindBase() override;

    // The remembered find text (GB2312): shown when the dialog opens; after it closes, the text
    // to look for, or empty when the person cancelled.
    std::string FindText;
    // Set when the dialog was closed by "查找下一个" (or a button that counts as it).
    bool NextFlag = false;

    // Shows the dialog modally and takes the texts as the person left them.
    void Execute();

protected:
    QLabel* Label1;
    TEditN* KvlFindText;
    QPushButton* Next = nullptr;
    QPushButton* Cancle = nullptr;

    // Makes the form with its label and find text; the dialog adds its buttons (AddNext,
    // AddCancle) in the order its controls are tabbed through.
    TKvlFindBase(QWidget* parent, std::string_view utf8Caption, int clientHeight);

    // A button in the column on the right, `y` from the top.
    QPushButton* MakeButton(const char* name, const char* utf8Caption, int y);
    void AddNext();
    void AddCancle(int y);

    // Whether the button that closed the dialog uses the texts.
    virtual bool Accepted() const { return NextFlag; }
    // Takes the texts from the controls after an accepted close.
    virtual void TakeTexts();

    void FormShow() override;
    void FormKeyPress(char& key) override;
    void NextClick();

private:
    void KvlFindTextChange();
    void CancleClick();
};

}  // namespace qv
