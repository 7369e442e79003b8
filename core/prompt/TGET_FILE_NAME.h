#pragma once
// The one-line prompt made once at start-up and used wherever a short text is wanted (a file
// name, a result name, an enterprise name, a key). The caller sets the caption, the prompt and
// the length limit, shows it modally and reads the text; every use starts from what the last one
// left (caption, prompt, limit, and the text of an accepted use).
//
//   GET_FILE_NAME->SetCaption(Gb("写临时文件"));
//   GET_FILE_NAME->ShowModal();
//   if (GET_FILE_NAME->AcceptedLength == 0) return 0;  // cancelled
//   const std::string name = GET_FILE_NAME->Text();

#include <string>
#include <string_view>

#include "platform/ui/TForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace qv {

class GbEditRule;

class TGET_FILE_NAME : public ui::TForm {
public:
    explicit TGET_FILE_NAME(QWidget* parent = nullptr);
    ~TGET_FILE_NAME() override;

    // The length of the text without blanks when "确定" closed the dialog; 0 when it was
    // cancelled or closed any other way.
    int AcceptedLength = 0;

    void SetPrompt(std::string_view gbPrompt);
    // The edit's limit in GB2312 bytes.
    int MaxLength() const;
    void SetMaxLength(int bytes);
    // The edit's text, upper case (GB2312).
    std::string Text() const;
    void SetText(std::string_view gbText);
    // Shows the typing as dots (a key); the caller switches it off again after its use.
    void SetMasked(bool masked);

protected:
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    QLabel* Label1;
    QLineEdit* Edit;
    QPushButton* OK;
    QPushButton* Cancel;

    void OKClick();
    void CancelClick();

    GbEditRule* rule_;
};

// The prompt start-up makes (nullptr before).
extern TGET_FILE_NAME* GET_FILE_NAME;

// Asks for a short text with the prompt cleared (or holding `gbProposal`): the accepted text
// (upper case) with every blank removed; empty when cancelled or nothing was typed. Makes the
// prompt when start-up has not (a form run alone).
std::string AskBlankFreeText(std::string_view gbCaption, std::string_view gbPrompt, int maxLength,
                             std::string_view gbProposal = {});

}  // namespace qv
