/*
 * Turns the outcome of a totals read into either the totals or a message, so a caller that gets
 * nullopt has nothing left to report and just stops.
 */
#include "analysis/statisticsform/StatisticsResultRead.h"

#include <cerrno>

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/text/Gb2312.h"

namespace orvenda {

std::optional<qv::StatisticsTotals> ReadStatisticsResultOrSay(const std::string& name) {
    const std::string& jstj = qv::Context().JstjFolder;
    qv::StatisticsRead read = qv::ReadStatisticsTotals(name, jstj);
    switch (read.Status) {
        case qv::StatisticsReadStatus::Ok: return std::move(read.Totals);
        case qv::StatisticsReadStatus::Damaged:
            qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", name.c_str(), qv::Gb("结果文件已损坏").c_str());
            break;
        // Folder and name are simply concatenated, so JstjFolder must end in its separator.
        case qv::StatisticsReadStatus::Unreadable: qv::ShowFileReadFault(jstj + name); break;
        // The status says the file is gone, so the fault is given ENOENT, negated, as its cause.
        case qv::StatisticsReadStatus::Missing: qv::ShowFileOpenFault(jstj + name, -ENOENT); break;
    }
    return std::nullopt;
}

}  // namespace orvenda
