/*
 * Builds the shared sending dialog with Sumbrant's profile and hands its outcome to a replaceable
 * function.
 */
#include "aggregation/core/dialup/SumbrantDialUpGet.h"

namespace qv::sumbrant {

PromptFunction& DialUpPrompt() {
    static PromptFunction prompt;
    return prompt;
}

exchange::DialUpGetProfile SumbrantDialUpProfile() {
    exchange::DialUpGetProfile profile;
    profile.border = ui::bsDialog;
    profile.buttonsFirst = true;
    profile.systemFont = true;
    profile.showOutcome = [](int kind, const std::string& gbText) {
        // Looked up at each outcome, so one set after construction still counts; while empty, the
        // outcome is dropped.
        if (DialUpPrompt()) DialUpPrompt()(kind, gbText);
    };
    return profile;
}

TDialUpGet::TDialUpGet(QWidget* parent) : exchange::TDialUpGet(parent, SumbrantDialUpProfile()) {}

}  // namespace qv::sumbrant
