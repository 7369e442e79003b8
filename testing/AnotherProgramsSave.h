#pragma once
// Another program's save, run in a forked child while this program stands between a read of the
// file and its commit, and told back: whether it was written, and whether its refusal named the
// file as in use.

#include <unistd.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/messages/PageMessages.h"
#include "platform/text/Gb2312.h"
#include "testing/OtherProgram.h"

namespace qv::test {

// How a save ended: written, or not written and said with FileWriteFaultText (Refused), or said
// otherwise (a file that did not read, a damaged one).
enum class SaveEnd : char { Written = 'W', Refused = 'R', SaidOtherwise = 'O' };

// The message of a save refused because another program holds `path` (Windows), in UTF-8.
inline std::string InUseUtf8(const std::string& path) {
    return text::ToUtf8(path + Gb("正被其它程序使用,没有写入!"));
}

struct OtherSave {
    bool Ran = false;  // the child told how its save ended
    bool Written = false;
    bool SaidInUse = false;  // refused, said as "(path)正被其它程序使用,没有写入!"
};

// `save` of the file `path` (Windows) in another program.
inline OtherSave SaveInAnotherProgram(const std::string& path, const std::function<SaveEnd()>& save) {
    int told[2];
    EXPECT_EQ(::pipe(told), 0);
    OtherProgram other([&] {
        const SaveEnd end = save();
        const bool inUse =
            end == SaveEnd::Refused && FileWriteFaultText(path) == path + Gb("正被其它程序使用,没有写入!");
        const char reply[2] = {static_cast<char>(end == SaveEnd::Written), static_cast<char>(inUse)};
        (void)!::write(told[1], reply, 2);
    });
    OtherSave said;
    char reply[2] = {};
    if (other.WaitReady() && ::read(told[0], reply, 2) == 2) {
        said = {true, reply[0] != 0, reply[1] != 0};
    }
    other.Release();
    ::close(told[0]);
    ::close(told[1]);
    return said;
}

}  // namespace qv::test
