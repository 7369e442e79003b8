#include "analysis/statistics/StatisticsTotalsFile.h"

#include <cerrno>
#include <array>
#include <limits>
#include <string_view>

#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"

namespace qv {

namespace {

constexpr std::size_t kMostNameCharacters = 8;

}  // namespace

std::string StatisticsFileName(std::string_view name) { return std::string(name) + std::string(kStatisticsExtension); }

std::string DefaultStatisticsName(int period) {
    if (period == 0) return std::string(kDefaultStatisticsName);
    return FormatText("%s%02d", std::string(kDefaultStatisticsName).c_str(), period);
}

StatisticsNameCheck CheckStatisticsName(std::string& name) {
    const int length = CheckNameCharacters(name);
    if (length == 0) return StatisticsNameCheck::Default;
    if (length < 0 || name.size() > kMostNameCharacters) return StatisticsNameCheck::Bad;
    if (name == kDefaultStatisticsName) return StatisticsNameCheck::Default;
    return StatisticsNameCheck::Valid;
}

StatisticsRead ReadStatisticsTotals(std::string_view file, std::string_view folder) {
    StatisticsRead read;
    r_open result;
    const int opened = result.Open(file, folder, kAccessRead);
    if (!result.IsOpen()) {
        // A header the store refuses is a damaged file; any other refusal but absence is a read fault.
        if (opened == 0) read.Status = StatisticsReadStatus::Damaged;
        else if (opened != -ENOENT) read.Status = StatisticsReadStatus::Unreadable;
        return read;
    }
    read.Status = StatisticsReadStatus::Damaged;
    const std::size_t length = result.RecordLength();
    // A count its file does not hold is a cut result, even when its first record is whole. A
    // result is written plain: a header that says its records may be marked absent is not one.
    if (result.IsFlagged() || length < 8 || length % 8 != 0 || result.RecordCount() < 1 || !result.HoldsItsRecords()) {
        return read;
    }
    const std::int32_t units = result.GetUserInt(kStatisticsUnitsUserInt);
    const std::int32_t codeFields = result.GetUserInt(kStatisticsCodeFieldsUserInt);
    // The code fields are those of the databases summed: at least the main code, and with the
    // values no more fields than a database's 16-bit field count holds. Any number of units can
    // have been counted.
    const std::int64_t fields = std::int64_t{codeFields} + static_cast<std::int64_t>(length / 8);
    if (units < 1 || codeFields < 1 || fields > std::numeric_limits<std::int16_t>::max()) return read;
    std::vector<std::uint8_t> record(length);
    if (result.ReadRecord(1, record.data()) != static_cast<int>(length)) {
        if (result.HoldsItsRecords()) read.Status = StatisticsReadStatus::Unreadable;
        return read;
    }
    StatisticsTotals& totals = read.Totals;
    totals.Units = units;
    totals.CodeFields = codeFields;
    totals.Values.resize(length / 8);
    for (std::size_t i = 0; i < totals.Values.size(); ++i) totals.Values[i] = le::GetDouble(record.data() + 8 * i);
    read.Status = StatisticsReadStatus::Ok;
    return read;
}

bool WriteStatisticsTotals(std::string_view file, std::string_view folder, const StatisticsTotals& totals) {
    if (totals.Values.empty() || totals.Values.size() > static_cast<std::size_t>(kMostStatisticsValues) ||
        totals.Units < 0 || totals.CodeFields < 0) {
        return false;
    }
    files::ReplaceFile replace(files::JoinWindowsPath(folder, file));
    const std::string& work = replace.WorkPath();
    const std::size_t slash = work.find_last_of('\\');
    const std::string workFolder = slash == std::string::npos ? std::string() : work.substr(0, slash + 1);
    const std::string workName = slash == std::string::npos ? work : work.substr(slash + 1);
    const std::size_t length = totals.Values.size() * 8;
    std::vector<std::uint8_t> record(length);
    for (std::size_t i = 0; i < totals.Values.size(); ++i) le::PutDouble(record.data() + 8 * i, totals.Values[i]);
    {
        r_open out;
        if (out.Create(workName, kModeCreate, kRecordVersion, kTypePlain, static_cast<int>(length), workFolder) <= 0) {
            return false;
        }
        // The key before the record, so the record is stored scrambled as a database's are.
        if (out.Key() == 0 && out.NewKey() == 0) return false;
        if (out.SetUserInt(kStatisticsCodeFieldsUserInt, totals.CodeFields) == 0 ||
            out.SetUserInt(kStatisticsUnitsUserInt, totals.Units) == 0 ||
            out.WriteRecord(1, record.data()) != static_cast<int>(length) || out.Close() != 0) {
            return false;
        }
    }
    return replace.Commit();
}

}  // namespace qv
