#pragma once
// A machine with a floppy drive A: whose disks the test swaps as a person does while the
// prompt waits: each disk taken out is kept by its number, and any kept disk can go back in.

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
        std::ifstream in(entry.path(), std::ios::binary);
        files[name] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

inline std::string Pattern(std::size_t size, int seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed) * 31 + i / 253) & 0xFF);
    return bytes;
}

class FloppyFixture : public MachineRootTest {
protected:
    FloppyFixture() {
        machine.Drive('A');
        machine.Drive('C');
        std::filesystem::create_directories(machine.Drive('C') / "T.QF3" / "DATA");
    }
    ~FloppyFixture() override { files::SetDriveCapacityForTests('A', std::nullopt); }

    std::filesystem::path DriveA() const { return machine.Drive('A'); }
    std::filesystem::path Data() const { return machine.Host(kTaskData); }

    void Put(std::string_view name, const std::string& bytes) const {
        machine.WriteFile(std::string(kTaskData) + std::string(name), bytes);
    }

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
        for (const auto& [name, bytes] : disks[n]) {
            std::ofstream(DriveA() / name, std::ios::binary) << bytes;
        }
    }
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

    MessageScript messages;
    std::map<int, Folder> disks;
};

}  // namespace qv::test
