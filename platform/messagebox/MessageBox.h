#pragma once
// The application's message box. Like every dialog that waits for a person it goes through the
// dialog seam: the window layer hands it to a real box, tests answer it from a script and record
// it. This part has no window code, so that engine libraries can speak to the user and still be
// built and tested without the window layer.

#include <functional>
#include <string>
#include <string_view>

namespace qv::ui {

enum class MessageIcon { None, Stop, Information, Question, Warning };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };

// Modal results, as the forms and boxes return them.
enum ModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
};

// A message box as shown: GB2312 text and title.
struct MessageSpec {
    std::string text;
    std::string title;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
};

// Shows a modal box with a GB2312 text and title. Returns the button pressed as a modal result;
// Esc or the close box give mrCancel (mrNo for a Yes/No box and mrOk for an OK box, which have
// no Cancel).
int MessageBox(std::string_view gbText, std::string_view gbTitle, MessageButtons buttons,
               MessageIcon icon);

// Who shows the boxes: the window layer installs the real one when the application starts;
// tests install a script. Returns the handler it replaces. Without one (a tool with no window),
// the text goes to standard error and the box is answered as if closed.
using MessageHandler = std::function<int(const MessageSpec&)>;
MessageHandler SetMessageHandler(MessageHandler handler);

}  // namespace qv::ui
