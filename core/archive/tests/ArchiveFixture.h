/*
 * Gives the archive tests a known starting state and simple means to inspect the result. SetUp
 * makes the source, output and target folders and a current task, which PackFiles stamps as record
 * 1 when it is given none. Put and Get take Windows folders, while Picture walks a host folder, so
 * tests convert with Host first. Comparing a picture from before a call with one from after it
 * shows files added, removed or changed.
 */
#pragma once
// Shared by the archive tests: a current task, a source folder of files, a folder for archives,
// a target folder, and a picture of every file under the machine root.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/archive/PackedFileArchive.h"
#include "core/context/TaskContext.h"
#include "platform/files/FileIo.h"
#include "testing/MachineRoot.h"

namespace qv::test {

inline constexpr std::string_view kSource = "C:\\SRC\\";
inline constexpr std::string_view kOut = "C:\\OUT\\";
inline constexpr std::string_view kTarget = "C:\\T.QF3\\PARA\\";

class ArchiveFixture : public MachineRootTest {
protected:
    void SetUp() override {
        for (std::string_view folder : {kSource, kOut, kTarget}) {
            std::filesystem::create_directories(Host(folder));
        }
        TaskRecord task;
        task.Name = "TASK";
        task.Drive = 'C';
        task.FolderId = "T";
        task.PeriodKind = kPeriodMonthly;
        task.Year = "2004";
        Context().CurrentTask = task;
        Context().CurrentYearText = "2004";
        // Cleared here and in TearDown, so a fault armed by a test that stopped early cannot
        // strike the next one.
        files::FaultInjector::Clear();
    }
    void TearDown() override { files::FaultInjector::Clear(); }

    std::filesystem::path Host(std::string_view winPath) const { return machine.Host(winPath); }

    void Put(std::string_view folder, std::string_view name, const std::string& bytes) const {
        machine.WriteFile(std::string(folder) + std::string(name), bytes);
    }

    std::string Get(std::string_view folder, std::string_view name) const {
        return machine.ReadFile(std::string(folder) + std::string(name));
    }

    // Byte i is seed * 31 + i * 7 modulo 256: seed 1 gives 31, 38, 45. Different small seeds
    // differ at every position, so swapped or shifted members show.
    static std::string Bytes(std::size_t size, int seed) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i) {
            bytes[i] = static_cast<char>(seed * 31 + i * 7);
        }
        return bytes;
    }

    // Every file under `folder` (host), by its path relative to it, with its content.
    static std::map<std::string, std::string> Picture(const std::filesystem::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            // Folders are entered too, with this marker as content, so even an empty work folder
            // left behind changes the picture.
            std::string content = "<folder>";
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                std::ostringstream all;
                all << in.rdbuf();
                content = all.str();
            }
            files[std::filesystem::relative(entry.path(), folder).string()] = content;
        }
        return files;
    }
};

}  // namespace qv::test
