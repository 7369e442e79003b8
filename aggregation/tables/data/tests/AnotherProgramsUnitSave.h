#pragma once
// Another program's 存盘 of one unit into a value file, as its table editor makes it, while this
// program stands between its read of the file and its commit.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/tables/data/AggValueFile.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "testing/AnotherProgramsSave.h"

namespace qv::test {

inline OtherSave SaveUnitInAnotherProgram(std::string_view name, std::string_view folder, int unit,
                                          const std::vector<double>& cells) {
    return SaveInAnotherProgram(files::JoinWindowsPath(folder, name), [&] {
        // As the editor says it: a file that did not read or is damaged as such, the rest as
        // not written.
        switch (WriteUnitRecordWhole(name, folder, unit, cells)) {
        case UnitRecordWrite::Written:
            return SaveEnd::Written;
        case UnitRecordWrite::Unread:
        case UnitRecordWrite::Damaged:
            return SaveEnd::SaidOtherwise;
        case UnitRecordWrite::Missing:
        case UnitRecordWrite::NotWritten:
        case UnitRecordWrite::Held:
            break;
        }
        return SaveEnd::Refused;
    });
}

// How another program writes one unit's record while a form shows the file: a run that writes
// the file open (数据汇总 into its target unit), or an editor's save of the file whole.
enum class UnitWrite { InPlace, Whole };
inline constexpr UnitWrite kUnitWrites[] = {UnitWrite::InPlace, UnitWrite::Whole};
inline const char* UnitWriteName(UnitWrite way) { return way == UnitWrite::InPlace ? "in place" : "whole"; }

// `unit`'s record of the value file written `way` by another program: true when it went in.
inline bool WriteUnitInAnotherProgram(UnitWrite way, std::string_view name, std::string_view folder, int unit,
                                      const std::vector<double>& cells) {
    if (way == UnitWrite::Whole) return SaveUnitInAnotherProgram(name, folder, unit, cells).Written;
    return RunAsAnotherProgram([&] {
        AggValueFile file;
        if (file.Open(name, folder, true) != AggValueFile::State::Open) return WriterSave::Failed;
        const bool written = file.WriteUnit(unit, cells);
        return file.Close() && written ? WriterSave::Saved : WriterSave::Failed;
    }) == WriterSave::Saved;
}

// Another program's editor stopped at the commit of its save of `unit` (the file copied and
// changed, held); FinishSave lets it go on and waits for it.
inline std::unique_ptr<OtherProgram> EditorAtItsSave(std::string_view name, std::string_view folder, int unit,
                                                     const std::vector<double>& cells) {
    auto editor = std::make_unique<OtherProgram>([&] {
        files::FaultInjector::StopNth(files::FileOp::Rename, 1);
        (void)WriteUnitRecordWhole(name, folder, unit, cells);
    });
    EXPECT_TRUE(editor->WaitStopped());
    return editor;
}

inline void FinishSave(OtherProgram& editor) {
    editor.Continue();
    EXPECT_TRUE(editor.WaitReady());
    editor.Release();
}

}  // namespace qv::test
