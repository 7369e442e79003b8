#include "analysis/estimation/ResultTransfer.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "analysis/estimation/EstimationResults.h"
#include "core/blocks/ItemRecords.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileCopy.h"
#include "core/helpers/PathHelpers.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/TableParamRecord.h"
#include "core/layout/ValueFile.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/progress/Progress.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kMostUnits = 999;
constexpr int kProgressSteps = 10000;
constexpr int kFloatingUserInt = 4;
constexpr int kRowsUserInt = 2;
constexpr int kColumnsUserInt = 3;

// What the header of a result says about its records.
struct ResultShape {
    bool Floating = false;
    char Type = 0;        // floating: 'F' or 'C'
    int Values = 0;       // floating: n; fixed: doubles a record
    int RecordLength = 0;
    std::int32_t Records = 0;
};

// Nothing when the result does not open or its record length fits neither layout.
std::optional<ResultShape> ReadShape(r_open& file) {
    if (!file.IsOpen()) return std::nullopt;
    ResultShape shape;
    shape.RecordLength = file.RecordLength();
    shape.Records = std::max<std::int32_t>(file.RecordCount(), 0);
    shape.Floating = file.GetUserInt(kFloatingUserInt) == 1;
    if (!shape.Floating) {
        if (shape.RecordLength < 8 || shape.RecordLength % 8 != 0) return std::nullopt;
        shape.Values = shape.RecordLength / 8;
        return shape;
    }
    const std::int32_t columns = file.GetUserInt(kColumnsUserInt);
    shape.Type = columns > 0 ? 'F' : 'C';
    const std::int32_t n = columns > 0 ? columns : file.GetUserInt(kRowsUserInt);
    if (n < 1 || n > FloatingTableLayout::kMaxValues) return std::nullopt;
    shape.Values = n;
    if (!FloatingTableLayout::HoldsValues(shape.RecordLength, n)) return std::nullopt;
    return shape;
}

// The first `count` records of the file back to back, read a block at a time so that a header
// claiming more records than the file holds costs nothing; nothing when one cannot be read.
std::optional<std::vector<std::uint8_t>> ReadRecordsOf(r_open& file, const ResultShape& shape, std::int32_t count) {
    constexpr std::int32_t kBlock = 1024;
    const std::size_t length = static_cast<std::size_t>(shape.RecordLength);
    std::vector<std::uint8_t> bytes;
    for (std::int32_t first = 1; first <= count; first += kBlock) {
        const std::int32_t k = std::min(kBlock, count - first + 1);
        const std::size_t at = bytes.size();
        bytes.resize(at + static_cast<std::size_t>(k) * length);
        if (file.ReadRecords(first, bytes.data() + at, k) != k) return std::nullopt;
    }
    return bytes;
}

class Transfer {
public:
    Transfer(const TaskRecord& task, int unit, int unitCount, std::string_view stem)
        : task_(task), unit_(unit), unitCount_(unitCount), stem_(stem), period_(qv::Context().CurrentPeriod) {
        AggTaskPaths(task, para_, kParaPath);
        AggTaskPaths(task, data_, kDataPath);
    }

    // One pair; false when the transfer must end (memory).
    bool Pass(const TransferPair& pair, TransferOutcome& outcome, const std::function<void(std::string_view)>& label) {
        const auto skip = [&](TransferSkip reason, std::string file = {}) {
            outcome.Skipped.push_back({pair, reason, std::move(file)});
            return true;
        };
        const auto written = [&](const std::string& target) {
            written_.emplace_back(pair, target);
            ++outcome.Written;
            return true;
        };
        TableParamRecord table;
        const char letter = AggTableLetter(pair.Aggregation);
        if (letter == 0 || para_.empty() || data_.empty()) return skip(TransferSkip::NoAggregationTable);
        const TableRead read = ReadTable(pair.Aggregation, table);
        if (read == TableRead::Unread) return skip(TransferSkip::FileUnread, para_ + std::string(kAggregationTableDirectory));
        if (read == TableRead::None || !table.IsDefined() || table.Rows < 1 || table.Columns < 1) {
            return skip(TransferSkip::NoAggregationTable);
        }
        const std::string name = ResultFileName(stem_, pair.Estimation);
        if (label) label(name);
        const std::string& anal = qv::Context().AnalFolder;
        if (!FileExistsIn(name, anal)) return skip(TransferSkip::ResultMissing);
        r_open result;
        const int opened = result.Open(name, anal, kAccessRead);
        if (opened < 0) return skip(TransferSkip::FileUnread, anal + name);
        const std::optional<ResultShape> shape = ReadShape(result);
        if (!shape) return skip(TransferSkip::ResultUnreadable, name);
        const std::int64_t cells = std::int64_t{table.Rows} * table.Columns;
        if (cells > kMaxAggValueCells) return skip(TransferSkip::TooLarge);
        if (shape->Floating) {
            // A floating result fits a table of its own type whose rows (C) or columns (F) are its n.
            const int count = shape->Type == 'F' ? table.Columns : table.Rows;
            if (table.Type != shape->Type || count != shape->Values) return skip(TransferSkip::Misfit);
            std::optional<std::vector<std::uint8_t>> records;
            try {
                records = ReadRecordsOf(result, *shape, shape->Records);
            } catch (const std::bad_alloc&) {
                ShowCodedMessage(kMsgNoMemory, kMessageError);
                outcome.OutOfMemory = true;
                return false;
            }
            if (!records) return skip(TransferSkip::FileUnread, anal + name);
            // The result goes over as it is, header and all: Sumbrant reads its records' tail past.
            const std::string target = FloatingTableFileName(shape->Type, unit_, period_, letter);
            if (target.empty()) return skip(TransferSkip::TargetNotWritten);
            const std::string targetPath = files::JoinWindowsPath(data_, target);
            switch (CopyIntoWork(files::JoinWindowsPath(anal, name), work_.Fresh(targetPath))) {
                case CopyOutcome::Copied: break;
                case CopyOutcome::SourceUnread: return skip(TransferSkip::FileUnread, anal + name);
                case CopyOutcome::NotWritten: return skip(TransferSkip::TargetNotWritten, targetPath);
            }
            return written(targetPath);
        }
        if (table.Type != 'X') return skip(TransferSkip::Misfit);
        std::vector<std::uint8_t> matrix;
        std::optional<std::vector<std::uint8_t>> records;
        try {
            matrix.assign(static_cast<std::size_t>(cells) * 8, 0);
            records = ReadRecordsOf(result, *shape, std::min<std::int32_t>(shape->Records, table.Rows));
        } catch (const std::bad_alloc&) {
            ShowCodedMessage(kMsgNoMemory, kMessageError);
            outcome.OutOfMemory = true;
            return false;
        }
        if (!records) return skip(TransferSkip::FileUnread, anal + name);
        result.Close();
        // Row r of the table takes the first `columns` values of result record r, whatever the
        // record's length; what the result lacks stays 0.
        const int rows = std::min<std::int32_t>(shape->Records, table.Rows);
        const int values = std::min<int>(shape->Values, table.Columns);
        for (int r = 0; r < rows; ++r) {
            std::copy_n(records->data() + static_cast<std::size_t>(r) * shape->RecordLength, values * 8,
                        matrix.data() + static_cast<std::size_t>(r) * table.Columns * 8);
        }
        // The value file is fitted and written in a work copy, put in place with the other
        // pairs' files only when every pair went through.
        const std::string targetPath = files::JoinWindowsPath(data_, AggValueFileName(period_, letter));
        std::string work;
        switch (work_.CopyOf(targetPath, work)) {
            case WorkCopies::Made::Ready: break;
            case WorkCopies::Made::Missing: work = work_.Fresh(targetPath).WorkPath(); break;
            case WorkCopies::Made::Unread: return skip(TransferSkip::FileUnread, targetPath);
            case WorkCopies::Made::NotWritten: return skip(TransferSkip::TargetNotWritten, targetPath);
            // Held from the read to the commit: one another program holds would lose its save.
            case WorkCopies::Made::Held: return skip(TransferSkip::TargetInUse, targetPath);
        }
        if (FitValueFile(kValueFileAggregation, table.Rows, table.Columns, unitCount_, work, "", targetPath) != 1) {
            return skip(TransferSkip::TargetNotWritten, targetPath);
        }
        r_open file;
        if (file.Open(work, "", kAccessUpdate) < 0) return skip(TransferSkip::FileUnread, targetPath);
        // A unit written into a file cut short of its records would land past its end.
        if (file.IsOpen() && !file.HoldsItsRecords()) return skip(TransferSkip::TargetDamaged, targetPath);
        if (!file.IsOpen() || unit_ > file.RecordCount() || file.RecordLength() != static_cast<int>(matrix.size()) ||
            file.WriteRecord(unit_, matrix.data()) != static_cast<int>(matrix.size()) || file.Close() != 0) {
            return skip(TransferSkip::TargetNotWritten, targetPath);
        }
        return written(targetPath);
    }

    // The running units, held from here to the commit, as the person chose the unit from them;
    // else the reason no pair passes (its file in `file`).
    std::optional<TransferSkip> UnitsNotAsShown(const std::vector<std::string>& shown, std::string& file) {
        file = para_ + std::string(kRunningUnitFile);
        switch (work_.Keep(file)) {
            case WorkCopies::Made::Held: return TransferSkip::UnitsInUse;
            case WorkCopies::Made::Unread:
            case WorkCopies::Made::NotWritten: return TransferSkip::FileUnread;
            case WorkCopies::Made::Missing: return TransferSkip::UnitsChanged;
            case WorkCopies::Made::Ready: break;
        }
        const std::optional<std::vector<std::string>> now = ReadRunningUnitNames(task_);
        if (!now) return TransferSkip::FileUnread;
        if (*now != shown) return TransferSkip::UnitsChanged;
        return std::nullopt;
    }

    // Puts every pair's file in place, or none: after a pair that failed (a file that did not
    // read, a damaged one, one not written) or a failed rename, every file stays as it was and
    // no pair counts as passed.
    void Finish(TransferOutcome& outcome) {
        const bool failed = outcome.OutOfMemory ||
                            std::any_of(outcome.Skipped.begin(), outcome.Skipped.end(),
                                        [](const PassedOver& over) { return IsFailure(over.Reason); });
        if (!failed && work_.Commit()) return;
        work_.Discard();
        if (!failed) {
            for (const auto& [pair, file] : written_) outcome.Skipped.push_back({pair, TransferSkip::TargetNotWritten, file});
        }
        outcome.Written = 0;
        outcome.Undone = true;
    }

private:
    enum class TableRead { Read, None, Unread };
    // None: no directory, or no such table in it.
    TableRead ReadTable(int n, TableParamRecord& record) {
        r_open directory;
        const int opened = directory.Open(kAggregationTableDirectory, para_, kAccessRead);
        if (opened == -ENOENT) return TableRead::None;
        if (opened <= 0) return TableRead::Unread;
        if (n > directory.RecordCount()) return TableRead::None;
        return ReadTableParams(directory, n, record) == 1 ? TableRead::Read : TableRead::Unread;
    }

    static bool IsFailure(TransferSkip reason) {
        return reason == TransferSkip::ResultUnreadable || reason == TransferSkip::TargetNotWritten ||
               reason == TransferSkip::FileUnread || reason == TransferSkip::TargetDamaged ||
               reason == TransferSkip::TargetInUse || reason == TransferSkip::UnitsChanged ||
               reason == TransferSkip::UnitsInUse;
    }

    WorkCopies work_;
    std::vector<std::pair<TransferPair, std::string>> written_;  // each pair passed, with its file
    TaskRecord task_;
    int unit_;
    int unitCount_;
    std::string stem_;
    int period_;
    std::string para_;
    std::string data_;
};

}  // namespace

std::optional<std::vector<std::string>> ReadRunningUnitNames(const TaskRecord& aggregationTask) {
    std::string para;
    AggTaskPaths(aggregationTask, para, kParaPath);
    std::vector<std::string> names;
    if (para.empty() || !FileExistsIn(kRunningUnitFile, para)) return names;
    r_open file;
    const int opened = file.Open(kRunningUnitFile, para, kAccessRead);
    if (opened <= 0 && opened != -ENOENT) return std::nullopt;
    // A list counting records it does not hold is damaged, not one without units.
    if (file.IsOpen() && !file.HoldsItsRecords()) return std::nullopt;
    if (!file.IsOpen() || file.RecordLength() != kRunningUnitRecordLength) return names;
    const std::int32_t count = std::min<std::int32_t>(file.RecordCount(), kMostUnits);
    std::array<std::uint8_t, kRunningUnitRecordLength> bytes{};
    for (std::int32_t n = 1; n <= count; ++n) {
        if (file.ReadRecord(n, bytes.data()) != kRunningUnitRecordLength) return std::nullopt;
        names.push_back(RunningUnitRecord::Decode(bytes.data()).Name);
    }
    return names;
}

TransferOutcome TransferEstimationResults(const TaskRecord& aggregationTask, const std::vector<TransferPair>& pairs,
                                          int unit, const std::vector<std::string>& shownUnits, std::string_view stem,
                                          Progress& progress, const std::function<void(std::string_view gbText)>& label) {
    TransferOutcome outcome;
    if (stem.empty()) return outcome;
    const int unitCount = static_cast<int>(std::min<std::size_t>(shownUnits.size(), kMostUnits));
    if (unit < 1 || unit > unitCount) {
        // No record of the value files belongs to such a unit: every pair is passed over, by name.
        for (const TransferPair& pair : pairs) outcome.Skipped.push_back({pair, TransferSkip::UnitNotListed, {}});
        return outcome;
    }
    progress.Start(Gb("测算结果传递"), kProgressSteps, false);
    Transfer transfer(aggregationTask, unit, unitCount, stem);
    std::string unitsFile;
    if (const std::optional<TransferSkip> changed = transfer.UnitsNotAsShown(shownUnits, unitsFile)) {
        for (const TransferPair& pair : pairs) outcome.Skipped.push_back({pair, *changed, unitsFile});
        outcome.Undone = true;
        progress.Step(kProgressSteps);
        progress.End();
        return outcome;
    }
    int stepped = 0;
    for (const TransferPair& pair : pairs) {
        if (stepped < kProgressSteps) {
            progress.Step(1);
            ++stepped;
        }
        if (!transfer.Pass(pair, outcome, label)) break;
    }
    transfer.Finish(outcome);
    progress.Step(kProgressSteps - stepped);
    progress.End();
    return outcome;
}

std::string DescribePassedOver(const std::vector<PassedOver>& skipped) {
    std::string text;
    for (const PassedOver& s : skipped) {
        const char letter = AggTableLetter(s.Pair.Aggregation);
        text += Gb("(测算表") + std::to_string(s.Pair.Estimation) + Gb("→汇总表") + (letter == 0 ? '-' : letter) + ")";
        switch (s.Reason) {
            case TransferSkip::NoAggregationTable: text += Gb("汇总表未定义或为空"); break;
            case TransferSkip::ResultMissing: text += Gb("测算结果不存在"); break;
            case TransferSkip::ResultUnreadable: text += Gb("测算结果文件不能读或已损坏") + "(" + s.File + ")"; break;
            case TransferSkip::Misfit: text += Gb("测算结果与汇总表的类型或栏数不符"); break;
            case TransferSkip::TooLarge: text += Gb("汇总表超过8191格"); break;
            case TransferSkip::TargetNotWritten:
                text += s.File.empty() ? Gb("汇总表数据文件写不进") : Gb("汇总表数据文件") + FileWriteFaultText(s.File);
                break;
            case TransferSkip::UnitNotListed: text += Gb("所选运行单位不在运行单位表中"); break;
            case TransferSkip::FileUnread: text += FileReadFaultText(s.File); break;
            case TransferSkip::TargetDamaged: text += FileDamagedText(s.File); break;
            case TransferSkip::TargetInUse: text += Gb("汇总表数据文件") + FileInUseText(s.File); break;
            case TransferSkip::UnitsChanged: text += Gb("运行单位表") + s.File + Gb("已被其它程序改变,请重新选择运行单位"); break;
            case TransferSkip::UnitsInUse: text += Gb("运行单位表") + FileInUseText(s.File); break;
        }
        text += "\r\n";
    }
    return text;
}

}  // namespace qv
