/*
 * Prepares folders, the shared context's year and the fault injector around each test; a derived
 * fixture overriding SetUp or TearDown must call these too.
 */
#include "testing/TaskFolderTest.h"

#include <filesystem>

#include "core/context/TaskContext.h"
#include "platform/files/FileIo.h"

namespace qv::test {

void TaskFolderTest::SetUp() {
    std::filesystem::create_directories(machine.Drive('C') / "QV3" / "TEMP");
    std::filesystem::create_directories(machine.Drive('C') / "ABC.QF3" / "DATA");
    Context().CurrentYearText = "2004";
    files::FaultInjector::Clear();
}

void TaskFolderTest::TearDown() { files::FaultInjector::Clear(); }

}  // namespace qv::test
