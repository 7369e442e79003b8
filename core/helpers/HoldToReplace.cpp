/*
 * Takes a hold on a file about to be replaced and turns a refusal into the text to show; an empty
 * string lets the run go on. The longer form calls the shorter one first and only then compares
 * the held file with what the form showed: the whole content, then the chosen part if the whole
 * differs.
 */
#include "core/helpers/HoldToReplace.h"

#include "core/helpers/WorkCopies.h"
#include "core/messages/PageMessages.h"
#include "platform/text/Gb2312.h"

namespace qv {

// An entry without a path matches nothing, not even an empty `winPath`.
bool ShownTarget::Is(std::string_view winPath) const {
    return !path.empty() && text::UpperCase(path) == text::UpperCase(std::string(winPath));
}

std::string HoldToReplace(const std::string& winPath, WorkCopies& holds) {
    switch (holds.Keep(winPath)) {
        case WorkCopies::Made::Ready:
        case WorkCopies::Made::Missing:
            return {};
        case WorkCopies::Made::Held:
            return FileInUseText(winPath);
        case WorkCopies::Made::Unread:
        case WorkCopies::Made::NotWritten:
            break;
    }
    return FileReadFaultText(winPath);
}

std::string HoldToReplace(const std::string& winPath, WorkCopies& holds, const ShownTarget* shown,
                          std::string_view notDone) {
    // The hold must come first: if the file were compared before it, another program could still
    // save between the check and the hold.
    if (std::string fault = HoldToReplace(winPath, holds); !fault.empty() || shown == nullptr || !shown->Is(winPath)) {
        return fault;
    }
    const ShownPart& part = shown->part;
    switch (shown->content.CompareHeld(holds.HoldOf(winPath))) {
        case ShownContent::Compared::Same:
            return {};
        case ShownContent::Compared::Changed:
            // Where a part is set, a changed file does not yet refuse the run: a save that touched
            // only other rows passes.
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
