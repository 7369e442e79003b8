#pragma once
// Sumbrant's modem sending dialog: the sending dialog with the aggregation program's profile. A
// dialog border with the system menu only, the buttons first in the tab order ("开始", "结束",
// then the modem and the number), the system font with the Chinese one on the two combo boxes,
// and the outcome through Sumbrant's own message function. Sumbrant sends every file under its
// own name (no prefix); the line is closed when the dialog goes at the end of the program.

#include <functional>
#include <string>

#include "exchange/modemform/TDialUpGet.h"

namespace qv::sumbrant {

// The message function the dialog shows its outcome with ("传输成功" with kMessageInformation,
// "传输失败" with kMessageError; GB2312): Sumbrant's ShowPrompt, set by its start-up.
using PromptFunction = std::function<void(int kind, const std::string& gbText)>;
PromptFunction& DialUpPrompt();

exchange::DialUpGetProfile SumbrantDialUpProfile();

class TDialUpGet : public exchange::TDialUpGet {
public:
    explicit TDialUpGet(QWidget* parent = nullptr);
};

}  // namespace qv::sumbrant
