#pragma once
// Another program's save, run in a forked child while this program stands between a read of the
// file and its commit, and told back: whether it was written, and whether its refusal named the
// file as in use. And what another program does to a file a form shows between the show and the
// save, with what the form's save refused over it says.

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/layout/TableParamRecord.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileInfo.h"
#include "platform/files/ReplaceFile.h"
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
// The message of a form that does not open because another program holds `path`, in UTF-8.
inline std::string InUseAtOpenUtf8(const std::string& path) {
    return text::ToUtf8(path + Gb("正被其它程序使用,不能打开!"));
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

// `change` run as another program (a forked child), and how it ended.
inline WriterSave RunAsAnotherProgram(const std::function<WriterSave()>& change) {
    const char how = AnswerOfAnotherProgram([&] {
        const WriterSave end = change();
        return end == WriterSave::Saved ? 'S' : end == WriterSave::Refused ? 'R' : 'F';
    });
    return how == 'S' ? WriterSave::Saved : how == 'R' ? WriterSave::Refused : WriterSave::Failed;
}

// Another program's save of table n's main title (`gbTitle`) into the table directory `name` in
// `folder`, in place: Saved when it went through.
inline WriterSave SaveTableTitleAsAnotherProgram(std::string_view name, std::string_view folder, int n,
                                                 const std::string& gbTitle) {
    return RunAsAnotherProgram([&] {
        r_open directory(name, folder, kAccessUpdate);
        TableParamRecord record;
        if (!directory.IsOpen() || ReadTableParams(directory, n, record) == 0) return WriterSave::Failed;
        record.MainTitle = gbTitle;
        return WriteTableParams(directory, n, record) != 0 && directory.Close() == 0 ? WriterSave::Saved : WriterSave::Failed;
    });
}

// What another program does to a file a form shows, between the show and the save: saves into
// it open for writing, saves it whole through its own commit, or removes it (a delete that takes
// no hold).
enum class ChangeMeanwhile { SavedInPlace, SavedWhole, Removed };
inline constexpr ChangeMeanwhile kChangesMeanwhile[] = {ChangeMeanwhile::SavedInPlace, ChangeMeanwhile::SavedWhole,
                                                        ChangeMeanwhile::Removed};

// `how` of another program on `winPath` (its host path `host`), a save writing `marker`: Saved
// when it went through, Refused when a hold refused it.
inline WriterSave ChangeInAnotherProgram(ChangeMeanwhile how, const std::string& winPath,
                                         const std::filesystem::path& host, const std::string& marker) {
    if (how == ChangeMeanwhile::SavedInPlace) return SaveAsAnotherProgram(host, marker);
    return RunAsAnotherProgram([&] {
        if (how == ChangeMeanwhile::Removed) return files::RemoveFile(winPath) ? WriterSave::Saved : WriterSave::Failed;
        if (files::WriteFileReplacing(winPath, marker)) return WriterSave::Saved;
        return files::RefusedAsHeld(winPath) ? WriterSave::Refused : WriterSave::Failed;
    });
}

// What a form's save refused over such a change says, naming the file (UTF-8).
inline std::string RefusedMeanwhileText(ChangeMeanwhile how, const std::string& winPath) {
    return text::ToUtf8("(" + winPath +
                        Gb(how == ChangeMeanwhile::Removed ? ")显示后已被其它程序删除,没有存盘" : ")显示后已被其它程序改变,没有存盘"));
}

}  // namespace qv::test
