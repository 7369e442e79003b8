#pragma once
// The per-unit task C:\T.QF3\ of 2004 (monthly, period 3, transfer mark XY) current, a floppy
// drive A: and a shared folder C:\OUT\.

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/store/r_open.h"
#include "exchange/floppy/FloppyControlFile.h"
#include "platform/text/Gb2312.h"
#include "testing/CrashSweep.h"
#include "testing/FloppyDisks.h"
#include "testing/FolderBytes.h"
#include "testing/ReadFaultSweep.h"
#include "testing/RecordingProgress.h"
#include "testing/SentRecordFile.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

inline constexpr std::string_view kOut = "C:\\OUT\\";

class TransferFixture : public FloppyFixture {
protected:
    TransferFixture() {
        MakeUnitTaskCurrent(3);
        Context().CurrentTask.TransferMark = "XY";
        std::filesystem::create_directories(machine.Drive('C') / "OUT");
    }
    std::filesystem::path Host(std::string_view folder) const { return machine.Host(folder); }
    void PutIn(std::string_view folder, std::string_view name, const std::string& bytes) const {
        machine.WriteFile(std::string(folder) + std::string(name), bytes);
    }
    // A database of one 16-byte record in DATA, protected or not.
    void PutDatabase(std::string_view name, bool isProtected) const {
        WriteRecordBytes(Context().DataFolder, name, 16, {std::vector<std::uint8_t>(16, 'x')});
        if (isProtected) {
            r_open file(name, Context().DataFolder, kAccessUpdate);
            file.SetUserInt(1, 1);
            file.Close();
        }
    }
    // A table directory (BT.FHB, BT.HZB) of three records in PARA, as the unloads and packages
    // take it; its bytes.
    std::string PutDirectory(std::string_view name) const {
        return WriteSentRecordFile(machine, Context().ParaFolder, name, 3, 184, 7);
    }
    // A one-disk set `prefix` ("QF3PARA", "QH3DATA", ...) of another task (OTHER, mark ZZ) as
    // disk 1.
    void MakeSet(std::string_view prefix, char kind, std::string_view year, const std::map<std::string, std::string>& files) {
        PutDisk(1, prefix, kind, year, files, kDiskLast);
    }
    // Disk `n` of such a set, with the header on disk 1, ending with `status`.
    void PutDisk(int n, std::string_view prefix, char kind, std::string_view year,
                 const std::map<std::string, std::string>& files, char status) {
        FloppyControlFile control;
        if (n == 1) {
            TaskRecord header;
            header.Name = Gb("外来任务");
            header.FolderId = "OTHER";
            header.PeriodKind = kind;
            header.Year = std::string(year);
            header.TransferMark = "ZZ";
            control.Header = header;
        }
        for (const auto& [name, bytes] : files) control.Files.push_back(name);
        control.Status = status;
        disks[n] = files;
        char number[8];
        std::snprintf(number, sizeof number, ".%03d", n);
        disks[n][std::string(prefix) + number] = control.Text(n == 1 && prefix.ends_with("PARA"));
    }
    // An install of the task whose folder is `task` swept by power cuts (CrashSweep.h) over the
    // install root, its TEMP, the task's folder and its PARA; the cut points.
    int InstallCrashSweep(const std::string& task, const std::function<void()>& run) {
        const std::string root = Context().InstallRoot;
        const std::vector<std::string> folders = {root, root + "TEMP\\", task, task + "PARA\\"};
        const FolderImage installRoot(Host(root));
        CrashSweep sweep;
        sweep.reset = [&] {
            installRoot.Restore();
            std::filesystem::remove_all(Host(task));
            ClearDrive();
        };
        sweep.run = run;
        sweep.files = [&] {
            std::map<std::string, std::string> all;
            for (const std::string& folder : folders) {
                if (!std::filesystem::exists(Host(folder))) continue;
                for (auto& [name, bytes] : FolderBytes(machine, folder)) all[folder + name] = bytes;
            }
            return all;
        };
        sweep.folders = folders;
        return RunCrashSweep(sweep);
    }
    RecordingProgress progress;
};

}  // namespace qv::test
