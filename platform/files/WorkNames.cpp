/*
 * Makes and recognises work names of one shape: prefix, five characters, extension. One maker
 * draws the five at random and the other spells the process id; the recogniser must accept
 * whatever both produce, so a change to the constants reaches all three.
 */
#include "platform/files/WorkNames.h"

#include <unistd.h>

#include <cctype>
#include <random>
#include <system_error>

namespace qv::files {

namespace {

constexpr std::string_view kPrefix = "~QV";
constexpr std::string_view kExtension = ".$$$";
constexpr std::string_view kJoin = "~JOIN.$$$";
constexpr std::size_t kRandomChars = 5;  // "~QV" + 5 = an 8-character base

bool StartsWithNoCase(std::string_view name, std::string_view prefix) {
    if (name.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Only `name` is folded, so `prefix` must be in upper case.
        if (std::toupper(static_cast<unsigned char>(name[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

std::string RandomWorkName(const std::filesystem::path& folder) {
    static constexpr std::string_view kChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 engine{std::random_device{}()};
    // A process forked from another draws its own names, never the ones its parent draws next.
    thread_local pid_t drawnIn = ::getpid();
    if (drawnIn != ::getpid()) {
        engine.seed(std::random_device{}());
        drawnIn = ::getpid();
    }
    std::uniform_int_distribution<std::size_t> pick(0, kChars.size() - 1);
    std::string name;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = std::string(kPrefix);
        for (std::size_t i = 0; i < kRandomChars; ++i) name += kChars[pick(engine)];
        name += kExtension;
        std::error_code ec;
        // symlink_status does not follow links, so a dangling link counts as taken. A look-up that
        // fails for another reason also draws again.
        if (folder.empty() || std::filesystem::symlink_status(folder / name, ec).type() == std::filesystem::file_type::not_found) {
            break;
        }
    }
    return name;
}

std::string ProcessWorkName() {
    static constexpr std::string_view kDigits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // Five base-36 digits hold every process id (at most 2^22).
    auto id = static_cast<unsigned long>(::getpid());
    std::string digits(kRandomChars, '0');
    // Filled from the last digit back, with leading zeros: id 1000 is 27 * 36 + 28, giving "000RS"
    // and the name "~QV000RS.$$$".
    for (std::size_t i = kRandomChars; i-- > 0; id /= kDigits.size()) digits[i] = kDigits[id % kDigits.size()];
    return std::string(kPrefix) + digits + std::string(kExtension);
}

bool IsWorkFileName(std::string_view name) {
    if (StartsWithNoCase(name, kJoin)) return true;
    // At least 3 + 5 + 4 = 12 characters, which keeps the indexing below in range. Longer names
    // pass, so "~QVAB12C.$$$.043" is a work name too.
    if (name.size() < kPrefix.size() + kRandomChars + kExtension.size() || !StartsWithNoCase(name, kPrefix)) return false;
    for (std::size_t i = kPrefix.size(); i < kPrefix.size() + kRandomChars; ++i) {
        if (!std::isalnum(static_cast<unsigned char>(name[i]))) return false;
    }
    // The extension has no letters, so an exact comparison is enough in any case.
    return name.substr(kPrefix.size() + kRandomChars, kExtension.size()) == kExtension;
}

}  // namespace qv::files
