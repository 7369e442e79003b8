#pragma once
// The crash sweep of a run that changes files of a few folders, each taken as it is now and put
// back before every run; every question the run asks answered Yes (a person who goes on), every
// notice taken. A record file made by the run gets a scramble key of its own each time: it is
// compared by its header without the key and its records as they read, so that two whole runs
// compare equal; every other file (and a work file, by its name) as its bytes.
//
//   const int cuts = test::SweepFolders(machine, {Context().DataFolder}, [&] { (void)RunIt(); });
//   EXPECT_GT(cuts, 6);
//
// A run that an all-or-none sweep already holds is ended the same way with its own reset and
// files: test::CrashSweepOf(sweep, {folder}).

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/store/r_open.h"
#include "platform/files/WorkNames.h"
#include "platform/messagebox/MessageBox.h"
#include "testing/AllOrNoneSweep.h"
#include "testing/CrashSweep.h"
#include "testing/FolderBytes.h"
#include "testing/MachineRoot.h"
#include "testing/ReadFaultSweep.h"
#include "testing/TrashInMachineRoot.h"

namespace qv::test {

// The files of `winFolder` by name: a keyed record file as its header without the key and its
// records read plain, any other as its bytes.
inline std::map<std::string, std::string> RecordFolderBytes(const MachineRoot& machine, const std::string& winFolder) {
    std::map<std::string, std::string> files = FolderBytes(machine, winFolder);
    for (auto& [name, bytes] : files) {
        if (files::IsWorkFileName(name) || bytes.size() < 96 || bytes.compare(2, 10, "KVLDATALIB") != 0) continue;
        r_open file;
        if (file.Open(name, winFolder, kAccessRead) <= 0 || file.Header().Key == 0) continue;
        const std::int64_t offset = std::clamp<std::int64_t>(file.Header().DataOffset, 96, static_cast<std::int64_t>(bytes.size()));
        std::string plain = bytes.substr(0, static_cast<std::size_t>(offset));
        std::fill(plain.begin() + 72, plain.begin() + 76, '\0');
        std::string record(static_cast<std::size_t>(file.RecordLength()), '\0');
        for (std::int32_t n = 1; n <= file.RecordCount(); ++n) {
            plain += file.ReadRecord(n, record.data()) == file.RecordLength() ? record : std::string("<unread>");
        }
        bytes = std::move(plain);
    }
    return files;
}

// Returns RunCrashSweep's number of cut points. `withTrash`: the run deletes into the desktop's
// trash (pointed into the machine root by a TrashInMachineRoot): it is emptied before each run,
// and an entry that is a second name of a file still in a folder shows among the files (a cut
// may lose entries of files that went, never make one of a file that stays).
inline int SweepFolders(const MachineRoot& machine, const std::vector<std::string>& winFolders,
                        const std::function<void()>& run, bool withTrash = false) {
    std::vector<FolderImage> images;
    for (const std::string& folder : winFolders) images.emplace_back(machine.Host(folder));
    const ui::MessageHandler previous = ui::SetMessageHandler([](const ui::MessageSpec& spec) {
        return static_cast<int>(spec.buttons == ui::MessageButtons::YesNo ? ui::mrYes : ui::mrOk);
    });
    CrashSweep sweep;
    sweep.reset = [&] {
        for (const FolderImage& image : images) image.Restore();
        if (withTrash) std::filesystem::remove_all(TrashInMachineRoot::Folder(machine));
    };
    sweep.run = run;
    sweep.files = [&] {
        std::map<std::string, std::string> all;
        for (const std::string& folder : winFolders) {
            if (!withTrash) break;
            for (const std::string& entry : TrashInMachineRoot::EntriesOfFilesIn(machine, machine.Host(folder))) {
                all["TRASH/" + entry] = "<an entry of a file still in " + folder + ">";
            }
        }
        // A delete that went through has its entries, also when a cut ended it part way.
        if (withTrash) {
            for (auto& [name, bytes] : TrashInMachineRoot::EntryBytes(TrashInMachineRoot::Folder(machine))) {
                all["TRASH/" + name + " entry"] = std::move(bytes);
            }
        }
        for (const std::string& folder : winFolders) {
            for (auto& [name, bytes] : RecordFolderBytes(machine, folder)) all[folder + name] = std::move(bytes);
        }
        return all;
    };
    sweep.folders = winFolders;
    const int cuts = RunCrashSweep(sweep);
    ui::SetMessageHandler(previous);
    return cuts;
}

// The run of an all-or-none sweep ended at each of its steps, `winFolders` listed after each cut;
// returns RunCrashSweep's number of cut points.
inline int CrashSweepOf(const AllOrNoneSweep& allOrNone, const std::vector<std::string>& winFolders) {
    CrashSweep sweep;
    sweep.reset = allOrNone.reset;
    sweep.run = [&] { (void)allOrNone.run(); };
    sweep.files = allOrNone.files;
    sweep.folders = winFolders;
    return RunCrashSweep(sweep);
}

}  // namespace qv::test
