// 简表打印: one table with one result is previewed; more ask once for the multi-table print
// settings and print as one job, the page numbers running on from result to result when 页码连续
// is set. Every table prints the results of the same databases, each under its own extension.

#include <optional>

#include "analysis/simple/ResultFields.h"
#include "analysis/simple/SimpleTableFiles.h"
#include "analysis/estimationmanager/ManagerLists.h"
#include "analysis/simpleform/TJBBGL.h"
#include "core/context/TaskContext.h"
#include "core/defpages/HeaderFiles.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/text/FormatText.h"
#include "platform/print/PrintFile.h"
#include "platform/print/PrintRun.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"
#include "printing/preview/TPreForm.h"
#include "printing/printsettings/TDYJCHJ2.h"

namespace orvenda {

using qv::Gb;

void TJBBGL::PrintSimpleTables(const std::vector<int>& tables, const std::vector<std::string>& names) {
    qv::PrintSettings settings;
    const bool batch = tables.size() > 1 || names.size() > 1;
    bool continuous = false;
    if (batch) {
        if (qv::ui::NewForm<qv::TDYJCHJ2>()->Execute(settings) == 0) return;
        continuous = settings.pageNumbering != 0;
        if (continuous) settings.pageNumbering = 1;
    }
    std::optional<qv::print::PrintRun> job;
    if (batch) job.emplace();
    const std::string& jstj = qv::Context().JstjFolder;
    for (const int table : tables) {
        // A table whose record did not read would be left out of the run unseen.
        const std::optional<qv::TableParamRecord> read = qv::ReadTableRecordOrSay(qv::kSimpleTableDirectory, jstj, table);
        if (!read) {
            if (job) job->Abandon();
            return;
        }
        const qv::TableParamRecord& record = *read;
        if (!record.IsDefined()) continue;
        for (const std::string& chosen : names) {
            const std::string name = qv::SimpleTableFileName(chosen.substr(0, chosen.find('.')), table);
            const int pages = PrintSimpleTable(table, record, name, !batch, batch ? &settings : nullptr);
            if (pages < 0) break;  // the table cannot print: on to the next one
            if (continuous) settings.pageNumbering += pages;
        }
    }
    if (job && !job->Finish() && !job->Left()) qv::print::ShowPrintFailed(&job->Printer());
}

int TJBBGL::PrintSimpleTable(int table, const qv::TableParamRecord& record, const std::string& name, bool preview,
                             const qv::PrintSettings* settings) {
    const std::string& jstj = qv::Context().JstjFolder;
    int read = 1;
    std::vector<qv::HeaderColumnItem> items = qv::ReadHeaderItems<qv::HeaderColumnItem>(
        qv::SimpleTableFileName(qv::kSimpleHeaderStem, table), jstj, qv::kHeaderColumnItemLength, qv::kMaxHeaderItems,
        &read);
    if (qv::HeaderFileRefused(read)) return -1;  // said, naming the file
    const std::vector<qv::FieldDescriptor> fields = items.empty() ? std::vector<qv::FieldDescriptor>{} : qv::SimplePrintFields(items);
    if (fields.empty()) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "(%03d)%s", table, Gb("表没有行表头").c_str());
        return -1;
    }
    auto form = qv::ui::NewForm<TPreForm>();
    if (settings != nullptr) form->ApplyPrintSettings(*settings);
    const std::string foot = jstj + qv::SimpleTableFileName(qv::kSimpleFootTextStem, table);
    if (form->PrintTableFromFile(record, items, preview, fields, jstj + name, foot, {}) != 1) return 0;
    return form->TotalPages();
}

}  // namespace orvenda
