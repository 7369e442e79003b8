#include "platform/messagebox/MessageBox.h"

#include <cstdio>
#include <utility>

#include "platform/text/Gb2312.h"

namespace qv::ui {
namespace {

MessageHandler& Handler() {
    static MessageHandler handler;
    return handler;
}

int AsIfClosed(const MessageSpec& message) {
    std::string utf8;
    if (!text::TryToUtf8(message.text, utf8)) utf8 = message.text;
    std::fprintf(stderr, "%s\n", utf8.c_str());
    switch (message.buttons) {
    case MessageButtons::Ok: return mrOk;
    case MessageButtons::YesNo: return mrNo;
    default: return mrCancel;
    }
}

}  // namespace

int MessageBox(std::string_view gbText, std::string_view gbTitle, MessageButtons buttons, MessageIcon icon) {
    const MessageSpec message{std::string(gbText), std::string(gbTitle), buttons, icon};
    // A copy: a handler may put another in its place, which would destroy the one it runs in.
    if (const MessageHandler handler = Handler()) return handler(message);
    return AsIfClosed(message);
}

MessageHandler SetMessageHandler(MessageHandler handler) { return std::exchange(Handler(), std::move(handler)); }

}  // namespace qv::ui
