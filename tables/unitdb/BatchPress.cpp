#include "tables/unitdb/BatchPress.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/database/AuditReportFile.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/DatabaseLayout.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "platform/text/Gb2312.h"
#include "tables/unitdb/BatchRuns.h"

namespace qv {

namespace {

BatchRequest RequestFor(const DatabasePress& press, const std::string& name) {
    BatchRequest request;
    request.Database = name;
    request.Expected = press.Expected;
    request.ExpectedCodeFields = press.ExpectedCodeFields;
    request.Tables = press.Tables;
    return request;
}

// Runs `batch` over the open database with the press's progress, then closes it.
template <class Batch>
int RunOne(const DatabasePress& press, const std::string& name, const Batch& batch) {
    const int result = batch(*press.Database, RequestFor(press, name), press.RunProgress());
    press.EndProgress();
    press.Database->Close();
    return result;
}

}  // namespace

int AuditDatabases(const DatabasePress& press) {
    AuditReportFile report;
    int result = kRunNothing;
    for (const std::string& name : press.Names) {
        if (const int opened = press.Open(name); opened <= 0) {
            // Named, never passed over silently.
            if (report.Open(true)) {
                report.NotOpened(FileOpenFaultText(name, opened));
                if (!report.Written()) {
                    ShowCodedMessage(kMsgNone, kMessageError, Gb("审核报告文件%s写盘错,内容不全").c_str(),
                                     std::string(kAuditReportName).c_str());
                }
                result = kRunDone;
            }
            continue;
        }
        result = RunOne(press, name, [&report](r_open& database, const BatchRequest& request, Progress& progress) {
            return AuditDatabase(database, request, report, progress);
        });
        if (result == kRunNothing || result == kRunStopped) break;
    }
    if (report.IsOpen() && !report.Close()) {
        ShowFileWriteFault(AuditReportFile::Path());
        return kRunNothing;
    }
    return result;
}

int ComputeDatabases(const DatabasePress& press) {
    WorkCopies work;
    int result = kRunNothing;
    std::vector<std::string> computed;
    std::vector<std::string> notOpened;
    for (const std::string& name : press.Names) {
        if (const int opened = press.Open(name); opened <= 0) {
            // Named in one message after the press, which ends there.
            notOpened.push_back(FileOpenFaultText(name, opened));
            result = kRunNothing;
            break;
        }
        if (press.Database->GetUserInt(kDatabaseProtectedUserInt) != 0) {
            press.Database->Close();
            continue;
        }
        result = RunOne(press, name, [&work](r_open& database, const BatchRequest& request, Progress& progress) {
            return ComputeDatabase(database, request, progress, work);
        });
        if (result == kRunNothing || result == kRunStopped) break;
        computed.push_back(name);
    }
    if (result == kRunDone && !work.Commit()) {
        const std::string& failed = work.FailedTarget();
        result = SayNotWritten(failed.substr(std::min(failed.size(), Context().DataFolder.size())));
    }
    if (result != kRunDone && !computed.empty()) {
        std::string list;
        for (const std::string& name : computed) list += (list.empty() ? "" : " ") + name;
        ShowCodedMessage(kMsgNone, kMessageError, Gb("运算没有完成,这些数据库未改变: %s").c_str(), list.c_str());
    }
    if (!notOpened.empty()) {
        std::string list;
        for (const std::string& fault : notOpened) list += fault + "\n";
        ShowCodedMessage(kMsgNone, kMessageError, "%s%s", list.c_str(), Gb("以上数据库未运算").c_str());
    }
    return result;
}

}  // namespace qv
