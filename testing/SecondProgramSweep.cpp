#include "testing/SecondProgramSweep.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "platform/files/DriveTable.h"
#include "platform/files/FileCommit.h"
#include "platform/files/FileIo.h"
#include "platform/files/ShareMode.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"
#include "testing/CommandCatalogue.h"
#include "testing/CommandSweep.h"
#include "testing/ExpectedSweepFailure.h"
#include "testing/OtherProgram.h"

namespace qv::test {

namespace {

namespace fs = std::filesystem;
using files::FaultInjector;

// What the second program writes at the end of the nth file it saves into: bytes no file of the
// fixtures holds, one file's not another's.
std::string MarkerOf(std::size_t nth) { return "\x1A<saved by another program: " + std::to_string(nth) + ">\x1A"; }

enum class SaveResult : char { Saved = 'S', Refused = 'R', Failed = 'F' };

// What the second program tells of each save, through a pipe.
struct SaidBack {
    SaveResult result = SaveResult::Saved;
    int error = 0;
};

struct Save {
    fs::path file;
    std::string marker;
    int commit = 0;  // the run's commit as which it was made (1 = the first)
    SaveResult result = SaveResult::Failed;
    int error = 0;  // the open's or write's -errno when it failed otherwise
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

std::optional<std::string> ReadHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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

// Another program saving into each of `files` as a program that has it open for writing does:
// opened for reading and writing, denying nothing, its marker written at its end, closed.
// `first`: the number of the first file's marker.
std::vector<Save> SaveAsAnotherProgram(const std::vector<fs::path>& files, std::size_t first, int commit) {
    std::vector<Save> saves;
    for (const fs::path& file : files) saves.push_back({file, MarkerOf(first + saves.size()), commit});
    int said[2];
    if (::pipe(said) != 0) {
        ADD_FAILURE() << "no pipe to the second program";
        return saves;
    }
    {
        OtherProgram other([&] {
            for (const Save& save : saves) {
                const fs::path& file = save.file;
                SaidBack how;
                const int fd = files::OpenShared(file, files::Access::ReadWrite, files::Disposition::OpenExisting,
                                                 files::Share::DenyNone);
                if (fd == -EACCES) {
                    how.result = SaveResult::Refused;
                } else if (fd < 0) {
                    how = {SaveResult::Failed, fd};
                } else {
                    struct stat st {};
                    const ssize_t wrote = ::fstat(fd, &st) == 0
                                              ? files::WriteAt(fd, save.marker.data(), save.marker.size(), st.st_size)
                                              : -errno;
                    if (wrote != static_cast<ssize_t>(save.marker.size())) how = {SaveResult::Failed, static_cast<int>(wrote)};
                    (void)files::CloseShared(fd);
                }
                (void)!::write(said[1], &how, sizeof how);
            }
        });
        ::close(said[1]);
        EXPECT_TRUE(other.WaitReady()) << "the second program ended before it saved";
        for (Save& save : saves) {
            SaidBack how;
            if (::read(said[0], &how, sizeof how) != static_cast<ssize_t>(sizeof how)) break;
            save.result = how.result;
            save.error = how.error;
        }
        other.Release();
    }
    ::close(said[0]);
    return saves;
}

// Whether a message says that `file` is in use by another program, naming it (a message names
// files in GB2312, the host in UTF-8).
bool SaidInUse(const std::vector<std::string>& messages, const fs::path& file) {
    std::string name = file.filename().string();
    std::string gb;
    if (text::TryFromUtf8(name, gb)) name = gb;
    name = text::UpperCase(name);
    const std::string inUse = Gb("正被其它程序使用");
    for (const std::string& message : messages) {
        if (message.find(inUse) != std::string::npos && text::UpperCase(message).find(name) != std::string::npos) return true;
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

SecondProgramSummary Sweep(const SecondProgramSweep& sweep) {
    SecondProgramSummary summary;
    // The clean run: a run that commits nothing loses no save of another's.
    sweep.reset();
    FaultInjector::Clear();
    {
        const BeforeCommit counting([&](const std::vector<fs::path>&) { ++summary.commits; });
        (void)sweep.run();
    }
    if (summary.commits == 0) {
        std::cout << "commits nothing\n";
        sweep.reset();
        return summary;
    }

    sweep.reset();
    const std::set<fs::path> there = FilesBelow(sweep.folders);
    std::set<fs::path> savedInto;
    std::vector<Save> saves;
    std::vector<std::vector<fs::path>> commits;  // each commit's targets
    const auto saveIntoWhatWasRead = [&](const std::vector<fs::path>& targets) {
        commits.push_back(targets);
        std::vector<fs::path> into;
        for (const fs::path& opened : FaultInjector::Opened()) {
            const fs::path file = opened.lexically_normal();
            if (!there.contains(file) || files::IsWorkFileName(file.filename().string())) continue;
            std::error_code ec;
            if (!fs::is_regular_file(file, ec) || !savedInto.insert(file).second) continue;
            into.push_back(file);
        }
        if (into.empty()) return;
        for (Save& save : SaveAsAnotherProgram(into, saves.size(), static_cast<int>(commits.size()))) {
            saves.push_back(std::move(save));
        }
    };
    FaultInjector::Clear();
    FaultInjector::RecordOpens();
    SweepOutcome outcome;
    {
        const BeforeCommit saving(saveIntoWhatWasRead);
        outcome = sweep.run();
    }
    FaultInjector::Clear();

    for (const Save& save : saves) {
        std::ostringstream where;  // the commits that named the file
        for (std::size_t i = static_cast<std::size_t>(save.commit) - 1; i < commits.size(); ++i) {
            for (const fs::path& target : commits[i]) {
                if (target.lexically_normal() == save.file) where << " #" << i + 1;
            }
        }
        if (!where.str().empty()) ++summary.intoTargets;
        if (save.result == SaveResult::Refused) {
            ++summary.refused;
            continue;
        }
        if (save.result != SaveResult::Saved) {
            ADD_FAILURE() << save.file << ": the second program's save failed (" << save.error
                          << "), neither written nor refused as held";
            continue;
        }
        ++summary.saved;
        const std::optional<std::string> now = ReadHost(save.file);
        if (now && now->find(save.marker) != std::string::npos) continue;
        // A file the run removed into the trash, or moved, keeps the save where it went.
        if (!now && !HoldingBelow(files::DriveTable::Instance().MachineRoot(), save.marker).empty()) continue;
        if (SaidInUse(outcome.messages, save.file)) continue;
        ++summary.lost;
        ADD_FAILURE() << save.file << ": another program's save into it, made as the run's commit #" << save.commit
                      << " of " << commits.size() << " started, is "
                      << (now ? "gone from it afterwards" : "gone with the file afterwards")
                      << (where.str().empty() ? std::string(" (no commit named it)") : " (committed over by" + where.str() + ")")
                      << ", and the run did not say the file is in use; it said:" << Listed(outcome.messages);
    }
    std::cout << summary.commits << " commits; the second program saved into " << summary.saved + summary.refused
              << " files the run read (" << summary.intoTargets << " of them committed over): " << summary.refused
              << " saves refused as held, " << summary.lost << " saves lost\n";
    sweep.reset();
    return summary;
}

}  // namespace

SecondProgramSummary RunSecondProgramSweep(const SecondProgramSweep& sweep) {
    if (sweep.stillLoses.empty()) return Sweep(sweep);
    SecondProgramSummary summary;
    ExpectSweepStillFinds(sweep.stillLoses, [&] { summary = Sweep(sweep); });
    return summary;
}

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

}  // namespace

std::vector<const CatalogueCommand*> SecondProgramSweepRows(CatalogueProgram program) {
    std::vector<const CatalogueCommand*> rows = WindowButtons(program);
    for (const auto& more : {SweptWindowCommands(program), SweptFormButtons(program)}) {
        rows.insert(rows.end(), more.begin(), more.end());
    }
    return rows;
}

std::string SecondProgramSweepName(const CatalogueCommand& row) {
    return IsWindowButton(row) ? WindowButtonName(row) : CommandSweepName(row);
}

void ExpectEachLineNamesARow(CatalogueProgram program, std::span<const StillLosesASave> table) {
    std::set<std::string> names;
    for (const CatalogueCommand* row : SecondProgramSweepRows(program)) names.insert(SecondProgramSweepName(*row));
    for (const StillLosesASave& line : table) {
        EXPECT_TRUE(names.contains(std::string(line.row))) << line.row << " (" << line.why << ") is no row the sweep runs";
    }
}

SecondProgramSummary RunCatalogueSecondProgramSweep(const CatalogueCommand& row, const std::vector<fs::path>& folders,
                                                    const std::function<QWidget*()>& makeWindow,
                                                    const std::function<void()>& dropWindow,
                                                    std::span<const StillLosesASave> stillLose) {
    ReadFaultSweep image;
    SweepCommandFolders(image, folders);
    SecondProgramSweep sweep;
    sweep.reset = image.reset;
    sweep.run = CatalogueRowRun(row, IsWindowButton(row) ? WindowButtonPress(row) : nullptr, makeWindow, dropWindow);
    if (!sweep.run) return {};
    sweep.folders = folders;
    const std::string name = SecondProgramSweepName(row);
    for (const StillLosesASave& line : stillLose) {
        if (line.row == name) sweep.stillLoses = line.why;
    }
    return RunSecondProgramSweep(sweep);
}

}  // namespace qv::test
