#pragma once
// What the two "产生检索结果" dialogs share: the source database shown, the condition, sort
// expression, direction and units kept typed in rows under each other, 确定, 退出, 读文件 and
// 写文件 (a condition set file) under them, the settings checked before the dialog closes, and
// the retrieval engine's outcome said to the person. TJSB_GL adds the result name and comment,
// TCX_QHJ the totals scope.

#include <initializer_list>
#include <string>

#include "core/conditions/ConditionRecord.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace qv {
struct RetrievalOutcome;
}

namespace orvenda {

class RetrievalSettingsForm : public qv::ui::TForm {
public:
    void OKClick();
    void ExitClick();
    void ReadfileClick();
    void WriteFileClick();

protected:
    // The caption, help and font of both; `clientHeight` leaves room for the form's rows.
    RetrievalSettingsForm(QWidget* parent, int clientHeight);

    // The rows, from the top: a labelled edit of `width` or a combo box with `items`. A form
    // with longer captions gives their width; a label that the form styles gets its name.
    QLineEdit* AddEditRow(const char* caption, const char* name, int width, int labelWidth = 96,
                          const char* labelName = nullptr);
    QComboBox* AddComboRow(const char* caption, const char* name, std::initializer_list<const char*> items);
    // The direction row (S:升序, J:降序) and the buttons under the last row.
    void AddDirectionRow();
    void AddButtons();

    // Fresh settings (ascending), then the dialog shown modally; true when it was confirmed.
    void ClearSettings();
    bool AskSettings();
    // The common settings from the controls and into them; the forms add their own.
    virtual void TakeControls();
    virtual void ShowSettings();
    // Checks and compiles the settings taken by 确定; false keeps the dialog open (a message
    // said why).
    virtual bool Accept() = 0;
    // The engine's outcome said as a message; true when the retrieval was done. A table layout
    // that differs from the first database's is named only where several databases are read.
    static bool ReportOutcome(const qv::RetrievalOutcome& outcome, bool nameLayoutDiffers);

    void FormShow() override;
    void FormKeyPress(char& key) override;

    qv::ConditionRecord settings_;
    std::string compiledCondition_;
    std::string compiledSort_;

    QLineEdit* Edit = nullptr;
    QLineEdit* JSTJ = nullptr;
    QLineEdit* PxBds = nullptr;
    QComboBox* PxDir = nullptr;
    QLineEdit* BLHS = nullptr;
    QPushButton* OK = nullptr;
    QPushButton* Exit = nullptr;
    QPushButton* Readfile = nullptr;
    QPushButton* WriteFile = nullptr;

private:
    bool confirmed_ = false;
    int rowTop_ = 12;
};

}  // namespace orvenda
