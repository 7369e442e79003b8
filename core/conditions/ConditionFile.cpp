#include "core/conditions/ConditionFile.h"

#include <array>

#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
#include "platform/files/ReplaceFile.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::optional<ConditionFilePlace> PlaceConditionFile(const std::string& typed) {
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
    return ConditionFilePlace{folder, name};
}

ConditionFileRead ReadConditionFile(const ConditionFilePlace& place, ConditionRecord& record) {
    r_open in;
    const int opened = in.Open(place.name, place.folder, kAccessRead);
    if (opened < 0) return ConditionFileRead::Missing;
    std::array<std::uint8_t, ConditionRecord::kSize> image{};
    if (opened == 0 || in.RecordLength() != ConditionRecord::kSize || in.RecordCount() < 1 ||
        in.ReadRecord(1, image.data()) != static_cast<int>(ConditionRecord::kSize)) {
        return ConditionFileRead::NotAConditionFile;
    }
    record = ConditionRecord::Decode(image.data());
    return ConditionFileRead::Done;
}

bool WriteConditionFile(const ConditionFilePlace& place, const ConditionRecord& record) {
    files::ReplaceFile replace(files::JoinWindowsPath(place.folder, place.name));
    {
        r_open out(replace.WorkPath(), kModeCreate, kRecordVersion, kTypePlain, ConditionRecord::kSize, "");
        if (!out.IsOpen()) return false;
        std::array<std::uint8_t, ConditionRecord::kSize> image{};
        record.Encode(image.data());
        if (out.WriteRecord(1, image.data()) != static_cast<int>(ConditionRecord::kSize) || out.Close() != 0) {
            return false;
        }
    }
    return replace.Commit();
}

}  // namespace qv
