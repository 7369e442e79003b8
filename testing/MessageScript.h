#pragma once
// Message boxes in tests of code without windows. A script installs itself as the message
// handler, answers the boxes from a queue and records every one shown; a box with no answer
// queued fails the test and is answered as if closed. The engine test main installs one with no
// answers, so a message nobody expected fails the test.
//
//   test::MessageScript messages;
//   messages.Answer(ui::mrYes);
//   ... EXPECT_EQ(messages.Shown()[0].text, Gb("..."));

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/messagebox/MessageBox.h"

namespace qv::test {

struct ShownMessage {
    std::string text;   // GB2312
    std::string title;  // GB2312
    ui::MessageButtons buttons = ui::MessageButtons::Ok;
    ui::MessageIcon icon = ui::MessageIcon::None;
    int result = ui::mrNone;  // the answer the box gave
    std::string TextUtf8() const;
    std::string TitleUtf8() const;
    // The text without the blanks that pad a short message (GB2312).
    std::string Trimmed() const;
};

// What a box closed without an answer gives (Esc or the close box).
int ClosedAnswer(ui::MessageButtons buttons);

class MessageScript {
public:
    MessageScript();   // installs itself as the message handler
    ~MessageScript();  // puts the previous handler back; answers left unused fail the test
    MessageScript(const MessageScript&) = delete;
    MessageScript& operator=(const MessageScript&) = delete;

    // The next box is answered with this modal result.
    void Answer(int modalResult);
    // The next box first runs `action` (as a person changes something before answering: swaps
    // the disk in a drive) and is then answered with this modal result.
    void AnswerAfter(std::function<void()> action, int modalResult);
    // Boxes with only an OK button (errors and notices) are answered OK and recorded without a
    // queued answer, for tests that look at what was said rather than at how it was answered.
    void AcceptNotices() { acceptNotices_ = true; }
    const std::vector<ShownMessage>& Shown() const { return shown_; }
    void Clear() { shown_.clear(); }
    // The texts shown, in UTF-8, for readable assertions.
    std::vector<std::string> TextsUtf8() const;
    // The same without the padding blanks (ShownMessage::Trimmed).
    std::vector<std::string> TrimmedTextsUtf8() const;

private:
    int Run(const ui::MessageSpec& message);

    ui::MessageHandler previous_;
    struct QueuedAnswer {
        int result = ui::mrNone;
        std::function<void()> action;
    };
    std::deque<QueuedAnswer> answers_;
    std::vector<ShownMessage> shown_;
    bool acceptNotices_ = false;
};

}  // namespace qv::test
