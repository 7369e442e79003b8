#pragma once
// The disk prompts of a sweep run answered as a person at the drive does: the first `yes`
// questions Yes (the disk is in the drive already), any later one No; notices are taken. Every
// message shown is kept, in order, for the run's outcome. The handler before it comes back when
// it goes.

#include <string>
#include <vector>

#include "platform/messagebox/MessageBox.h"

namespace qv::test {

class PromptAnswers {
public:
    explicit PromptAnswers(int yes)
        : previous_(ui::SetMessageHandler([this, yes](const ui::MessageSpec& spec) {
              said.push_back(spec.text);
              if (spec.buttons != ui::MessageButtons::YesNo) return static_cast<int>(ui::mrOk);
              return static_cast<int>(++asked_ <= yes ? ui::mrYes : ui::mrNo);
          })) {}
    ~PromptAnswers() { ui::SetMessageHandler(previous_); }
    PromptAnswers(const PromptAnswers&) = delete;
    PromptAnswers& operator=(const PromptAnswers&) = delete;

    // Before each run: nothing said, nothing asked yet.
    void Clear() {
        said.clear();
        asked_ = 0;
    }

    std::vector<std::string> said;  // GB2312

private:
    int asked_ = 0;
    ui::MessageHandler previous_;
};

}  // namespace qv::test
