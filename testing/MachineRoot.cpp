/*
 * Sets up a throwaway machine on disk and undoes it when the object goes. The constructor points
 * QV_MACHINE at a new folder, then reloads the drive table and resets the task context; the
 * destructor does the same after putting the old value back. Variable, table and context belong to
 * the whole process, so objects that overlap must be destroyed in reverse order.
 */
#include "testing/MachineRoot.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/context/TaskContext.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ProcessOwner.h"
#include "testing/HostFileBytes.h"

namespace qv::test {

MachineRoot::MachineRoot() {
    // mkdtemp overwrites the six X's in place, so the pattern must be a writable string;
    // afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-machine-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    root_ = pattern;
    if (const char* old = std::getenv("QV_MACHINE")) {
        hadMachine_ = true;
        oldMachine_ = old;
    }
    ::setenv("QV_MACHINE", root_.c_str(), 1);
    // The machine's boots are kept beside the root, not in the real machine's /var/tmp.
    files::KeepBootsIn(root_.string() + ".boots");
    std::filesystem::create_directories(root_ / "C");
    files::DriveTable::Instance().Reload();
    Context() = TaskContext{};
}

MachineRoot::~MachineRoot() {
    // The error_code overloads keep a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    std::filesystem::remove(root_.string() + ".boots", ec);
    files::KeepBootsIn({});
    if (hadMachine_) {
        ::setenv("QV_MACHINE", oldMachine_.c_str(), 1);
    } else {
        ::unsetenv("QV_MACHINE");
    }
    files::DriveTable::Instance().Reload();
    Context() = TaskContext{};
}

std::filesystem::path MachineRoot::Drive(char letter) const {
    // The cast to unsigned char matters because toupper is undefined for negative values; 'd'
    // gives the folder D.
    auto folder = root_ / std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(letter))));
    std::filesystem::create_directories(folder);
    return folder;
}

void MachineRoot::WriteDrivesIni(std::string_view text) const {
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the reload.
    std::ofstream(root_ / "drives.ini", std::ios::binary) << text;
    files::DriveTable::Instance().Reload();
}

std::filesystem::path MachineRoot::Host(std::string_view winPath) const {
    const files::UncountedCalls fixture;  // the test's look, not the operation's
    auto host = files::ToHostPath(winPath);
    EXPECT_TRUE(host) << "no host path for " << winPath;
    return host.path;
}

void MachineRoot::WriteFile(std::string_view winPath, std::string_view bytes) const {
    auto path = Host(winPath);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string MachineRoot::ReadFile(std::string_view winPath) const {
    return HostFileBytesOrNone(Host(winPath));
}

}  // namespace qv::test
