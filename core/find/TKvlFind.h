#pragma once
// The find dialog "查找", made once at start-up and kept for the run so that the text searched
// for last is offered again. It only collects the text: the form that owns an editor puts the
// editor's selection into FindText, calls Execute, and searches its own editor for FindText.

#include <string>

#include "platform/ui/TForm.h"

class QLabel;
class QPushButton;

namespace qv {

class TEditN;

class TKvlFind : public ui::TForm {
public:
    explicit TKvlFind(QWidget* parent = nullptr);
    ~TKvlFind() override;

    QLabel* Label1;
    TEditN* KvlFindText;
    QPushButton* Next;
    QPushButton* Cancle;

    // The remembered find text (GB2312): shown when the dialog opens; after it closes, the text
    // to look for, or empty when the person cancelled.
    std::string FindText;
    // Set when the dialog was closed by "查找下一个".
    bool NextFlag = false;

    // Shows the dialog modally and takes the text as the person left it.
    void Execute();

protected:
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    void KvlFindTextChange();
    void NextClick();
    void CancleClick();
};

// The find dialog start-up makes (nullptr before).
extern TKvlFind* KvlFind;

}  // namespace qv
