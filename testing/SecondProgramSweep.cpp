#include "testing/SecondProgramSweep.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "core/progress/FirstStepHook.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/ShareMode.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"
#include "testing/CommandCatalogue.h"
#include "testing/CommandSweep.h"
#include "testing/HostFileBytes.h"

namespace qv::test {

std::string_view SaveWayName(SaveWay way) {
    switch (way) {
        case SaveWay::InPlace: return "saved in place";
        case SaveWay::Whole: return "saved whole";
        case SaveWay::NewFile: return "a new file made";
        case SaveWay::Target: return "a target made";
    }
    return "?";
}

namespace {

namespace fs = std::filesystem;
using files::FaultInjector;
using files::FilePlace;

// What the second program writes with its nth save: bytes no file of the fixtures holds, one
// save's not another's; short, so that it fits in the bytes of one field the run read.
std::string MarkerOf(std::size_t nth) {
    char text[16];
    std::snprintf(text, sizeof text, "\x1A%06zu\x1A", nth % 1000000);
    return text;
}

// Whether `bytes` are a marker of MarkerOf's.
bool IsMarker(std::string_view bytes) {
    if (bytes.size() != MarkerOf(0).size() || bytes.front() != '\x1A' || bytes.back() != '\x1A') return false;
    return std::all_of(bytes.begin() + 1, bytes.end() - 1, [](char c) { return c >= '0' && c <= '9'; });
}

// The name of the new file the second program makes in a folder.
constexpr std::string_view kNewFileName = "OTHERPRG.NEW";

enum class SaveResult : char { Saved = 'S', Refused = 'R', Failed = 'F' };

// What the second program tells of each save, through a pipe.
struct SaidBack {
    SaveResult result = SaveResult::Saved;
    int error = 0;
};

struct Save {
    SaveWay way = SaveWay::InPlace;
    fs::path file;      // the new file's, for a new one
    std::string marker;
    long long end = -1;  // in place: where the marker ends (-1: appended at the end)
    std::string when;   // "as commit #2 started", "as OK was pressed"
    int later = 0;       // the first commit of the run made after it (0 = the first)
    SaveResult result = SaveResult::Failed;
    int error = 0;  // the open's, write's or commit's failure when it failed otherwise
};

// The regular files below `folders`, as normal paths.
std::set<fs::path> FilesBelow(const std::vector<fs::path>& folders) {
    std::set<fs::path> found;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        for (const auto& entry : fs::recursive_directory_iterator(folder, ec)) {
            if (entry.is_regular_file(ec)) found.insert(entry.path().lexically_normal());
        }
    }
    return found;
}

bool IsBelow(const fs::path& path, const std::vector<fs::path>& folders) {
    for (const fs::path& folder : folders) {
        const fs::path relative = path.lexically_relative(folder.lexically_normal());
        if (!relative.empty() && *relative.begin() != "..") return true;
    }
    return false;
}

std::optional<std::string> ReadHost(const fs::path& path) { return HostFileBytes(path); }

// The file below `root` that holds `marker`, where the run moved a file saved into (the desktop's
// trash); empty when none does.
fs::path HoldingBelow(const fs::path& root, const std::string& marker) {
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::optional<std::string> bytes = ReadHost(entry.path());
        if (bytes && bytes->find(marker) != std::string::npos) return entry.path();
    }
    return {};
}

// A save into the file open as `fd` ending at `end` (-1: appended at its end; a read may have
// asked for more than the file held).
SaidBack WriteMarker(int fd, const std::string& marker, long long end) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {SaveResult::Failed, -errno};
    const long long size = st.st_size;
    const long long marked = static_cast<long long>(marker.size());
    long long at = end < 0 || std::min(end, size) < marked ? size : std::min(end, size) - marked;
    // A read asks for more than the file holds: its end is the file's end, where earlier saves of
    // this program may have put their markers. The save goes just before them, over the last
    // bytes the run read, and keeps them (they are this program's, not the run's, to write over).
    const auto markerAt = [&](long long place) {
        std::string there(marker.size(), '\0');
        return place >= 0 && place + marked <= size &&
               files::ReadAt(fd, there.data(), there.size(), place) == static_cast<ssize_t>(there.size()) && IsMarker(there);
    };
    if (end >= 0) {
        while (markerAt(at)) at -= marked;
        if (at < 0) at = size;  // nothing but markers: after them
    }
    const ssize_t wrote = files::WriteAt(fd, marker.data(), marker.size(), at);
    if (wrote != static_cast<ssize_t>(marker.size())) return {SaveResult::Failed, static_cast<int>(wrote)};
    return {};
}

// `bytes` written beside `file` and put in place by a commit of the second program's own, as a
// program that saves a copy renamed over the file (or a new file) does.
SaidBack CommitWhole(const fs::path& file, const std::string& bytes) {
    const fs::path work = file.parent_path() / files::RandomWorkName(file.parent_path());
    const int fd = files::OpenShared(work, files::Access::Write, files::Disposition::CreateAlways, files::Share::DenyNone);
    if (fd == -EACCES) return {SaveResult::Refused};  // a folder another commit claims
    if (fd < 0) return {SaveResult::Failed, fd};
    // Nothing is flushed: no power is cut here, and a flush only costs the test time.
    const bool whole = files::WriteAt(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
    (void)files::CloseShared(fd);
    if (!whole) return {SaveResult::Failed, -EIO};
    files::FileCommit commit;
    commit.Replace(file, work);
    commit.LeaveFolderUnflushed();
    if (commit.Run()) return {};
    if (commit.LastFailure() == files::FileCommit::Failure::Held) return {SaveResult::Refused};
    return {SaveResult::Failed, static_cast<int>(commit.LastFailure())};
}

// One save of the second program, in the child.
SaidBack SaveOne(const Save& save) {
    switch (save.way) {
        case SaveWay::InPlace: {
            const int fd = files::OpenShared(save.file, files::Access::ReadWrite, files::Disposition::OpenExisting,
                                             files::Share::DenyNone);
            if (fd == -EACCES) return {SaveResult::Refused};
            if (fd < 0) return {SaveResult::Failed, fd};
            const SaidBack how = WriteMarker(fd, save.marker, save.end);
            (void)files::CloseShared(fd);
            return how;
        }
        case SaveWay::Whole: {
            // Written anew beside the file and renamed over it by a commit of its own, as a program
            // that saves a copy does; what it read is what it saves, and more.
            const std::optional<std::string> bytes = ReadHost(save.file);
            if (!bytes) return {SaveResult::Failed, -ENOENT};
            return CommitWhole(save.file, *bytes + save.marker);
        }
        case SaveWay::NewFile: {
            const int fd = files::OpenShared(save.file, files::Access::Write, files::Disposition::CreateAlways, files::Share::DenyNone);
            if (fd == -EACCES) return {SaveResult::Refused};
            if (fd < 0) return {SaveResult::Failed, fd};
            const SaidBack how = WriteMarker(fd, save.marker, -1);
            (void)files::CloseShared(fd);
            return how;
        }
        case SaveWay::Target: return CommitWhole(save.file, save.marker);
    }
    return {SaveResult::Failed, 0};
}

// The second program making `saves` one after another, each told back through a pipe: one
// forked child for them all, with memory of its own, as another program has (a child sharing
// this process's memory would change what this process keeps of its own holds and claims). Its
// calls go uncounted, and its commit meets the commit hook only to be let through.
void SaveAsAnotherProgram(std::span<Save> saves) {
    int told[2];
    if (::pipe(told) != 0) {
        ADD_FAILURE() << "the second program had no pipe: " << errno;
        return;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(told[0]);
        const files::UncountedCalls uncounted;
        for (const Save& save : saves) {
            const SaidBack how = SaveOne(save);
            char reply[1 + sizeof how.error];
            reply[0] = static_cast<char>(how.result);
            std::memcpy(reply + 1, &how.error, sizeof how.error);
            if (::write(told[1], reply, sizeof reply) != static_cast<ssize_t>(sizeof reply)) ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(told[1]);
    if (pid < 0) {
        ::close(told[0]);
        ADD_FAILURE() << "the second program did not start: " << errno;
        return;
    }
    for (Save& save : saves) {
        char reply[1 + sizeof save.error];
        std::size_t got = 0;
        while (got < sizeof reply) {
            const ssize_t n = ::read(told[0], reply + got, sizeof reply - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        if (got < sizeof reply) break;
        save.result = static_cast<SaveResult>(reply[0]);
        std::memcpy(&save.error, reply + 1, sizeof save.error);
    }
    ::close(told[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the second program ended before it saved";
}

// Whether a message says that `file` is in use by another program or was changed by one, naming
// it (a message names files in GB2312, the host in UTF-8).
bool SaidOtherProgram(const std::vector<std::string>& messages, const fs::path& file) {
    std::string name = file.filename().string();
    std::string gb;
    if (text::TryFromUtf8(name, gb)) name = gb;
    name = text::UpperCase(name);
    const std::string other = Gb("其它程序");
    for (const std::string& message : messages) {
        if (message.find(other) != std::string::npos && text::UpperCase(message).find(name) != std::string::npos) return true;
    }
    return false;
}

std::string Listed(const std::vector<std::string>& messages) {
    std::string listed;
    for (const std::string& message : messages) listed += "\n    " + text::ToUtf8(message);
    return listed.empty() ? " nothing" : listed;
}

// The commit hook while one lives: never left behind for a later test, over what it refers to.
class BeforeCommit {
public:
    explicit BeforeCommit(std::function<void(const std::vector<fs::path>&)> hook) {
        files::SetBeforeCommitHook(std::move(hook));
    }
    ~BeforeCommit() { files::SetBeforeCommitHook({}); }
    BeforeCommit(const BeforeCommit&) = delete;
    BeforeCommit& operator=(const BeforeCommit&) = delete;
};

// The button hook the same way.
class PressHook {
public:
    explicit PressHook(std::function<void(const std::string&, bool)> hook) { SetBeforePressHook(std::move(hook)); }
    ~PressHook() { SetBeforePressHook({}); }
    PressHook(const PressHook&) = delete;
    PressHook& operator=(const PressHook&) = delete;
};

// The progress window's first-step hook the same way.
class StepHook {
public:
    explicit StepHook(std::function<void()> hook) { SetFirstStepHook(std::move(hook)); }
    ~StepHook() { SetFirstStepHook({}); }
    StepHook(const StepHook&) = delete;
    StepHook& operator=(const StepHook&) = delete;
};

// Where the second program saves in one run: everywhere (as the run starts its progress, presses
// and commits); at the commits only; or only its new targets, made at a progress's first step.
enum class Pass { Everywhere, AtCommitsOnly, TargetsAtFirstStep };

// Targets a run made where none was, each with the progress (1 = the run's first) whose first step
// came last before the commit that made it: the one nearest that commit, after the run's look.
using TargetsAfterSteps = std::map<fs::path, int>;

// A file's path as the table of saves still lost names it: below the machine root, '/' between.
std::string TableName(const fs::path& file, SaveWay way) {
    const fs::path root = files::DriveTable::Instance().MachineRoot().lexically_normal();
    const fs::path named = way == SaveWay::NewFile ? file.parent_path() : file;
    std::string name = named.lexically_relative(root).generic_string();
    if (way == SaveWay::NewFile) name += '/';
    return name;
}

// The second program beside one run: at each commit, each press and each progress's first step,
// the saves still to make.
class SecondProgram {
public:
    // `toMake`: for Pass::TargetsAtFirstStep, the targets it makes, each at the first step of its
    // progress.
    SecondProgram(const std::vector<fs::path>& folders, std::set<fs::path> there, Pass pass, TargetsAfterSteps toMake = {})
        : folders_(folders), there_(std::move(there)), self_(::getpid()), pass_(pass), toMake_(std::move(toMake)) {}

    void AtCommit(const std::vector<fs::path>& targets) {
        if (::getpid() != self_) return;  // the second program's own commit
        commits_.push_back(targets);
        std::vector<Save> batch;
        if (pass_ != Pass::TargetsAtFirstStep) batch = IntoWhatWasRead(CommitStarted(), targets);
        for (const fs::path& target : targets) {
            const fs::path normal = target.lexically_normal();
            std::error_code ec;
            if (IsNewTarget(normal)) {
                // Noted for a run that makes it at a progress's first step, if one came before.
                if (steps_ > 0) newTargets_.emplace(normal, steps_);
                if (pass_ != Pass::TargetsAtFirstStep && madeTargets_.insert(normal).second) {
                    batch.push_back(Save{SaveWay::Target, normal});
                    batch.back().when = CommitStarted();
                }
            }
            if (pass_ == Pass::TargetsAtFirstStep) continue;
            // The folder a commit removes or moves, and the folder of each target.
            if (fs::is_directory(normal, ec)) NewFileIn(normal, batch);
            NewFileIn(normal.parent_path(), batch);
        }
        Make(batch, commits_.size() - 1);
    }
    void AtPress(const std::string& button, bool last) {
        if (::getpid() != self_) return;
        ++presses_;
        if (pass_ != Pass::Everywhere) return;
        std::vector<Save> batch = last ? IntoWhatWasRead("as " + button + " was pressed")
                                       : AtTheEnds("as " + button + " was pressed");
        savedAtAPress_ = savedAtAPress_ || !batch.empty();
        Make(batch, commits_.size());
    }
    // The first step of a progress of the run: it has looked at what it reads and writes, and
    // works on. The saves come at the run's first; its new targets at the step noted for each.
    void AtFirstStep() {
        if (::getpid() != self_) return;
        ++steps_;
        std::vector<Save> batch;
        if (pass_ == Pass::Everywhere && steps_ == 1) {
            batch = AtTheEnds("at the run's first progress step");
            savedAtAPress_ = savedAtAPress_ || !batch.empty();
        } else if (pass_ == Pass::TargetsAtFirstStep) {
            for (const auto& [target, step] : toMake_) {
                std::error_code ec;
                if (step != steps_ || fs::exists(target, ec) || !fs::is_directory(target.parent_path(), ec)) continue;
                batch.push_back(Save{SaveWay::Target, target});
                batch.back().when = "at the first step of the run's progress #" + std::to_string(steps_) +
                                    ", the run's commit to make it";
            }
        }
        Make(batch, commits_.size());
    }

    int Presses() const { return presses_; }
    bool SavedAtAPress() const { return savedAtAPress_; }
    const std::vector<std::vector<fs::path>>& Commits() const { return commits_; }
    const std::vector<Save>& Saves() const { return saves_; }
    // The targets of its commits that were not there when the run began, named after a progress
    // step of the run.
    const TargetsAfterSteps& NewTargets() const { return newTargets_; }

private:
    // In place and whole into every file the run opened that was there before it, each once.
    // A target of the commit starting (`targets`) is saved into again, however often before.
    std::vector<Save> IntoWhatWasRead(const std::string& when, const std::vector<fs::path>& targets = {}) {
        std::set<fs::path> committed;
        for (const fs::path& target : targets) committed.insert(target.lexically_normal());
        std::map<fs::path, FilePlace> lastRead;
        for (const FilePlace& place : FaultInjector::Places(files::FileOp::Read)) {
            const fs::path file = (place.copiedFrom.empty() ? place.file : place.copiedFrom).lexically_normal();
            if (place.length >= static_cast<long long>(MarkerOf(0).size())) lastRead[file] = place;
        }
        std::vector<Save> batch;
        for (const fs::path& opened : FaultInjector::Opened()) {
            const fs::path file = opened.lexically_normal();
            if (!there_.contains(file) || files::IsWorkFileName(file.filename().string())) continue;
            std::error_code ec;
            if (!fs::is_regular_file(file, ec) || (!into_.insert(file).second && !committed.contains(file))) continue;
            Save inPlace{SaveWay::InPlace, file};
            if (const auto read = lastRead.find(file); read != lastRead.end()) {
                // The last bytes of what the run read last: the field of the shown record.
                inPlace.end = read->second.offset + read->second.length;
            }
            batch.push_back(inPlace);
            batch.push_back({SaveWay::Whole, file});
        }
        for (Save& save : batch) save.when = when;
        return batch;
    }
    // Before a press that opens the next form: in place and whole into every file the run opened
    // that was there before it, each once, the marker added at its end, so that what the next
    // form reads of it still reads; the saves over what the run read come at the last press and
    // at the commits.
    std::vector<Save> AtTheEnds(const std::string& when) {
        std::vector<Save> batch;
        for (const fs::path& opened : FaultInjector::Opened()) {
            const fs::path file = opened.lexically_normal();
            if (!there_.contains(file) || files::IsWorkFileName(file.filename().string())) continue;
            std::error_code ec;
            if (!fs::is_regular_file(file, ec) || into_.contains(file) || !atTheEnd_.insert(file).second) continue;
            batch.push_back({SaveWay::InPlace, file});
            batch.push_back({SaveWay::Whole, file});
        }
        for (Save& save : batch) save.when = when;
        return batch;
    }
    std::string CommitStarted() const {
        return "as commit #" + std::to_string(commits_.size()) + " started" +
               (pass_ == Pass::AtCommitsOnly ? ", none saved at the presses" : "");
    }
    // A file a commit puts where none was when the run began, nor is now, below the swept folders
    // and in no work folder of a run's own (no other program knows its name).
    bool IsNewTarget(const fs::path& target) const {
        std::error_code ec;
        if (!IsBelow(target, folders_) || there_.contains(target) || fs::exists(target, ec) ||
            !fs::is_directory(target.parent_path(), ec)) {
            return false;
        }
        return std::none_of(target.begin(), target.end(),
                            [](const fs::path& part) { return files::IsWorkFileName(part.string()); });
    }
    void NewFileIn(const fs::path& folder, std::vector<Save>& batch) {
        std::error_code ec;
        if (!IsBelow(folder, folders_) || files::IsWorkFileName(folder.filename().string()) ||
            !fs::is_directory(folder, ec) || !madeIn_.insert(folder).second) {
            return;
        }
        Save save{SaveWay::NewFile, folder / kNewFileName};
        save.when = CommitStarted();
        batch.push_back(save);
    }
    void Make(std::vector<Save>& batch, std::size_t later) {
        if (batch.empty()) return;
        for (Save& save : batch) {
            save.marker = MarkerOf(saves_.size() + static_cast<std::size_t>(&save - batch.data()));
            save.later = static_cast<int>(later);
        }
        SaveAsAnotherProgram(batch);
        saves_.insert(saves_.end(), batch.begin(), batch.end());
    }

    const std::vector<fs::path>& folders_;
    const std::set<fs::path> there_;
    const pid_t self_;
    std::set<fs::path> into_;      // files saved into over what the run read
    std::set<fs::path> atTheEnd_;  // files saved into at their end before a press
    std::set<fs::path> madeIn_;  // folders a new file was made in
    std::set<fs::path> madeTargets_;  // new targets made as a commit started
    TargetsAfterSteps newTargets_;
    std::vector<std::vector<fs::path>> commits_;
    std::vector<Save> saves_;
    int presses_ = 0;
    int steps_ = 0;  // progresses of the run that took their first step
    const Pass pass_;
    const TargetsAfterSteps toMake_;
    bool savedAtAPress_ = false;
};

// What one pass found beyond the saves it looked for.
struct PassEnd {
    // The run said that a file changed since it showed it while the second program had saved at a
    // press or its first step: the run refused its save, and its commit never met the second program.
    bool refusedAsChanged = false;
    TargetsAfterSteps newTargets;  // SecondProgram::NewTargets
};

// One run, the second program beside it from its start, saving as `pass` says (with `toMake`, the
// targets it makes at a progress's first step): what it saved is then looked for, whatever the
// run did (a run that neither commits nor writes into a file that was there loses nothing, and is
// told so). Adds to `summary`; a save lost that a line of `expected` names goes into `stillFound`.
PassEnd OnePass(const SecondProgramSweep& sweep, Pass pass, const TargetsAfterSteps& toMake,
                const std::vector<const StillLosesASave*>& expected, std::set<const StillLosesASave*>& stillFound,
                SecondProgramSummary& summary) {
    const std::set<fs::path> there = FilesBelow(sweep.folders);
    SecondProgram other(sweep.folders, there, pass, toMake);
    FaultInjector::Clear();
    // What the run opened and read is where the saves go; the targets' pass needs none of it.
    if (pass != Pass::TargetsAtFirstStep) {
        FaultInjector::RecordOpens();
        FaultInjector::RecordPlaces();
    }
    SweepOutcome outcome;
    bool writesBack = false;
    {
        const BeforeCommit atCommit([&](const std::vector<fs::path>& targets) { other.AtCommit(targets); });
        const PressHook atPress([&](const std::string& button, bool last) { other.AtPress(button, last); });
        const StepHook atStep([&] { other.AtFirstStep(); });
        outcome = sweep.run();
        for (const FilePlace& place : FaultInjector::Places(files::FileOp::Write)) {
            writesBack = writesBack || there.contains((place.copiedFrom.empty() ? place.file : place.copiedFrom).lexically_normal());
        }
    }
    FaultInjector::Clear();
    const std::vector<std::vector<fs::path>>& commits = other.Commits();
    summary.commits += static_cast<int>(commits.size());
    summary.presses += other.Presses();
    const std::string otherProgram = Gb("其它程序");
    const auto said = [&](const std::string& words) {
        return std::any_of(outcome.messages.begin(), outcome.messages.end(),
                           [&](const std::string& m) { return m.find(words) != std::string::npos; });
    };
    // A run that its targets made meanwhile stopped keeps them: what it did is looked at below.
    if (pass != Pass::TargetsAtFirstStep && commits.empty() && !writesBack) {
        // With no save before its commits, the run has nothing of another program's to say.
        EXPECT_TRUE(!sweep.commits || (pass != Pass::AtCommitsOnly && said(otherProgram)))
            << sweep.name << " commits nothing and writes into no file that was there"
            << (pass == Pass::AtCommitsOnly ? " with the second program saving at its commits only" : "")
            << ", so the sweep tests nothing of it; it said:" << Listed(outcome.messages);
        std::cout << "commits nothing, writes into no file that was there; ";
    }

    const fs::path machineRoot = files::DriveTable::Instance().MachineRoot();
    for (const Save& save : other.Saves()) {
        std::ostringstream where;  // the later commits that named the file
        for (std::size_t i = static_cast<std::size_t>(save.later); i < commits.size(); ++i) {
            for (const fs::path& target : commits[i]) {
                if (target.lexically_normal() == save.file) where << " #" << i + 1;
            }
        }
        if (!where.str().empty()) ++summary.intoTargets;
        if (save.result == SaveResult::Refused) {
            ++summary.refused;
            continue;
        }
        const std::string named = TableName(save.file, save.way);
        if (save.result != SaveResult::Saved) {
            ADD_FAILURE() << sweep.name << ", " << SaveWayName(save.way) << ", " << named << ": the second program's save "
                          << save.when << " failed (" << save.error << "), neither written nor refused as held";
            continue;
        }
        ++summary.saved;
        const std::optional<std::string> now = ReadHost(save.file);
        if (now && now->find(save.marker) != std::string::npos) continue;
        // A file the run removed into the trash, or moved, keeps the save where it went.
        if (!now && !HoldingBelow(machineRoot, save.marker).empty()) continue;
        if (SaidOtherProgram(outcome.messages, save.file)) continue;
        ++summary.lost;
        const auto line = std::find_if(expected.begin(), expected.end(), [&](const StillLosesASave* l) {
            return l->way == save.way && l->file == named;
        });
        if (line != expected.end()) {
            ++summary.stillLost;
            stillFound.insert(*line);
            continue;
        }
        ADD_FAILURE() << sweep.name << ", " << SaveWayName(save.way) << ", " << named << ": another program's save "
                      << save.when << " (of " << commits.size() << " commits) is "
                      << (now ? "gone from it afterwards" : "gone with the file afterwards")
                      << (where.str().empty() ? std::string(" (no later commit named it)")
                                              : " (committed over by" + where.str() + ")")
                      << ", and the run did not say the file is in use; it said:" << Listed(outcome.messages);
    }
    return PassEnd{pass == Pass::Everywhere && other.SavedAtAPress() && said(Gb("显示后已被其它程序")), other.NewTargets()};
}

SecondProgramSummary Sweep(const SecondProgramSweep& sweep) {
    SecondProgramSummary summary;
    std::vector<const StillLosesASave*> expected;
    for (const StillLosesASave& line : sweep.stillLoses) {
        if (line.row == sweep.name) expected.push_back(&line);
    }
    std::set<const StillLosesASave*> stillFound;
    if (!sweep.startsReset) sweep.reset();
    const PassEnd first = OnePass(sweep, Pass::Everywhere, {}, expected, stillFound, summary);
    TargetsAfterSteps newTargets = first.newTargets;
    if (first.refusedAsChanged) {
        // The run refused its save, the file it showed changed at the press: run again with the
        // second program saving at its commits only, so that the commits go and meet it.
        std::cout << "refused at a press, run again saving at its commits only; ";
        sweep.reset();
        ++summary.passesAtCommits;
        newTargets.merge(OnePass(sweep, Pass::AtCommitsOnly, {}, expected, stillFound, summary).newTargets);
    }
    if (!newTargets.empty()) {
        // Files the run makes where none was, its look at them before a progress step: run again
        // with the second program making them there, between that look and the commit.
        std::cout << "run again making its " << newTargets.size() << " new targets at a progress's first step; ";
        sweep.reset();
        ++summary.passesMakingTargets;
        (void)OnePass(sweep, Pass::TargetsAtFirstStep, newTargets, expected, stillFound, summary);
    }
    for (const StillLosesASave* line : expected) {
        EXPECT_TRUE(stillFound.contains(line)) << sweep.name << ", " << SaveWayName(line->way) << ", " << line->file
                                               << " is no longer lost (" << line->why << "): mended, so its line goes";
    }
    std::cout << summary.commits << " commits, " << summary.presses << " presses; the second program saved "
              << summary.saved + summary.refused << " times (" << summary.intoTargets << " into files committed over): "
              << summary.refused << " refused as held, " << summary.lost << " lost (" << summary.stillLost
              << " of them still lost as its table says)\n";
    sweep.reset();
    return summary;
}

}  // namespace

SecondProgramSummary RunSecondProgramSweep(const SecondProgramSweep& sweep) { return Sweep(sweep); }

namespace {

// The rows of the program's main window's own buttons, which its window button sweep runs.
std::vector<const CatalogueCommand*> WindowButtons(CatalogueProgram program) {
    const std::string name = program == CatalogueProgram::Orvenda ? "Orvenda" : "Sumbrant";
    return RowsSweptBy(program, name + "WindowButtonSweepTest.SaysWhatDidNotReadOrShowsAsWithoutFaults");
}

bool IsWindowButton(const CatalogueCommand& row) {
    const std::vector<const CatalogueCommand*> buttons = WindowButtons(row.program);
    return std::find(buttons.begin(), buttons.end(), &row) != buttons.end();
}

// A button whose own sweeps press it in a fixture of their own names only the buttons they press
// (CatalogueCommand::form): how the command sweep's run reaches it from its command instead, in
// the program's command sweep fixture (a button that changes only the form's copy followed by the
// form's save, so that what it changed is committed); or, with `notRun`, why it is not run with a
// second program. For a button its command sweep presses: the steps that give it something to
// commit.
struct OwnSweepSteps {
    CatalogueProgram program;
    std::string_view path;
    std::string_view form;
    std::string_view button;
    std::string_view notRun = {};
};

constexpr CatalogueProgram kOrvenda = CatalogueProgram::Orvenda;
constexpr CatalogueProgram kSumbrant = CatalogueProgram::Sumbrant;

constexpr std::string_view kPrintsOnly = "prints or previews only: commits nothing";
constexpr std::string_view kTurnsPages = "turns the pages of a preview drawn: commits nothing";
constexpr std::string_view kAuditsOnly = "audits the figures shown, changing none: commits nothing";

constexpr OwnSweepSteps kOwnSweepSteps[] = {
    {kOrvenda, "数据库管理/数据收集/录入", "TDB_SJ TFHBBJ TFHBBJ TFHBBJ TFHBBJ TFHBBJ", "OK SzTable>5 SzTable>Return RLT CMP OK"},
    {kOrvenda, "数据应用/测算表管理/编辑", "TCSBGL TCSBBJ TCSBBJ TCSBBJ", "Start SzTable>5 SzTable>Return OK"},
    {kOrvenda, "数据应用/简表管理/编辑", "TJBBGL TJBBBJ TJBBBJ TJBBBJ", "Start SzTable>5 SzTable>Return OK"},
    {kOrvenda, "代码库管理/代码修改/存盘", "TDMBJ TDMBJ TDMBJ", "SzTable>5 SzTable>Return OK"},
    // The unloads that the loads load from, every table marked.
    {kOrvenda, "装入与卸出/测算分析装卸/开始卸出", "TCSBZX TCSBZX", "AllChiose ?OK"},
    {kOrvenda, "装入与卸出/简表装卸/开始卸出", "TCSBZX TCSBZX", "AllChiose ?OK"},
    {kOrvenda, "装入与卸出/统计结果装卸/开始卸出", "TSJKZX TSJKZX", "XZDB>F7 ?OK"},
    {kOrvenda, "装入与卸出/测算分析装卸/开始装入", "TCSBZX TCSBZX", "#1 ?OK"},
    {kOrvenda, "装入与卸出/简表装卸/开始装入", "TCSBZX TCSBZX", "#1 ?OK"},
    {kOrvenda, "装入与卸出/统计结果装卸/开始装入", "TSJKZX TSJKZX", "#1 ?OK"},
    {kOrvenda, "装入与卸出/基层参数装卸/开始装入", "TJCCSZX TJCCSZX", "#1 ?OK"},
    {kOrvenda, "装入与卸出/数据库装卸/开始卸出", "TSJKZX TSJKZX", "XZDB>F7 ?OK"},
    {kOrvenda, "装入与卸出/代码库装卸/开始装入", "TSJKZX TSJKZX TSJKZX", "#1 XZDB>F7 ?OK"},
    // The first unit's name changed, so that 存盘 has a change to save (a button its command
    // sweep presses with nothing changed).
    {kOrvenda, "数据库管理/数据收集/改企业代码/存盘", "TDB_SJ TDHDM TDHDM", "XGDM Ed2=改名 ?OK"},
    {kOrvenda, "数据库管理/数据收集/打印", "", "", "prints the unit shown: commits nothing"},
    {kOrvenda, "数据库管理/数据库管理/修改主代码", "TDB_GL TDB_GL TDB_GZDM", "#2 OK OK"},
    {kOrvenda, "代码库管理/代码表打印/翻页", "", "", kTurnsPages},
    {kOrvenda, "数据应用/产生检索结果/确定", "TPICK_DB TPICK_DB TJSB_GL TJSB_GL", "AllChiose OK FileName=TOP OK"},
    {kOrvenda, "数据应用/工作表打印/开始/翻页", "", "", kTurnsPages},
    {kOrvenda, "数据应用/测算表管理/编辑/浮动表运算与打印", "", "",
     "computes into the editor's copy and prints it, committing only a print copy of its own (a work name, removed "
     "after the print; the editor's 存盘 commits what was computed); needs floating estimation tables, which this "
     "fixture lacks"},
    {kOrvenda, "数据应用/测算表管理/编辑/浮动表运算与打印/翻页", "", "", kTurnsPages},
    {kOrvenda, "数据应用/测算表管理/打印/预览", "", "", kPrintsOnly},
    // Table 1 paired with the aggregation task's table 1, its result passed into the first unit.
    {kOrvenda, "数据应用/测算表管理/测算结果传递", "TCSBGL TCSBGL TCSBGL TCSBGL TCSJGCD", "#5 XZCSB>F7 XZHZB>F7 Start OK"},
    {kOrvenda, "数据应用/数据统计/产生/确定", "TTJBGL TTJBGL TTJBGL TTJB_CS", "#0 AllChiose OK OK"},
    {kOrvenda, "数据应用/数据统计/编辑", "TTJBGL TTJBBJ TTJBBJ TTJBBJ", "OK SzTable>5 SzTable>Return OK"},
    // The logon form shown from the mail tab, the password typed and kept.
    {kOrvenda, "数据传输/数据库传输/连接", "TSendData TSendData TDialUpNet TDialUpNet TDialUpNet", "#1 Bhwl PassWord=pw MMCheck OK"},
    {kOrvenda, "数据传输/代码库传输/电话拨号", "", "",
     "dials a modem and sends over the line: needs a line that answers (the modem simulator and a far end), which "
     "this fixture lacks; the dialog closing on the call stores the modem choice as 结束 does, whose row runs"},
    // The modem dialog shown and closed, storing the modem choice it showed.
    {kOrvenda, "数据传输/代码库传输/电话拨号/结束", "TSendData TDialUpGet", "Bhwl Exit"},
    {kOrvenda, "系统设置/基层表定义/标题来源", "", "",
     "copies another table's titles into the definition shown: commits nothing (the definition's 存盘 commits)"},
    {kOrvenda, "系统设置/企业代码定义/打空单户企业表/单户表", "", "",
     "moves, sizes and prints the unit sheet's preview: commits nothing"},
    // The TCP settings taken by the settings form, which its 确定 stores.
    {kOrvenda, "系统设置/网络传输设置/TCP设置/确定", "TQVNetWork TQVTcpIp TQVNetWork", "TcpIp OK OK"},
    {kSumbrant, "数据编辑/汇总表管理/编辑", "THZBGL THZBBJ THZBBJ THZBBJ", "Start SzTable>5 SzTable>Return OK"},
    // 运算 (its question answered), then 审核 of the figures computed, as the form's users do, then 存盘.
    {kSumbrant, "数据编辑/汇总表管理/运算", "THZBGL THZBBJ THZBBJ THZBBJ", "Start ?CMP RLT OK"},
    {kSumbrant, "装入与卸出/单表装卸/开始卸出", "TDBBZX TDBBZX", "AllChiose ?OK"},
    {kSumbrant, "装入与卸出/单表装卸/开始装入", "TDBBZX TDBBZX", "#1 ?OK"},
    {kSumbrant, "装入与卸出/汇总参数装卸/开始装入", "THZBBZX THZBBZX", "#1 ?OK"},
    {kSumbrant, "装入与卸出/汇总数据装卸/开始装入", "THZDBZX THZDBZX", "#1 ?OK"},
    {kSumbrant, "数据编辑/三维表编辑/存盘", "TSWBBJ TSWBBJ TSWBBJ", "SzTable>5 SzTable>Return OK"},
    {kSumbrant, "数据处理/数据汇总/开始", "TDBHZ TDBHZ TDBHZ", "XZDW>F7 XZBB>F7 ?Start"},
    // Months 1 to 3 accumulated, over the result of them there.
    {kSumbrant, "数据处理/数据汇总/按月累计", "TDBHZ TDBHZ TDBHZ TTJYF TTJYF TTJYF TTJYF TTJYF",
     "XZDW>F7 XZBB>F7 Ndhz XZYF>F7 XZYF>Down XZYF>Down XZYF>F7 ?OK"},
    {kSumbrant, "数据处理/上报文件管理/产生上报文件", "TDBSB TDBSB TDBSB", "XZDW>F7 XZBB>F7 ?Start"},
    // The first table comes marked: F7 takes the mark off, the second F7 marks every table.
    {kSumbrant, "数据处理/数据格式转换/开始", "TDBZH TDBZH TDBZH TDBZH", "XZDW>F7 XZBB>F7 XZBB>F7 ?Start"},
    {kSumbrant, "单表与字处理/单表管理/存盘", "TDBGL TGET_FILE_NAME TDB_BJ TDB_BJ TDB_BJ", "Start OK SzTable>5 SzTable>Return OK"},
    {kSumbrant, "单表与字处理/单表管理/审核 运算 提取", "TDBGL TGET_FILE_NAME TDB_BJ TDB_BJ TDB_BJ", "Start OK RLT CMP GET"},
    // The floating tables' editors on table 3 (C) and 2 (F) of the first unit: 运算, then 存盘.
    {kSumbrant, "数据编辑/汇总表管理/编辑/C类表审核", "", "", kAuditsOnly},
    {kSumbrant, "数据编辑/汇总表管理/编辑/C类表运算", "THZBGL THZBGL THZBGL THZCBJ THZCBJ", "XZBB>Down XZBB>Down Start CMP Save"},
    // The floating tables' prints, each from a print copy it commits beside the tables.
    {kSumbrant, "数据编辑/汇总表管理/编辑/C类表打印", "THZBGL THZBGL THZBGL THZCBJ", "XZBB>Down XZBB>Down Start PRN"},
    {kSumbrant, "数据编辑/汇总表管理/编辑/C类表打印/预览", "", "", kPrintsOnly},
    {kSumbrant, "数据编辑/汇总表管理/编辑/F类表打印", "THZBGL THZBGL THZFBJ", "XZBB>Down Start PRN"},
    {kSumbrant, "数据编辑/汇总表管理/编辑/F类表打印/翻页", "", "", kTurnsPages},
    {kSumbrant, "数据编辑/汇总表管理/编辑/F类表审核", "", "", kAuditsOnly},
    {kSumbrant, "数据编辑/汇总表管理/编辑/F类表运算", "THZBGL THZBGL THZFBJ THZFBJ", "XZBB>Down Start CMP Save"},
    {kSumbrant, "数据编辑/汇总表管理/编辑/外部数据/存盘", "THZBGL THZBGL TGET_FILE_NAME TGET_FILE_NAME THZBWJBJ THZBWJBJ THZBWJBJ",
     "XZDW>End Start Edit=WB OK SzTable>5 SzTable>Return OK"},
    {kSumbrant, "数据编辑/汇总表管理/编辑/外部数据/运算", "THZBGL THZBGL TGET_FILE_NAME TGET_FILE_NAME THZBWJBJ THZBWJBJ",
     "XZDW>End Start Edit=WB OK ?CMP OK"},
    {kSumbrant, "数据编辑/汇总表管理/编辑/外部数据/审核", "", "", kAuditsOnly},
    {kSumbrant, "数据编辑/汇总表管理/编辑/外部数据/打印", "", "", kPrintsOnly},
    {kSumbrant, "数据编辑/汇总表管理/打印", "", "", kPrintsOnly},
    {kSumbrant, "数据编辑/汇总表管理/打印/确定", "", "", kPrintsOnly},
    {kSumbrant, "打印报表/打印工作表/开始/翻页", "", "", kTurnsPages},
    {kSumbrant, "打印报表/打印明细表/翻页", "", "", kTurnsPages},
    // The logon form shown from the mail tab, the password typed and kept.
    {kSumbrant, "装入与卸出/汇总数据传输/连接", "TSendData TSendData TDialUpNet TDialUpNet TDialUpNet", "#1 Bhwl PassWord=pw MMCheck OK"},
    {kSumbrant, "装入与卸出/汇总数据传输/电话拨号/开始", "", "",
     "dials a modem: needs a line that answers (the modem simulator and a far end), which this fixture lacks; the "
     "dialog closing on the call stores the modem choice as 结束 does, whose row runs"},
    // The modem dialog shown and closed, storing the modem choice it showed.
    {kSumbrant, "装入与卸出/汇总数据传输/电话拨号/结束", "TSendData TDialUpGet", "Bhwl Exit"},
    {kSumbrant, "系统设置/网络传输设置/TCP设置/确定", "TQVNetWork TQVTcpIp TQVNetWork", "TcpIp OK OK"},
};

// Buttons no row of the catalogue names, pressed only inside a row's own sweep: run here as rows
// of their own, with the steps that reach them from their command.
constexpr CatalogueCommand kMoreRows[] = {
    {kOrvenda, 0, 0, "装入与卸出/数据库装卸/开始装入", "FloppyLoadTest.ReadFaultSweep", "", "", "TSJKZX TSJKZX TSJKZX",
     "#1 XZDB>F7 ?OK"},
};

struct SweptRows {
    std::vector<const CatalogueCommand*> rows;
    std::map<const CatalogueCommand*, std::string> names;
    std::deque<CatalogueCommand> reached;  // own-sweep rows with the steps that reach them
    std::set<const CatalogueCommand*> byOwnSteps;  // of them, those reached by kOwnSweepSteps or kMoreRows
};

const SweptRows& RowsOf(CatalogueProgram program) {
    static std::map<CatalogueProgram, SweptRows> all;
    if (const auto found = all.find(program); found != all.end()) return found->second;
    SweptRows& swept = all[program];
    std::set<std::string> taken;
    const auto add = [&](const CatalogueCommand* row, std::string name) {
        swept.rows.push_back(row);
        taken.insert(name);
        swept.names[row] = std::move(name);
    };
    for (const CatalogueCommand* row : WindowButtons(program)) add(row, WindowButtonName(*row));
    for (const CatalogueCommand* row : SweptWindowCommands(program)) add(row, CommandSweepName(*row));
    for (const CatalogueCommand* row : SweptFormButtons(program)) {
        // A button its command sweep presses with nothing to commit: with the steps that give it some.
        const auto line = std::find_if(std::begin(kOwnSweepSteps), std::end(kOwnSweepSteps), [&](const OwnSweepSteps& l) {
            return l.program == program && l.path == row->path && l.notRun.empty();
        });
        if (line == std::end(kOwnSweepSteps)) {
            add(row, CommandSweepName(*row));
            continue;
        }
        CatalogueCommand steps = *row;
        steps.form = line->form;
        steps.button = line->button;
        swept.reached.push_back(steps);
        swept.byOwnSteps.insert(&swept.reached.back());
        add(&swept.reached.back(), CommandSweepName(steps));
    }
    std::vector<const CatalogueCommand*> more;
    for (const CatalogueCommand& row : CommandCatalogue()) {
        if (!row.sweeps.empty()) more.push_back(&row);
    }
    for (const CatalogueCommand& row : kMoreRows) more.push_back(&row);
    for (const CatalogueCommand* each : more) {
        const CatalogueCommand& row = *each;
        if (row.program != program || row.button.empty() || !row.readsNoFile.empty() || CommandOfButton(row) == nullptr ||
            IsWindowButton(row)) {
            continue;
        }
        CatalogueCommand steps = row;
        bool own = std::any_of(std::begin(kMoreRows), std::end(kMoreRows), [&](const CatalogueCommand& r) { return &r == each; });
        for (const OwnSweepSteps& line : kOwnSweepSteps) {
            if (line.program != program || line.path != row.path) continue;
            steps.form = line.form;
            steps.button = line.button;
            own = true;
            if (!line.notRun.empty()) steps.button = {};
        }
        if (steps.button.empty()) continue;
        std::string name = CommandSweepName(steps);
        if (taken.contains(name)) {
            // Another row presses the same button of the command: named after the form too.
            std::string form(steps.form.substr(steps.form.rfind(' ') + 1));
            name += "_" + form;
        }
        if (taken.contains(name)) continue;  // the same presses as a row already run
        swept.reached.push_back(steps);
        if (own) swept.byOwnSteps.insert(&swept.reached.back());
        add(&swept.reached.back(), name);
    }
    return swept;
}

}  // namespace

std::vector<const CatalogueCommand*> SecondProgramSweepRows(CatalogueProgram program) { return RowsOf(program).rows; }

std::string SecondProgramSweepName(const CatalogueCommand& row) {
    const SweptRows& swept = RowsOf(row.program);
    const auto found = swept.names.find(&row);
    return found != swept.names.end() ? found->second : CommandSweepName(row);
}

void ExpectEachLineNamesARow(CatalogueProgram program, std::span<const StillLosesASave> table) {
    std::set<std::string> names;
    for (const CatalogueCommand* row : SecondProgramSweepRows(program)) names.insert(SecondProgramSweepName(*row));
    for (const StillLosesASave& line : table) {
        EXPECT_TRUE(names.contains(std::string(line.row))) << line.row << " (" << line.why << ") is no row the sweep runs";
    }
}

namespace {

// The unload whose package a load installs: the same command's "开始卸出" for its "开始装入"; for
// Orvenda's 装入新任务, the package of the task's parameters.
std::string UnloadFor(const CatalogueCommand& row) {
    if (row.path.ends_with("/开始装入")) return std::string(row.path.substr(0, row.path.rfind('/'))) + "/开始卸出";
    return {};
}

}  // namespace

bool IsLoad(const CatalogueCommand& row) { return !UnloadFor(row).empty() || row.path == "装入与卸出/装入新任务/确定"; }

bool RowCommits(const CatalogueCommand& row) {
    return IsLoad(row) || RowsOf(row.program).byOwnSteps.contains(&row);
}

void UnloadBeforeALoad(const CatalogueCommand& row, const std::function<QWidget*()>& makeWindow,
                       const std::function<void()>& dropWindow) {
    const std::string unload = UnloadFor(row);
    if (unload.empty()) return;
    for (const CatalogueCommand* other : SecondProgramSweepRows(row.program)) {
        if (other->path != unload) continue;
        const std::function<SweepOutcome()> run = CatalogueRowRun(*other, nullptr, makeWindow, dropWindow);
        if (run) (void)run();
        return;
    }
}

SecondProgramSummary RunCatalogueSecondProgramSweep(const CatalogueCommand& row, const std::vector<fs::path>& folders,
                                                    const std::function<QWidget*()>& makeWindow,
                                                    const std::function<void()>& dropWindow,
                                                    std::span<const StillLosesASave> stillLoses) {
    // The folders as the fixture made them, put back as they were: what the run shows (a list's
    // times) is held to nothing here, and no file is damaged.
    auto images = std::make_shared<std::vector<FolderImage>>();
    for (const fs::path& folder : folders) images->emplace_back(folder);
    SecondProgramSweep sweep;
    sweep.reset = [images] {
        for (const FolderImage& image : *images) image.Restore();
    };
    sweep.startsReset = true;
    sweep.run = CatalogueRowRun(row, IsWindowButton(row) ? WindowButtonPress(row) : nullptr, makeWindow, dropWindow);
    if (!sweep.run) return {};
    sweep.folders = folders;
    sweep.name = SecondProgramSweepName(row);
    sweep.stillLoses = stillLoses;
    sweep.commits = RowCommits(row);
    return RunSecondProgramSweep(sweep);
}

}  // namespace qv::test
