#include "aggregation/tables/upload/UploadSet.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "aggregation/tables/data/UploadFile.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileCopy.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "core/store/RecordFileCheck.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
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

void SayDiskError() { ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("硬盘错误/硬盘没有空间").c_str()); }

// The fixed and floating tables of BT.HZB that `tables` names, in that order; records that
// cannot be read and undefined tables are left out. A directory there that does not open (its
// header or signature refused) is named and `refused` set: no table of it is sent.
std::vector<std::pair<int, TableParamRecord>> MarkedTables(const std::vector<int>& tables, bool& refused) {
    std::vector<std::pair<int, TableParamRecord>> out;
    r_open directory;
    const int opened = directory.Open(kAggregationTableDirectory, Context().ParaFolder, kAccessRead);
    refused = opened <= 0 && opened != -ENOENT;
    if (refused) ShowFileOpenFault(files::JoinWindowsPath(Context().ParaFolder, kAggregationTableDirectory), opened);
    if (!directory.IsOpen()) return out;
    for (int n : tables) {
        TableParamRecord record;
        if (AggTableLetter(n) != 0 && ReadTableParams(directory, n, record) == 1 && record.IsDefined() &&
            (record.Type == 'X' || record.Type == 'F' || record.Type == 'C')) {
            out.emplace_back(n, record);
        }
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
    if (const files::HostPath host = files::ToHostPath(folder_)) (void)files::RemoveTree(host.path);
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
    if (!files::MakeFolder(staging)) {
        SayDiskError();
        set.Stopped = true;
        return set;
    }
    bool refused = false;
    const std::vector<std::pair<int, TableParamRecord>> marked = MarkedTables(tables, refused);
    if (refused) {
        set.Stopped = true;
        return set;
    }
    for (const auto& [n, record] : marked) {
        const char letter = AggTableLetter(n);
        AggValueFile values;
        if (record.Type == 'X') {
            const std::string name = ValueFileOf(n, resultName);
            const AggValueFile::State state = values.Open(name, context.DataFolder, false);
            // A damaged file is not sent on, nor left out without a word.
            if (state == AggValueFile::State::Damaged) {
                std::string refusal = RefuseUnwholeRecordFiles(context.DataFolder, {name}, Gb("上报"));
                if (refusal.empty()) refusal = "(" + name + ")" + Gb("文件已损坏,没有上报");
                ShowPrompt(kPromptPlain, kMessageError, "%s", refusal.c_str());
                set.Stopped = true;
                return set;
            }
            if (state != AggValueFile::State::Open || values.Units() < 1) continue;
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
                if (record.Rows < 1 || record.Columns < 1 ||
                    !values.ReadUnitAs(unit.Number, record.Rows, record.Columns, cells) ||
                    !UploadFile::WriteFixed(name, staging, record.Rows, record.Columns, cells)) {
                    SayDiskError();
                    set.Stopped = true;
                    return set;
                }
            } else {
                const std::string source = FloatingTableFile::Name(record.Type, unit.Number, context.CurrentPeriod, letter);
                if (source.empty() || !files::FileExists(context.DataFolder + source)) continue;
                // Copied byte for byte: looked at first as its readers take it.
                if (const std::string refusal = RefuseUnwholeRecordFiles(context.DataFolder, {source}, Gb("上报"));
                    !refusal.empty()) {
                    ShowPrompt(kPromptPlain, kMessageError, "%s", refusal.c_str());
                    set.Stopped = true;
                    return set;
                }
                if (!UploadFile::CopyFloating(source, context.DataFolder, name, staging)) {
                    SayDiskError();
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
    const StagingFolder staging(UploadStagingFolder());
    const UploadSet set = BuildUploadSet(staging.Folder(), units, tables, resultName);
    if (set.Stopped) return UploadOutcome::Stopped;
    if (set.Names.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("上报文件没有数据").c_str());
        return UploadOutcome::Nothing;
    }
    if (beforeCopy && !beforeCopy()) return UploadOutcome::Stopped;
    progress.Start(Gb("产生上报文件"), static_cast<int>(set.Names.size()), false);
    UploadOutcome outcome = UploadOutcome::Done;
    for (const std::string& name : set.Names) {
        if (CopyFileData(staging.Folder() + name, files::JoinWindowsPath(target, name), false) != 1) {
            ShowPrompt(kPromptPlain, kMessageError, "(%s)%s", name.c_str(), Gb("复制失败").c_str());
            outcome = UploadOutcome::Stopped;
            break;
        }
        progress.Step();
    }
    progress.End();
    return outcome;
}

UploadInput ReadUploadSet(std::string_view source, const std::vector<UploadUnit>& units, const std::vector<int>& tables,
                          std::string_view resultName, int unitCount, Progress& progress) {
    UploadInput input;
    if (units.empty() || tables.empty()) {
        input.Outcome = UploadOutcome::Nothing;
        return input;
    }
    const TaskContext& context = Context();
    progress.Start(Gb("数据上报"), static_cast<int>(units.size() * tables.size()), false);
    bool refused = false;
    const std::vector<std::pair<int, TableParamRecord>> marked = MarkedTables(tables, refused);
    if (refused) input.Outcome = UploadOutcome::Stopped;
    for (const auto& [n, record] : marked) {
        const char letter = AggTableLetter(n);
        AggValueFile values;
        const std::string valueName = ValueFileOf(n, resultName);
        if (record.Type == 'X' && (AggValueFile::Fit(record.Rows, record.Columns, unitCount, valueName, context.DataFolder) != 1 ||
                                   values.Open(valueName, context.DataFolder, true) != AggValueFile::State::Open)) {
            input.Outcome = UploadOutcome::Stopped;
            break;
        }
        bool failed = false;
        for (const UploadUnit& unit : units) {
            const std::string name = UploadFile::Name(unit.Code, {}, context.CurrentPeriod, letter);
            if (!files::IsSafeOutsideName(name)) {
                input.Refused.push_back(name);
                continue;
            }
            UploadFile::State state;
            if (record.Type == 'X') {
                std::vector<double> cells;
                state = UploadFile::ReadFixed(name, source, record.Rows, record.Columns, cells);
                if (state == UploadFile::State::Read && (unit.Number > unitCount || !values.WriteUnit(unit.Number, cells))) {
                    failed = true;
                }
            } else {
                state = UploadFile::CheckFloating(name, source, record.Type, FloatingValues(record));
                const std::string target = FloatingTableFile::Name(record.Type, unit.Number, context.CurrentPeriod, letter);
                if (state == UploadFile::State::Read &&
                    (target.empty() ||
                     CopyFileData(files::JoinWindowsPath(source, name), context.DataFolder + target, false) != 1)) {
                    failed = true;
                }
            }
            if (failed) break;
            if (state == UploadFile::State::Refused) input.Refused.push_back(name);
            if (state == UploadFile::State::Read) {
                ++input.Read;
                progress.Step();
            }
        }
        if (record.Type == 'X' && !values.Close()) failed = true;
        if (failed) {
            SayDiskError();
            input.Outcome = UploadOutcome::Stopped;
            break;
        }
    }
    progress.End();
    if (!input.Refused.empty()) {
        std::string list;
        for (const std::string& name : input.Refused) list += (list.empty() ? "" : " ") + name;
        ShowPrompt(kPromptPlain, kMessageError, "%s\n%s", Gb("下列上报文件不对,没有报入:").c_str(), list.c_str());
    }
    return input;
}

}  // namespace qv
