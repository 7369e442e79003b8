#include "core/helpers/HoldToReplace.h"

#include "core/helpers/WorkCopies.h"
#include "core/messages/PageMessages.h"

namespace qv {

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

}  // namespace qv
