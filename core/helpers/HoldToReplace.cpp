#include "core/helpers/HoldToReplace.h"

#include "core/helpers/WorkCopies.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/text/Gb2312.h"

namespace qv {

bool ShownTarget::Is(std::string_view winPath) const {
    return !path.empty() && text::UpperCase(path) == text::UpperCase(std::string(winPath));
}

TargetLook LookToReplace(const std::string& winPath, WorkCopies& holds) {
    using Seen = TargetLook::Seen;
    switch (holds.Keep(winPath)) {
        case WorkCopies::Made::Ready:
            return {Seen::Found, {}};
        case WorkCopies::Made::Missing:
            // Unclaimed only where the claims folder refused it, or where no file can be made
            // (no host path: the write says why).
            if (holds.ClaimError() != 0) return {Seen::Failed, ClaimNotWrittenText(holds.ClaimError())};
            return {Seen::Missing, {}};
        case WorkCopies::Made::Held:
            return {Seen::Failed, FileInUseText(winPath)};
        case WorkCopies::Made::Unread:
        case WorkCopies::Made::NotWritten:
            break;
    }
    return {Seen::Failed, FileReadFaultText(winPath)};
}

TargetLook LookToReplaceOrSay(const std::string& winPath, WorkCopies& holds) {
    TargetLook look = LookToReplace(winPath, holds);
    if (look.Failed()) ShowCodedMessage(kMsgNone, kMessageError, "%s", look.fault.c_str());
    return look;
}

std::string HoldToReplace(const std::string& winPath, WorkCopies& holds) { return LookToReplace(winPath, holds).fault; }

std::string HoldToReplace(const std::string& winPath, WorkCopies& holds, const ShownTarget* shown,
                          std::string_view notDone) {
    if (std::string fault = HoldToReplace(winPath, holds); !fault.empty() || shown == nullptr || !shown->Is(winPath)) {
        return fault;
    }
    const ShownPart& part = shown->part;
    switch (shown->content.CompareHeld(holds.HoldOf(winPath))) {
        case ShownContent::Compared::Same:
            return {};
        case ShownContent::Compared::Changed:
            if (part.Set()) {
                // Read again under the hold taken above.
                const ShownPart::Compared now = part.CompareNow();
                return now == ShownPart::Compared::Same ? std::string() : part.RefusedText(winPath, now, false, notDone);
            }
            return ShownContent::ChangedText(winPath, false, notDone);
        case ShownContent::Compared::Removed:
            if (part.Set()) return part.RefusedText(winPath, ShownPart::Compared::Gone, true, notDone);
            return ShownContent::ChangedText(winPath, true, notDone);
        case ShownContent::Compared::Unread:
            break;
    }
    return FileReadFaultText(winPath);
}

}  // namespace qv
