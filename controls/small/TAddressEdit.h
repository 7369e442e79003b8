#pragma once
// The edit of a dotted address ("10.1.2.3"), shown as four groups of three places with blanks for
// missing digits ("10 .1  .2  .3  "). It types as people type addresses: digits fill the group the
// caret is in, '.' goes on to the next group, and a full group goes on by itself (the '.' typed
// right after that is already done). The first digit typed into a group the caret came to any
// other way (the focus, a click, an arrow key, '.') replaces what the group held, so typing over
// the shown "0" gives the address typed and never a mix of old and new digits. What is typed
// after the caret was put into a later group and runs on past the last group is a whole address:
// it is typed again from the first group over the groups as they were. Other characters are not
// taken.

#include <array>
#include <string_view>

#include <QtCore/QString>
#include <QtWidgets/QLineEdit>

namespace qv {

class TAddressEdit : public QLineEdit {
public:
    explicit TAddressEdit(QWidget* parent = nullptr);

    // The shown text of a stored address: four groups of at most three characters are padded to
    // three places each; any other text stands as it is.
    static QString Shown(std::string_view stored);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    using Groups = std::array<QString, 4>;

    Groups Parsed() const;
    // The caret's group and its place among that group's digits.
    void Caret(const Groups& groups, int& group, int& offset) const;
    // Removes the marked digits; the caret goes where the mark began.
    void TakeOutMarked(Groups& groups, int& group, int& offset) const;
    void Show(const Groups& groups, int group, int offset);

    void Type(QChar c);
    void Erase(bool backward);
    // Ends the run of typing that may be retyped as a whole address.
    void EndRun();
    // Types the run again from the first group over the groups it began on.
    void Retype();

    bool fresh_ = true;      // the next digit replaces the caret's group
    bool advanced_ = false;  // the caret went on by itself after a full group
    bool showing_ = false;   // the caret moves by Show, not by the person
    // What was typed since the person last put the caret somewhere, the group it began in and
    // the groups as they were then.
    QString run_;
    int runGroup_ = 0;
    Groups runBefore_;
    bool retyping_ = false;
};

}  // namespace qv
