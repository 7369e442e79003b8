/*
 * Builds the choices a form offers for the current task as two lists kept in step, so the index a
 * user picks among the labels also finds the result name behind it. Both functions read the shared
 * task context, which has to describe the wanted task before either is called.
 */
#include "aggregation/tables/data/AggPeriodList.h"

#include "aggregation/tables/data/StatisticsResultFile.h"
#include "core/context/TaskContext.h"
#include "core/messages/PageMessages.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::optional<AggPeriodList> ListAggPeriods() {
    AggPeriodList list;
    const TaskContext& context = Context();
    const char kind = context.CurrentTask.PeriodKind;
    // These cases return an empty list, not nullopt, which is kept for a folder that failed to
    // list.
    if (context.CurrentTaskNumber == 0 || (kind != kPeriodMonthly && kind != kPeriodQuarterly)) return list;
    std::optional<std::vector<std::string>> names = StatisticsResultFile::List(context.DataFolder);
    if (!names) {
        ShowFileReadFault(context.DataFolder);
        return std::nullopt;
    }
    const std::string word = Gb(kind == kPeriodMonthly ? "月份" : "季度");
    // Period 3 of a monthly task gives " 03月份报表".
    list.entries.push_back(FormatText(" %02d%s", context.CurrentPeriod, word.c_str()) + Gb("报表"));
    list.results.emplace_back();
    for (std::string& name : *names) {
        // The label is made first, because the next line moves the name away.
        list.entries.push_back(AggResultEntry(name));
        list.results.push_back(std::move(name));
    }
    return list;
}

std::string AggResultEntry(std::string_view name) {
    const std::string word = Gb(Context().CurrentTask.PeriodKind == kPeriodMonthly ? "月份" : "季度");
    return " " + std::string(name) + word + Gb("统计结果");
}

}  // namespace qv
