#include "platform/files/OutsideName.h"

#include <array>
#include <string>

#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"

namespace qv::files {

namespace {

constexpr std::size_t kMaxExtension = 3;
constexpr std::string_view kNamePunctuation = "$%'-_@~`!(){}^#&";

bool IsNameByte(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           kNamePunctuation.find(static_cast<char>(c)) != std::string_view::npos;
}

// A GB2312 character proper: both bytes 0xA1..0xFE (lead at most 0xF7), so neither byte can be
// mistaken for a separator, a dot or a letter.
bool IsGb2312Pair(unsigned char lead, unsigned char trail) {
    return lead >= 0xA1 && lead <= 0xF7 && trail >= 0xA1 && trail <= 0xFE;
}

// A part of 1 to `maxBytes` bytes made of name bytes and whole GB2312 characters.
bool IsNamePart(std::string_view part, std::size_t maxBytes) {
    if (part.empty() || part.size() > maxBytes) {
        return false;
    }
    for (std::size_t pos = 0; pos < part.size(); ++pos) {
        const auto c = static_cast<unsigned char>(part[pos]);
        if (IsNameByte(c)) {
            continue;
        }
        if (pos + 1 >= part.size() || !IsGb2312Pair(c, static_cast<unsigned char>(part[pos + 1]))) {
            return false;
        }
        ++pos;
    }
    return true;
}

bool IsDeviceName(std::string_view base) {
    const std::string upper = text::UpperCase(base);
    static constexpr std::array<std::string_view, 4> kDevices = {"CON", "PRN", "AUX", "NUL"};
    for (std::string_view device : kDevices) {
        if (upper == device) {
            return true;
        }
    }
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
           upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace

bool IsSafeOutsideName(std::string_view gbName, std::size_t maxBase) {
    const std::size_t dot = gbName.find('.');
    const std::string_view base = gbName.substr(0, dot);
    if (!IsNamePart(base, maxBase) || IsDeviceName(base)) {
        return false;
    }
    if (dot != std::string_view::npos && !IsNamePart(gbName.substr(dot + 1), kMaxExtension)) {
        return false;
    }
    // A file of a work file's name would be hidden from every listing and removed at the next
    // start as one left behind.
    if (IsWorkFileName(gbName)) return false;
    // Every character must have a host form, or the name could not become a file at all.
    std::string utf8;
    return text::TryToUtf8(gbName, utf8);
}

}  // namespace qv::files
