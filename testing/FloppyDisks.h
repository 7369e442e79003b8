#pragma once
// A floppy drive A: whose disks a test swaps as a person does while the prompt waits: each
// disk taken out is kept by its number, and any kept disk can go back in.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "platform/files/DriveSpace.h"
#include "platform/files/FileIo.h"
#include "testing/MachineRoot.h"
#include "testing/MessageScript.h"
#include "testing/HostFileBytes.h"

namespace qv::test {

inline constexpr std::string_view kTaskData = "C:\\T.QF3\\DATA\\";

using Folder = std::map<std::string, std::string>;  // file name -> bytes

// The files of a folder, with those of its sub-folders ("SUB/X") when `deep`.
inline Folder ReadFolder(const std::filesystem::path& folder, bool deep = true) {
    Folder files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        if (!deep && name.find('/') != std::string::npos) continue;
        files[name] = HostFileBytesOrNone(entry.path());
    }
    return files;
}

inline std::string Pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 31 + i / 253) & 0xFF);
    return bytes;
}

// The disks of drive A: of a machine root.
class FloppyDisks {
public:
    explicit FloppyDisks(const MachineRoot& machine) : machine_(machine) { machine_.Drive('A'); }
    ~FloppyDisks() { files::SetDriveCapacityForTests('A', std::nullopt); }
    FloppyDisks(const FloppyDisks&) = delete;
    FloppyDisks& operator=(const FloppyDisks&) = delete;

    std::filesystem::path DriveA() const { return machine_.Drive('A'); }
    void ClearDrive() const {
        for (const auto& entry : std::filesystem::directory_iterator(DriveA())) std::filesystem::remove_all(entry.path());
    }
    // The disk in A: is taken out and kept as disk n; the drive is left empty.
    void TakeOut(int n) {
        disks[n] = ReadFolder(DriveA());
        ClearDrive();
    }
    // Disk n goes into A:.
    void Insert(int n) {
        ClearDrive();
        for (const auto& [name, bytes] : disks[n]) std::ofstream(DriveA() / name, std::ios::binary) << bytes;
    }

    std::map<int, Folder> disks;

private:
    const MachineRoot& machine_;
};

// A machine with a floppy drive and the task folder C:\T.QF3\DATA\, for tests of code
// without windows: the disk prompts are answered by a message script.
class FloppyFixture : public MachineRootTest {
protected:
    FloppyFixture() { std::filesystem::create_directories(machine.Drive('C') / "T.QF3" / "DATA"); }

    std::filesystem::path DriveA() const { return floppy.DriveA(); }
    std::filesystem::path Data() const { return machine.Host(kTaskData); }
    void Put(std::string_view name, const std::string& bytes) const {
        machine.WriteFile(std::string(kTaskData) + std::string(name), bytes);
    }
    void ClearDrive() const { floppy.ClearDrive(); }
    void TakeOut(int n) { floppy.TakeOut(n); }
    void Insert(int n) { floppy.Insert(n); }
    // Answers every disk prompt of an unload of `count` disks: disk 1 is the blank in the
    // drive, each later prompt takes the full disk out first. The last disk stays in.
    void ScriptUnload(int count, std::int64_t capacity) {
        files::SetDriveCapacityForTests('A', capacity);
        messages.Answer(ui::mrYes);
        for (int n = 2; n <= count; ++n) messages.AnswerAfter([this, n] { TakeOut(n - 1); }, ui::mrYes);
    }
    // Answers every disk prompt of a load of `count` disks, inserting each in turn.
    void ScriptLoad(int count) {
        for (int n = 1; n <= count; ++n) messages.AnswerAfter([this, n] { Insert(n); }, ui::mrYes);
    }

    FloppyDisks floppy{machine};
    std::map<int, Folder>& disks = floppy.disks;
    MessageScript messages;
};

}  // namespace qv::test
