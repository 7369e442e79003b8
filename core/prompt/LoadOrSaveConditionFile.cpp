#include "core/prompt/LoadOrSaveConditionFile.h"

#include <array>
#include <optional>
#include <string>

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TApplication.h"

namespace qv {

namespace {

// The prompt allows names of up to 8 characters here.
constexpr int kNameLength = 8;

struct ConditionFile {
    std::string folder;
    std::string name;  // with the extension
};

// Where the typed name puts the file: TEMP for a plain name, the root of A: or B: after that
// drive. Anything else, or a name that is not a bare file name, is refused.
std::optional<ConditionFile> PlaceOfName(const std::string& typed) {
    std::string name = text::Trim(typed);
    std::string folder = Context().TempFolder;
    if (name.size() >= 2 && name[1] == ':') {
        const char drive = text::UpperCase(name.substr(0, 1))[0];
        if (drive != 'A' && drive != 'B') return std::nullopt;
        folder = std::string(1, drive) + ":\\";
        name.erase(0, 2);
    }
    name += kConditionFileExtension;
    if (!files::IsSafeOutsideName(name)) return std::nullopt;
    return ConditionFile{folder, name};
}

int Load(const ConditionFile& file, ConditionRecord& record) {
    r_open in;
    const int opened = in.Open(file.name, file.folder, kAccessRead);
    if (opened < 0) return 0;  // missing or not readable: nothing said
    std::array<std::uint8_t, ConditionRecord::kSize> image{};
    if (opened == 0 || in.RecordLength() != ConditionRecord::kSize || in.RecordCount() < 1 ||
        in.ReadRecord(1, image.data()) != static_cast<int>(ConditionRecord::kSize)) {
        const std::string path = files::JoinWindowsPath(file.folder, file.name);
        ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)文件的结构不对").c_str(), path.c_str());
        return 0;
    }
    record = ConditionRecord::Decode(image.data());
    return 1;
}

int Save(const ConditionFile& file, const ConditionRecord& record) {
    files::ReplaceFile replace(files::JoinWindowsPath(file.folder, file.name));
    {
        r_open out(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, ConditionRecord::kSize, "");
        if (!out.IsOpen()) return 0;
        std::array<std::uint8_t, ConditionRecord::kSize> image{};
        record.Encode(image.data());
        if (out.WriteRecord(1, image.data()) != static_cast<int>(ConditionRecord::kSize) || out.Close() != 0) {
            return 0;
        }
    }
    return replace.Commit() ? 1 : 0;
}

}  // namespace

int LoadOrSaveConditionFile(ConditionRecord& record, bool load) {
    if (GET_FILE_NAME == nullptr) ui::Application->CreateForm(GET_FILE_NAME);
    TGET_FILE_NAME& prompt = *GET_FILE_NAME;
    prompt.SetMaxLength(kNameLength);
    prompt.SetCaption(Gb(load ? "读临时文件" : "写临时文件"));
    prompt.ShowModal();
    if (prompt.AcceptedLength == 0) return 0;
    const std::optional<ConditionFile> file = PlaceOfName(prompt.Text());
    if (!file) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", Gb("指定错").c_str());
        return 0;
    }
    return load ? Load(*file, record) : Save(*file, record);
}

}  // namespace qv
