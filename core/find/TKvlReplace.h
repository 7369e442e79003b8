#pragma once
// The replace dialog "替换", made once at start-up and kept for the run so that the texts of the
// last use are offered again. It only collects the texts, the button pressed and whether to ask
// before each replacement; the form that owns the editor does the replacing.

#include <string>

#include "core/find/TKvlFindBase.h"

class QCheckBox;

namespace qv {

class TKvlReplace : public TKvlFindBase {
public:
    explicit TKvlReplace(QWidget* parent = nullptr);
    ~TKvlReplace() override;

    // After a cancelled use FindText is empty and ReplaceText keeps what it was. NextFlag is
    // set by "查找下一个" and "替换".
    std::string ReplaceText;
    // Set by "全部替换".
    bool ReplaceAllFlag = false;

protected:
    bool Accepted() const override { return NextFlag || ReplaceAllFlag; }
    void TakeTexts() override;
    void FormShow() override;

private:
    QLabel* Label2;
    TEditN* KvlReplaceText;
    QPushButton* Replace;
    QPushButton* ReplaceAll;
    // "替换时提示": ask before each replacement.
    QCheckBox* Prompt;

    void ReplaceAllClick();
};

// The replace dialog start-up makes (nullptr before).
extern TKvlReplace* KvlReplace;

}  // namespace qv
