#include "core/prompt/LoadOrSaveConditionFile.h"

#include <optional>
#include <string>

#include "core/conditions/ConditionFile.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"

namespace qv {

namespace {

// The prompt allows names of up to 8 characters here.
constexpr int kNameLength = 8;

// The condition as the file holds it; a file that did not read or is damaged is said, naming
// it, and the condition in use stays (0).
int Load(const ConditionFilePlace& place, ConditionRecord& record) {
    const std::string path = files::JoinWindowsPath(place.folder, place.name);
    switch (ReadConditionFile(place, record)) {
    case ConditionFileRead::Done:
        return 1;
    case ConditionFileRead::Missing:
        return 0;  // nothing said
    case ConditionFileRead::Unread:
        ShowFileReadFault(path);
        return 0;
    case ConditionFileRead::NotAConditionFile:
        break;
    }
    ShowFileStructureFault(path);
    return 0;
}

}  // namespace

int LoadOrSaveConditionFile(ConditionRecord& record, bool load) {
    if (GET_FILE_NAME == nullptr) ui::Application->CreateForm(GET_FILE_NAME);
    TGET_FILE_NAME& prompt = *GET_FILE_NAME;
    prompt.SetMaxLength(kNameLength);
    prompt.SetCaption(Gb(load ? "读临时文件" : "写临时文件"));
    prompt.ShowModal();
    if (prompt.AcceptedLength == 0) return 0;
    const std::optional<ConditionFilePlace> place = PlaceConditionFile(prompt.Text());
    if (!place) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("指定错").c_str());
        return 0;
    }
    if (load) return Load(*place, record);
    return WriteConditionFile(*place, record) ? 1 : 0;
}

}  // namespace qv
