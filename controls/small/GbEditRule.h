#pragma once
// What a one-line edit lets into its text: only characters the system's GB2312 text can hold,
// ASCII letters upper-cased when the edit is set to upper case, and, for a limit in GB2312 bytes,
// of a typed or pasted change only as much as fits the limit (never half a character). Text set
// by the program (SetLoadedText) is taken whole, as the limit only holds back the person typing.

#include <string>
#include <string_view>

#include <QtGui/QValidator>

class QLineEdit;

namespace qv {

class GbEditRule : public QValidator {
public:
    // Installs itself on `edit` as its validator.
    explicit GbEditRule(QLineEdit& edit);

    bool UpperCase() const { return upperCase_; }
    void SetUpperCase(bool on) { upperCase_ = on; }
    // In GB2312 bytes; 0 for no limit.
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int bytes) { maxLength_ = bytes < 0 ? 0 : bytes; }

    // The edit's text as GB2312.
    std::string Text() const;
    // Sets the edit's text from the program: upper-cased when the edit is, never cut.
    void SetLoadedText(std::string_view gbText);

    State validate(QString& input, int& pos) const override;

private:
    QLineEdit& edit_;
    // The text before the change being validated (the edit already holds the new one then).
    QString before_;
    bool upperCase_ = false;
    int maxLength_ = 0;
    bool loading_ = false;
};

}  // namespace qv
