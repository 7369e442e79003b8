/*
 * Reads the part again through the form's reader, compares it with the bytes last noted, and words
 * the refusal for an outcome other than Same.
 */
#include "core/helpers/ShownPart.h"

#include "core/messages/PageMessages.h"
#include "platform/text/Gb2312.h"

namespace qv {

ShownPart::Compared ShownPart::CompareNow() const {
    // Without a reader the form shows the whole file, so a change anywhere in it counts.
    if (!reader_) return Compared::Changed;
    const Now now = reader_();
    switch (now.is) {
        case Now::Is::Read: return now.bytes == bytes_ ? Compared::Same : Compared::Changed;
        case Now::Is::Gone: return Compared::Gone;
        case Now::Is::Damaged: return Compared::Damaged;
        case Now::Is::Unread: break;
    }
    return Compared::Unread;
}

std::string ShownPart::RefusedText(std::string_view target, Compared compared, bool removed,
                                   std::string_view notDone) const {
    if (compared == Compared::Unread) return FileReadFaultText(std::string(target));
    // A part gone from a file still there is worded as changed.
    std::string text = ShownContent::ChangedText(target, removed, notDone);
    // Reopened, a damaged file is said damaged: there is nothing to type over.
    if (compared != Compared::Damaged && !advice_.empty()) text += Gb("。" + advice_);
    return text;
}

}  // namespace qv
