/*
 * Writes a small sound meaning list into the current task and offers ways to spoil such a list,
 * each paired with the text expected from its reader.
 */
#include "testing/SpoiledMeaningList.h"

#include "core/context/TaskContext.h"
#include "core/layout/CodeLibrary.h"
#include "core/layout/CodeStructure.h"
#include "core/messages/PageMessages.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "testing/UnitTaskBuilder.h"

namespace qv::test {

void WriteSampleMeaningList() {
    WriteItemFile(Context().ParaFolder, CodeMeaningFileName(1), kCodeMeaningLength,
                  std::vector<CodeMeaningRecord>{{"U0001", Gb("朝阳区")}, {"U0003", Gb("朝阳区")},
                                                 {"U0004", Gb("丰台区")}});
}

std::string SampleMeaningListPath() { return CodeMeaningPath(1); }

// The list must be written before this call, since its bytes are read here and the cut drops the
// last 3 of them whatever the file holds later. The steps run only when `spoil` is called; two of
// them keep a reference to `machine`, which must outlive the result.
std::vector<SpoiledFile> SpoiledMeaningLists(const MachineRoot& machine, int k) {
    const std::string path = CodeMeaningPath(k);
    const std::string sound = machine.ReadFile(path);
    return {
        {"not a record file", [&machine, path] { machine.WriteFile(path, "DMJG"); }, FileDamagedText(path)},
        {"cut short", [&machine, path, sound] { machine.WriteFile(path, sound.substr(0, sound.size() - 3)); },
         FileDamagedText(path)},
        {"failing to open",
         [path] { files::FaultInjector::FailAt(files::FileOp::Open, {files::ToHostPath(path).path}); },
         FileReadFaultText(path)},
    };
}

}  // namespace qv::test
