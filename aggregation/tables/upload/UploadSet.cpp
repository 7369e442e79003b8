#include "aggregation/tables/upload/UploadSet.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <optional>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/data/UploadFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileCopy.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WorkFolder.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t') out.push_back(c);
    }
    return out;
}


// The fixed and floating tables of BT.HZB that `tables` names, in that order; undefined tables
// are left out. A directory or a marked table's record that did not read is said, naming the
// directory, and gives nothing: a table is never dropped unsaid.
std::optional<std::vector<std::pair<int, TableParamRecord>>> MarkedTables(const std::vector<int>& tables) {
    std::vector<std::pair<int, TableParamRecord>> out;
    const std::string path = Context().ParaFolder + std::string(kAggregationTableDirectory);
    r_open directory;
    const int opened = directory.Open(kAggregationTableDirectory, Context().ParaFolder, kAccessRead);
    if (opened <= 0) {
        if (opened == -ENOENT) return out;
        ShowFileOpenFault(path, opened);
        return std::nullopt;
    }
    for (int n : tables) {
        if (AggTableLetter(n) == 0) continue;
        TableParamRecord record;
        if (n > directory.RecordCount()) continue;
        if (ReadTableParams(directory, n, record) != 1) {
            ShowFileReadFault(path);
            return std::nullopt;
        }
        if (record.IsDefined() && (record.Type == 'X' || record.Type == 'F' || record.Type == 'C')) out.emplace_back(n, record);
    }
    return out;
}

// The value file of fixed table n for the period entry.
std::string ValueFileOf(int n, std::string_view resultName) {
    std::string name;
    AggDataFileName(n, resultName, name);
    return name;
}

// The values a floating table's record holds: an F table's columns, a C table's rows.
int FloatingValues(const TableParamRecord& record) { return record.Type == 'C' ? record.Rows : record.Columns; }

}  // namespace

std::vector<UploadUnit> UploadUnits(const std::vector<RunningUnitRecord>& units, std::string_view taskId) {
    std::vector<UploadUnit> out;
    for (std::size_t i = 0; i < units.size(); ++i) {
        UploadUnit unit;
        unit.Number = static_cast<int>(i) + 1;
        unit.Name = WithoutBlanks(UnitListName(units[i].Name));
        unit.Code = WithoutBlanks(units[i].Code);
        if (unit.Code.empty()) unit.Code = std::string(taskId);
        out.push_back(std::move(unit));
    }
    return out;
}

std::string UploadUnitRow(const UploadUnit& unit) {
    const std::string text = unit.Name + "(" + unit.Code + ")";
    return FormatText(" %03d. %-40s", unit.Number, text.c_str());
}

std::string UploadStagingFolder() { return Context().DataFolder + "DATA\\"; }

StagingFolder::~StagingFolder() {
    // Staged copies only: the files they were made from are kept where they were.
    (void)files::RemoveFolderTree(folder_);
}

bool CheckUploadNames(const std::vector<UploadUnit>& units, const std::vector<int>& tables) {
    const int period = Context().CurrentPeriod;
    for (const UploadUnit& unit : units) {
        for (int n : tables) {
            const char letter = AggTableLetter(n);
            if (letter == 0) continue;
            const std::string name = UploadFile::Name(unit.Code, {}, period, letter);
            if (!files::IsSafeOutsideName(name)) {
                ShowPrompt(kPromptPlain, kMessageError, "(%s)%s", name.c_str(), Gb("文件名错").c_str());
                return false;
            }
        }
    }
    for (std::size_t j = 1; j < units.size(); ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            if (text::UpperCase(units[i].Code) == text::UpperCase(units[j].Code)) {
                ShowPrompt(kPromptPlain, kMessageError, Gb("第%d、%d运行单位报出文件名相同,不能同时选择").c_str(),
                           units[i].Number, units[j].Number);
                return false;
            }
        }
    }
    return true;
}

UploadSet BuildUploadSet(std::string_view staging, const std::vector<UploadUnit>& units, const std::vector<int>& tables,
                         std::string_view resultName) {
    UploadSet set;
    const TaskContext& context = Context();
    const auto marked = MarkedTables(tables);
    if (!marked) {
        set.Stopped = true;
        return set;
    }
    if (!files::MakeFolder(staging)) {
        ShowFileWriteFault(staging);
        set.Stopped = true;
        return set;
    }
    for (const auto& [n, record] : *marked) {
        const char letter = AggTableLetter(n);
        AggValueFile values;
        if (record.Type == 'X') {
            const std::string valueName = ValueFileOf(n, resultName);
            const AggValueFile::State state = values.Open(valueName, context.DataFolder, false);
            if (state != AggValueFile::State::Open) {
                // Not there: no data yet. There but unreadable: never sent as no data.
                if (ShowValueFileFault(values, state, context.DataFolder, valueName)) {
                    set.Stopped = true;
                    return set;
                }
                continue;
            }
            if (values.Units() < 1) continue;
        }
        for (const UploadUnit& unit : units) {
            const std::string name = UploadFile::Name(unit.Code, {}, context.CurrentPeriod, letter);
            if (!files::IsSafeOutsideName(name)) {
                set.LeftOut.push_back(name);
                continue;
            }
            if (record.Type == 'X') {
                std::vector<double> cells(static_cast<std::size_t>(std::max<int>(record.Rows, 0)) *
                                          static_cast<std::size_t>(std::max<int>(record.Columns, 0)));
                if (record.Rows < 1 || record.Columns < 1) {
                    // A fixed table of no size whose value file holds units: its record is damaged.
                    ShowFileStructureFault(context.ParaFolder + std::string(kAggregationTableDirectory));
                    set.Stopped = true;
                    return set;
                }
                if (!values.ReadUnitAs(unit.Number, record.Rows, record.Columns, cells)) {
                    ShowFileReadFault(values.Path());
                    set.Stopped = true;
                    return set;
                }
                if (!UploadFile::WriteFixed(name, staging, record.Rows, record.Columns, cells)) {
                    ShowFileWriteFault(files::JoinWindowsPath(staging, name));
                    set.Stopped = true;
                    return set;
                }
            } else {
                const std::string source = FloatingTableFile::Name(record.Type, unit.Number, context.CurrentPeriod, letter);
                if (source.empty()) continue;
                // Checked as the receiver checks it: a damaged file is not sent on.
                const UploadFile::State state =
                    UploadFile::CheckFloating(source, context.DataFolder, record.Type, FloatingValues(record));
                if (state == UploadFile::State::Missing) continue;
                if (state != UploadFile::State::Read) {
                    if (state == UploadFile::State::Refused) {
                        ShowFileStructureFault(context.DataFolder + source);
                    } else {
                        ShowFileReadFault(context.DataFolder + source);
                    }
                    set.Stopped = true;
                    return set;
                }
                const CopyOutcome copied =
                    CopyFileWhole(context.DataFolder + source, files::JoinWindowsPath(staging, name));
                if (copied == CopyOutcome::SourceUnread) {
                    ShowFileReadFault(context.DataFolder + source);
                    set.Stopped = true;
                    return set;
                }
                if (copied != CopyOutcome::Copied) {
                    ShowFileWriteFault(files::JoinWindowsPath(staging, name));
                    set.Stopped = true;
                    return set;
                }
            }
            set.Names.push_back(name);
        }
    }
    return set;
}

UploadOutcome ProduceUploadFiles(const std::vector<UploadUnit>& units, const std::vector<int>& tables,
                                 std::string_view resultName, std::string_view target,
                                 const std::function<bool()>& beforeCopy, Progress& progress) {
    if (!CheckUploadNames(units, tables)) return UploadOutcome::Stopped;
    if (tables.empty() || units.empty()) return UploadOutcome::Nothing;
    // Staged under a work name: a run cut before its folder is removed leaves nothing the next
    // start takes for data (the next touch of DATA removes it).
    const files::WorkFolder staging(Context().DataFolder);
    const UploadSet set = BuildUploadSet(staging.Path(), units, tables, resultName);
    if (set.Stopped) return UploadOutcome::Stopped;
    if (set.Names.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("上报文件没有数据").c_str());
        return UploadOutcome::Nothing;
    }
    if (beforeCopy && !beforeCopy()) return UploadOutcome::Stopped;
    // Every file is copied beside its target first and all are put in place together when whole:
    // a copy, a flush or a rename that fails leaves every target as it was. Each target is held,
    // or claimed where there is none, before the first copy: another program's save or new file
    // there meanwhile is refused as in use, never written over.
    WorkCopies copies;
    for (const std::string& name : set.Names) {
        if (const DataFileFault fault = KeepForRun(copies, files::JoinWindowsPath(target, name)); !fault.empty()) {
            fault.Show();
            return UploadOutcome::Stopped;
        }
    }
    progress.Start(Gb("产生上报文件"), static_cast<int>(set.Names.size()), false);
    for (const std::string& name : set.Names) {
        const CopyOutcome copied =
            CopyIntoWork(staging.Path() + name, copies.Fresh(files::JoinWindowsPath(target, name)));
        if (copied != CopyOutcome::Copied) {
            progress.End();
            // A staged file that did not read is said as such, not as a copy that could not be written.
            if (copied == CopyOutcome::SourceUnread) {
                ShowFileReadFault(staging.Path() + name);
            } else {
                ShowFileWriteFault(files::JoinWindowsPath(target, name));
            }
            return UploadOutcome::Stopped;
        }
        progress.Step();
    }
    const bool placed = copies.Commit();
    progress.End();
    if (!placed) {
        ShowFileWriteFault(copies.FailedTarget());
        return UploadOutcome::Stopped;
    }
    return UploadOutcome::Done;
}

namespace {

// One upload read and waiting to be stored.
struct ReadUpload {
    int Table = 0;  // index into the marked tables
    int Unit = 0;
    std::vector<double> Cells;  // a fixed table's
    std::string Bytes;          // a floating table's file
};

}  // namespace

UploadInput ReadUploadSet(std::string_view source, const std::vector<UploadUnit>& units, const std::vector<int>& tables,
                          std::string_view resultName, int unitCount, Progress& progress) {
    UploadInput input;
    if (units.empty() || tables.empty()) {
        input.Outcome = UploadOutcome::Nothing;
        return input;
    }
    const TaskContext& context = Context();
    const auto marked = MarkedTables(tables);
    if (!marked) {
        input.Outcome = UploadOutcome::Stopped;
        return input;
    }
    // Every upload is read before anything is stored: one that did not read stops the run with
    // the task's data as it was.
    std::vector<ReadUpload> reads;
    for (std::size_t t = 0; t < marked->size(); ++t) {
        const auto& [n, record] = (*marked)[t];
        const char letter = AggTableLetter(n);
        for (const UploadUnit& unit : units) {
            const std::string name = UploadFile::Name(unit.Code, {}, context.CurrentPeriod, letter);
            if (!files::IsSafeOutsideName(name)) {
                input.Refused.push_back(name);
                continue;
            }
            ReadUpload read{static_cast<int>(t), unit.Number, {}, {}};
            const UploadFile::State state =
                record.Type == 'X' ? UploadFile::ReadFixed(name, source, record.Rows, record.Columns, read.Cells)
                                   : UploadFile::ReadFloating(name, source, record.Type, FloatingValues(record), read.Bytes);
            if (state == UploadFile::State::Unread) {
                ShowFileReadFault(files::JoinWindowsPath(source, name));
                input.Outcome = UploadOutcome::Stopped;
                return input;
            }
            if (state == UploadFile::State::Refused) input.Refused.push_back(name);
            if (state == UploadFile::State::Read) reads.push_back(std::move(read));
        }
    }
    // The value files fitted and every upload stored in work copies, put in place together when
    // all are whole: a fit, a write or a rename that fails leaves the task's data as it was, so
    // the input run again starts from the same files.
    WorkCopies work;
    std::vector<AggValueFile> values(marked->size());  // closed before `work` goes
    for (std::size_t t = 0; t < marked->size(); ++t) {
        const auto& [n, record] = (*marked)[t];
        if (record.Type != 'X') continue;
        const std::string valueName = ValueFileOf(n, resultName);
        const std::string path = files::JoinWindowsPath(context.DataFolder, valueName);
        std::string at = AggValueFile::FitForRun(record.Rows, record.Columns, unitCount, valueName, context.DataFolder, work);
        if (at.empty()) {
            input.Outcome = UploadOutcome::Stopped;
            return input;
        }
        if (at == path) {
            // In shape already: its units are written into a copy all the same.
            const WorkCopies::Made made = work.CopyOf(path, at);
            if (made != WorkCopies::Made::Ready) {
                if (made == WorkCopies::Made::NotWritten || made == WorkCopies::Made::Held) {
                    ShowFileWriteFault(path);
                } else {
                    ShowFileReadFault(path);
                }
                input.Outcome = UploadOutcome::Stopped;
                return input;
            }
        }
        const AggValueFile::State state = values[t].Open(at, "", true);
        if (state != AggValueFile::State::Open) {
            if (!ShowValueFileFault(values[t], state, context.DataFolder, valueName)) ShowFileWriteFault(path);
            input.Outcome = UploadOutcome::Stopped;
            return input;
        }
    }
    // Each unit's floating file is held, or claimed where there is none, before the first is
    // written: another program's save or new file there meanwhile is refused as in use, never
    // written over.
    for (const ReadUpload& read : reads) {
        const auto& [n, record] = (*marked)[static_cast<std::size_t>(read.Table)];
        if (record.Type == 'X') continue;
        const std::string target = FloatingTableFile::Name(record.Type, read.Unit, context.CurrentPeriod, AggTableLetter(n));
        if (target.empty()) continue;  // said as not written below
        if (const DataFileFault fault = KeepForRun(work, context.DataFolder + target); !fault.empty()) {
            fault.Show();
            input.Outcome = UploadOutcome::Stopped;
            return input;
        }
    }
    progress.Start(Gb("数据上报"), static_cast<int>(units.size() * tables.size()), false);
    std::string notWritten;  // the first file whose write failed
    for (const ReadUpload& read : reads) {
        const auto& [n, record] = (*marked)[static_cast<std::size_t>(read.Table)];
        if (record.Type == 'X') {
            if (read.Unit > unitCount || !values[static_cast<std::size_t>(read.Table)].WriteUnit(read.Unit, read.Cells)) {
                notWritten = files::JoinWindowsPath(context.DataFolder, ValueFileOf(n, resultName));
            }
        } else {
            const std::string target =
                FloatingTableFile::Name(record.Type, read.Unit, context.CurrentPeriod, AggTableLetter(n));
            if (target.empty() || !work.Fresh(context.DataFolder + target).WriteWork(read.Bytes)) {
                notWritten = context.DataFolder + target;
            }
        }
        if (!notWritten.empty()) break;
        ++input.Read;
        progress.Step();
    }
    for (std::size_t t = 0; t < values.size(); ++t) {
        if (values[t].IsOpen() && !values[t].Close() && notWritten.empty()) {
            notWritten = files::JoinWindowsPath(context.DataFolder, ValueFileOf((*marked)[t].first, resultName));
        }
    }
    if (notWritten.empty() && !work.Commit()) notWritten = work.FailedTarget();
    progress.End();
    if (!notWritten.empty()) {
        work.Discard();
        input.Read = 0;  // nothing was stored
        ShowFileWriteFault(notWritten);
        input.Outcome = UploadOutcome::Stopped;
    }
    if (!input.Refused.empty()) {
        std::string list;
        for (const std::string& name : input.Refused) list += (list.empty() ? "" : " ") + name;
        ShowPrompt(kPromptPlain, kMessageError, "%s\n%s", Gb("下列上报文件不对,没有报入:").c_str(), list.c_str());
    }
    return input;
}

}  // namespace qv
