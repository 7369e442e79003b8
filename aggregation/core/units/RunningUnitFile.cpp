/*
 * Reads a running-unit list whole into memory and writes or removes it whole. Reading turns the
 * record reader's result into three outcomes, so that a caller can tell a task without units from
 * a list it could not use. Writing encodes the units into one buffer and replaces the target by a
 * commit, so a unit's place in the vector becomes its record number.
 */
#include "aggregation/core/units/RunningUnitFile.h"

#include "core/helpers/PathHelpers.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/RecordFileIo.h"
#include "core/messages/PageMessages.h"
#include "platform/files/FileInfo.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

RunningUnitList ReadRunningUnitList(std::string_view name, std::string_view folder) {
    const RecordFileRead read = ReadWholeRecordFile(name, folder, kRunningUnitRecordLength, kMaxRunningUnits);
    RunningUnitList list;
    list.Damaged = read.Damaged;
    if (read.State == CodeFileState::Missing) {
        // A file that is there but does not open is refused, not absent.
        if (read.Damaged || files::FileExists(JoinPath(name, folder))) list.State = UnitFileState::Refused;
        return list;
    }
    // Units stays empty here; Damaged, copied above, is what later picks the message in
    // UnitListFaultText.
    if (read.State != CodeFileState::Read) {
        list.State = UnitFileState::Refused;
        return list;
    }
    list.State = UnitFileState::Read;
    list.Units.reserve(read.Count());
    for (std::size_t n = 0; n < read.Count(); ++n) list.Units.push_back(RunningUnitRecord::Decode(read.Record(n)));
    return list;
}

std::string UnitListFaultText(const RunningUnitList& list, std::string_view winPath) {
    return list.Damaged ? FileDamagedText(winPath) : FileReadFaultText(winPath);
}

RunningUnitList ReadRunningUnitFile(std::string_view folder) { return ReadRunningUnitList(kRunningUnitFile, folder); }

bool WriteRunningUnitFile(std::string_view folder, const std::vector<RunningUnitRecord>& units, int heldFd) {
    std::vector<std::uint8_t> bytes(units.size() * kRunningUnitRecordLength);
    // Unit i starts at byte i * 52, so the third unit (i = 2) starts at byte 104.
    for (std::size_t i = 0; i < units.size(); ++i) units[i].Encode(bytes.data() + i * kRunningUnitRecordLength);
    const std::string target = JoinPath(kRunningUnitFile, folder);
    files::ReplaceFile replace(target, files::TargetWorkSuffix(target));
    replace.HoldsTarget(heldFd);
    // Commit runs only when the work file was written whole; after a failed write the target is
    // not replaced.
    return WriteWholeRecordWork(replace, kRunningUnitRecordLength, bytes) && replace.Commit();
}

bool RemoveRunningUnitFile(std::string_view folder) {
    return files::RemoveFile(JoinPath(kRunningUnitFile, folder));
}

std::string UnitListName(std::string_view name) {
    // Without a "[" find gives npos and substr keeps the whole name; a name that starts with "["
    // shows as empty.
    return std::string(name.substr(0, name.find('[')));
}

}  // namespace qv
