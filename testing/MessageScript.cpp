/*
 * Answers message boxes in place of a person. The constructor swaps Run in as the message handler
 * and keeps the previous one for the destructor; Run chooses a result for each box, records it in
 * shown_ and returns it. The handler holds this object's address, so nested scripts must go in
 * reverse order of creation.
 */
#include "testing/MessageScript.h"

#include <gtest/gtest.h>

#include "platform/text/Gb2312.h"

namespace qv::test {
namespace {

std::string Utf8(const std::string& gb) {
    std::string utf8;
    // Text that does not convert is returned as it is, so a failure report still shows something.
    return text::TryToUtf8(gb, utf8) ? utf8 : gb;
}

}  // namespace

std::string ShownMessage::TextUtf8() const { return Utf8(text); }
std::string ShownMessage::TitleUtf8() const { return Utf8(title); }
// For text that is all blanks or empty, find_last_not_of gives npos, and adding 1 wraps to 0, so
// the result is empty.
std::string ShownMessage::Trimmed() const { return text.substr(0, text.find_last_not_of(' ') + 1); }

int ClosedAnswer(ui::MessageButtons buttons) {
    switch (buttons) {
    case ui::MessageButtons::Ok: return ui::mrOk;
    case ui::MessageButtons::YesNo: return ui::mrNo;
    default: return ui::mrCancel;
    }
}

MessageScript::MessageScript()
    : previous_(ui::SetMessageHandler([this](const ui::MessageSpec& message) { return Run(message); })) {}

MessageScript::~MessageScript() {
    ui::SetMessageHandler(std::move(previous_));
    if (!answers_.empty()) ADD_FAILURE() << answers_.size() << " message answer(s) queued but never used";
}

void MessageScript::Answer(int modalResult) { answers_.push_back({modalResult, {}}); }

void MessageScript::AnswerAfter(std::function<void()> action, int modalResult) {
    answers_.push_back({modalResult, std::move(action)});
}

std::vector<std::string> MessageScript::TextsUtf8() const {
    std::vector<std::string> texts;
    for (const auto& message : shown_) texts.push_back(message.TextUtf8());
    return texts;
}

std::vector<std::string> MessageScript::TrimmedTextsUtf8() const {
    std::vector<std::string> texts;
    for (const auto& message : shown_) texts.push_back(Utf8(message.Trimmed()));
    return texts;
}

int MessageScript::Run(const ui::MessageSpec& message) {
    int result = ClosedAnswer(message.buttons);
    // A queued answer comes first even when notices are accepted.
    if (answers_.empty() && acceptNotices_ && message.buttons == ui::MessageButtons::Ok) {
        result = ui::mrOk;
    } else if (answers_.empty()) {
        ADD_FAILURE() << "message shown with no answer queued: [" << Utf8(message.title) << "] "
                      << Utf8(message.text);
    } else {
        const QueuedAnswer answer = answers_.front();
        // Taken off the queue before the action runs, so a box the action itself shows gets the
        // next answer; that box is also recorded before this one.
        answers_.pop_front();
        if (answer.action) answer.action();
        result = answer.result;
    }
    shown_.push_back({message.text, message.title, message.buttons, message.icon, result});
    return result;
}

}  // namespace qv::test
