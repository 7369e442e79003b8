/*
 * Splits a typed name into folder and upper-case file name, refusing by nullopt without a message;
 * the output check tells the person itself.
 */
#include "core/helpers/TypedFileName.h"

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::optional<TypedFilePlace> PlaceOfTypedName(std::string_view typed, std::string_view extension) {
    std::string name = text::UpperCase(text::Trim(typed));
    std::string folder = Context().TempFolder;
    // " a:q1" with ".tjk" gives "A:\" and "Q1.TJK"; "C:Q1" is refused.
    if (name.size() >= 2 && name[1] == ':') {
        const char drive = name[0];
        if (drive != 'A' && drive != 'B') return std::nullopt;
        folder = std::string(1, drive) + ":\\";
        name.erase(0, 2);
    }
    name += text::UpperCase(extension);
    // Tested once the drive is off and the extension on, as the name returned.
    if (!files::IsSafeOutsideName(name)) return std::nullopt;
    return TypedFilePlace{folder, name};
}

bool OutputNameAllowed(const std::string& gbTarget) {
    if (files::IsSafeOutsideName(gbTarget)) return true;
    ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)指定错,没有存盘").c_str(), gbTarget.c_str());
    return false;
}

}  // namespace qv
