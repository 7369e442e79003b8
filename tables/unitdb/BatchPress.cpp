#include "tables/unitdb/BatchPress.h"

#include <string>
#include <vector>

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
    // Every database is held as it was opened until the commit, so that no other program writes
    // one meanwhile; a press that cannot hold them all ends before anything is computed.
    struct Held {
        std::string name;
        r_open file;
    };
    std::vector<Held> held;
    std::vector<std::string> notOpened;
    for (const std::string& name : press.Names) {
        if (const int opened = press.Open(name); opened <= 0) {
            // Named in one message after the press, which ends there.
            notOpened.push_back(FileOpenFaultText(name, opened));
            break;
        }
        if (press.Database->GetUserInt(kDatabaseProtectedUserInt) != 0) {
            press.Database->Close();
            continue;
        }
        held.push_back({name, std::move(*press.Database)});
    }
    WorkCopies work;
    int result = kRunNothing;
    std::vector<std::string> computed;
    if (!notOpened.empty()) held.clear();  // nothing computed
    for (Held& database : held) {
        result = ComputeDatabase(database.file, RequestFor(press, database.name), press.RunProgress(), work);
        press.EndProgress();
        if (result == kRunNothing || result == kRunStopped) break;
        computed.push_back(database.name);
    }
    // A database, or the commit's folder of records outside DATA: named whole either way.
    if (result == kRunDone && !work.Commit()) result = SayPathNotWritten(work.FailedTarget());
    held.clear();  // committed or discarded: the files are let go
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
