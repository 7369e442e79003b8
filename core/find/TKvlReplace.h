#pragma once
// The replace dialog "替换", made once at start-up and kept for the run so that the texts of the
// last use are offered again. It only collects the texts, the button pressed and whether to ask
// before each replacement; the form that owns the editor does the replacing.

#include <string>

#include "platform/ui/TForm.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace qv {

class TEditN;

class TKvlReplace : public ui::TForm {
public:
    explicit TKvlReplace(QWidget* parent = nullptr);
    ~TKvlReplace() override;

    QLabel* Label1;
    QLabel* Label2;
    TEditN* KvlFindText;
    TEditN* KvlReplaceText;
    QPushButton* Next;
    QPushButton* Replace;
    QPushButton* ReplaceAll;
    // "替换时提示": ask before each replacement.
    QCheckBox* Prompt;
    QPushButton* Cancle;

    // The remembered texts (GB2312). After a cancelled use FindText is empty and ReplaceText
    // keeps what it was.
    std::string FindText;
    std::string ReplaceText;
    // Set by "查找下一个" and "替换".
    bool NextFlag = false;
    // Set by "全部替换".
    bool ReplaceAllFlag = false;

    // Shows the dialog modally and takes the texts as the person left them.
    void Execute();

protected:
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    void KvlFindTextChange();
    void NextClick();
    void ReplaceAllClick();
    void CancleClick();
};

// The replace dialog start-up makes (nullptr before).
extern TKvlReplace* KvlReplace;

}  // namespace qv
