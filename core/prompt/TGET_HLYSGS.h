#pragma once
// "行栏运算": asks for one row/column command for the table editors' grid menu. It only collects
// the text; the editor checks the command against its grid and runs it. Both programs use it.
//
//   auto dialog = ui::NewForm<TGET_HLYSGS>();
//   dialog->ShowModal();
//   const std::string command = dialog->Command();  // empty: nothing to do

#include <string>

#include "platform/ui/TForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class GbEditRule;

class TGET_HLYSGS : public ui::TForm {
public:
    // The longest command, in GB2312 bytes: what the editors' command buffer holds.
    static constexpr int kMaxCommandLength = 199;

    explicit TGET_HLYSGS(QWidget* parent = nullptr);
    ~TGET_HLYSGS() override;

    // The command as typed (upper case, blanks kept) when 确定 or Enter closed the dialog; empty
    // after 取消, Esc or the close box.
    std::string Command() const;

    void OKClick();
    void CancelClick();

protected:
    void FormShow() override;
    void FormKeyPress(char& key) override;
    void FormClose(ui::TCloseAction& action) override;

private:
    QLabel* Label1;
    QLineEdit* HYLYML;
    QPushButton* OK;
    QPushButton* Cancel;

    GbEditRule* rule_;
    bool accepted_ = false;
};

}  // namespace qv
