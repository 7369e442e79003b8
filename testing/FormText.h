#pragma once
// What a form shows a person, as text (GB2312): its caption, then every visible control in the
// order it was made, with what it holds (a label's or edit's text, a list's items, a grid's
// cells). Two runs of a command that showed the same thing give the same text, so a test can
// tell a form filled from what did not read from the one a clean run shows.

#include <string>

class QWidget;

namespace qv::test {

std::string FormText(const QWidget& form);

}  // namespace qv::test
