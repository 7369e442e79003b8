#pragma once
// The ways another program of the machine changes a file while this one stands between a check
// of it and its commit (a forked child): it saves into it in place, saves it whole (its own
// commit of a new copy), sets a database's protection, or makes it where none was (its own
// commit of a new file). Each tells whether it went through or
// was refused as the file being in use; afterwards StillThere tells whether what went through
// is still on disk.

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/layout/DatabaseLayout.h"
#include "core/store/r_open.h"
#include "platform/files/FileCommit.h"
#include "platform/files/ReplaceFile.h"
#include "testing/OtherProgram.h"
#include "testing/HostFileBytes.h"
#include "testing/RecordingProgress.h"

namespace qv::test {

enum class SaveWay { InPlace, Whole, Protect, New };

inline const char* SaveWayName(SaveWay way) {
    switch (way) {
    case SaveWay::InPlace: return "in place";
    case SaveWay::Whole: return "whole";
    case SaveWay::Protect: return "protection";
    case SaveWay::New: return "new";
    }
    return "?";
}

enum class WayEnd : char { Done = 'D', RefusedInUse = 'R', Failed = 'F' };

// What a whole save writes: the file as the other program has it now.
inline std::string WholeSaveBytes() { return "<saved whole by another program>"; }
inline std::string InPlaceMarker() { return "<saved in place by another program>"; }

// The other program changes `winPath` (host `host`) the way `way` does, and ends.
inline WayEnd ChangeInAnotherProgram(SaveWay way, const std::string& winPath, const std::filesystem::path& host) {
    if (way == SaveWay::InPlace) {
        switch (SaveAsAnotherProgram(host, InPlaceMarker())) {
        case WriterSave::Saved: return WayEnd::Done;
        case WriterSave::Refused: return WayEnd::RefusedInUse;
        case WriterSave::Failed: return WayEnd::Failed;
        }
    }
    const char end = AnswerOfAnotherProgram([&] {
        files::SetBeforeCommitHook({});  // the hook is this program's, not the other's
        char result = 'F';
        if (way == SaveWay::Whole || way == SaveWay::New) {
            files::ReplaceFile copy(winPath);
            if (!copy.WriteWork(WholeSaveBytes())) {
                result = 'F';
            } else if (copy.Commit()) {
                result = 'D';
            } else if (files::RefusedAsHeld(winPath)) {
                result = 'R';
            }
        } else {
            const std::size_t slash = winPath.rfind('\\');
            r_open database;
            const int opened =
                database.Open(winPath.substr(slash + 1), winPath.substr(0, slash + 1), kAccessUpdate);
            if (opened == -EACCES) {
                result = 'R';
            } else if (opened > 0 && database.SetUserInt(kDatabaseProtectedUserInt, 1) == 1 &&
                       database.Close() == 0) {
                result = 'D';
            }
        }
        return result;
    });
    return static_cast<WayEnd>(end);
}

// Whether the change the other program made the way `way` is on disk at `winPath` (host `host`).
inline bool StillThere(SaveWay way, const std::string& winPath, const std::filesystem::path& host) {
    const std::string bytes = HostFileBytesOrNone(host);
    switch (way) {
    case SaveWay::InPlace: return bytes.find(InPlaceMarker()) != std::string::npos;
    case SaveWay::Whole:
    case SaveWay::New: return bytes == WholeSaveBytes();
    case SaveWay::Protect: {
        const std::size_t slash = winPath.rfind('\\');
        r_open database;
        return database.Open(winPath.substr(slash + 1), winPath.substr(0, slash + 1), kAccessRead) > 0 &&
               database.GetUserInt(kDatabaseProtectedUserInt) != 0;
    }
    }
    return false;
}

// After a run the other program changed `winPath` (host `host`) during, the way `way`, its end
// `end`: true when it was refused as the file in use (the caller then checks what the run did);
// false when its change went through, which must still be there after the run (a save told done
// and then lost fails the test).
inline bool OtherWasRefused(SaveWay way, WayEnd end, const std::string& winPath, const std::filesystem::path& host) {
    EXPECT_NE(end, WayEnd::Failed);
    if (end != WayEnd::Done) return true;
    EXPECT_TRUE(StillThere(way, winPath, host)) << "told done, then lost under the run";
    return false;
}

// `run` goes on with another program making `winPath` (host `host`) where the run looked and saw
// none: its own commit of a new file, at the `call`th step of `progress` (after that look). True
// when it was refused as the file in use (the caller checks what the run did, and the run's own
// file stands there); else its file must still be there after the run (OtherWasRefused).
inline bool NewFileMeanwhileRefused(RecordingProgress& progress, int call, const std::string& winPath,
                                    const std::filesystem::path& host, const std::function<void()>& run) {
    WayEnd end = WayEnd::Failed;
    bool met = false;
    progress.AtStepCall(call, [&] {
        met = true;
        end = ChangeInAnotherProgram(SaveWay::New, winPath, host);
    });
    run();
    EXPECT_TRUE(met) << "the run never took that step";
    if (!met || !OtherWasRefused(SaveWay::New, end, winPath, host)) return false;
    EXPECT_FALSE(StillThere(SaveWay::New, winPath, host));
    return true;
}

}  // namespace qv::test
