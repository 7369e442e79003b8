/*
 * Builds the mail that carries transferred task data: a subject for people, a body of fixed lines,
 * and the files as attachments. TransferMail puts it together from the task, the settings and the
 * caller's file list; mode selects the wording of both subject and body.
 */
#include "exchange/netsettings/TransferMail.h"

#include <cstdio>

#include "platform/clock/Clock.h"
#include "platform/text/Gb2312.h"

namespace qv::exchange {

namespace {

// `withPeriod` must agree with the format: true exactly when it has a %02d between year and unit,
// or the arguments no longer match. The 32 spare bytes cover the period's digits and the closing
// zero.
std::string Format(const std::string& format, const std::string& a, const std::string& b, int period, const std::string& c,
                   bool withPeriod) {
    std::vector<char> text(format.size() + a.size() + b.size() + c.size() + 32);
    if (withPeriod) {
        std::snprintf(text.data(), text.size(), format.c_str(), a.c_str(), b.c_str(), period, c.c_str());
    } else {
        std::snprintf(text.data(), text.size(), format.c_str(), a.c_str(), b.c_str(), c.c_str());
    }
    return text.data();
}

}  // namespace

std::string TransferMailSubject(int mode, const TaskRecord& task, int period, const NetworkSettingsRecord& settings) {
    const std::string unit = settings.Text(net::kUnitName);
    if (mode == kMailCodeLibraries) return Format(Gb("%s%s年代码库(%s)"), task.Name, task.Year, 0, unit, false);
    if (mode == kMailAggregatedData) {
        // Annual subjects leave the period out, monthly ones show it in two digits (3 gives "03"),
        // and every other kind is worded as a quarter.
        switch (task.PeriodKind) {
            case kPeriodAnnual: return Format(Gb("%s%s年数据(%s)"), task.Name, task.Year, 0, unit, false);
            case kPeriodMonthly: return Format(Gb("%s%s年%02d月份数据(%s)"), task.Name, task.Year, period, unit, true);
            default: return Format(Gb("%s%s年%02d季度数据(%s)"), task.Name, task.Year, period, unit, true);
        }
    }
    switch (task.PeriodKind) {
        case kPeriodAnnual: return Format(Gb("%s%s年数据库(%s)"), task.Name, task.Year, 0, unit, false);
        case kPeriodMonthly: return Format(Gb("%s%s年%02d月份数据库(%s)"), task.Name, task.Year, period, unit, true);
        default: return Format(Gb("%s%s年%02d季度数据库(%s)"), task.Name, task.Year, period, unit, true);
    }
}

std::string TransferMailBody(int mode, const TaskRecord& task) {
    // A mode that is neither of the two named ones gets "FHBDATA", just as the subject falls
    // through to its last group.
    std::string body = mode == kMailCodeLibraries ? "FHBCODE\r\n" : mode == kMailAggregatedData ? "HZBDATA\r\n" : "FHBDATA\r\n";
    body += task.Name + "\r\n";
    body += std::string(1, task.PeriodKind) + "\r\n";
    body += task.Year + "\r\n";
    return body;
}

comm::MailContent TransferMail(int mode, const TaskRecord& task, int period, const NetworkSettingsRecord& settings,
                               const std::string& recipient, const std::vector<std::string>& names,
                               const std::string& folder) {
    comm::MailContent mail;
    mail.from = settings.Text(net::kSender);
    mail.to = recipient;
    mail.gbSubject = TransferMailSubject(mode, task, period, settings);
    mail.gbBody = TransferMailBody(mode, task);
    // `folder` must end with its separator, as the name is appended directly.
    for (const std::string& name : names) mail.attachments.push_back({name, folder + name});
    mail.date = Now();
    return mail;
}

}  // namespace qv::exchange
