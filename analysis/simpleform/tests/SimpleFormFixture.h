#pragma once
// The simple tables' forms on disk, offscreen with scripted dialogs: the estimation tests' tasks
// (T of 2004 current in month 3), table records in BT.JBB, their header, compiled formulas and
// total rows, period databases, results made by generation, and the printer writing a PDF.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>

#include "analysis/simple/SimpleTableFiles.h"
#include "analysis/simple/SimpleTableRun.h"
#include "analysis/simple/TotalRowFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/store/r_open.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "testing/EstimationTaskBuilder.h"
#include "testing/FormTest.h"
#include "testing/RecordingProgress.h"
#include "testing/UnitTaskBuilder.h"

namespace orvenda::test {

class SimpleFormFixture : public qv::test::FormTest {
protected:
    void SetUp() override {
        tasks = qv::test::MakeEstimationTasks(3);
        pdf = machine.Root() / "print.pdf";
        QPrinter& printer = qv::print::SharedPrinter();
        qv::print::PrintIntoFile(printer, pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        dialogs.AnswerEveryMessage(qv::ui::mrOk);  // notices; questions are answered where they come
    }

    // A table record: structure 'Y', the title (UTF-8), the scope and total-row mode.
    static qv::TableParamRecord SimpleRecord(const char* title, int scope = 0, bool severalRows = false) {
        qv::TableParamRecord record = qv::test::BaseTable(title, 0, 3, 'Y');
        record.ValueA = static_cast<std::int16_t>(scope);
        record.ValueB = static_cast<std::int16_t>(severalRows ? qv::kSeveralTotalRows : 0);
        return record;
    }
    static void WriteTables(const std::vector<qv::TableParamRecord>& records) {
        qv::test::WriteItemFile(qv::Context().JstjFolder, "BT.JBB", qv::kTableParamLength, records);
    }
    // The usual header: name (W 10), row number (L), income (F 2), units (N 0); and the formulas.
    void WriteTable(int table, std::vector<qv::HeaderColumnItem> items = {}) {
        if (items.empty()) {
            items = {qv::test::ColumnItem("名称", 1, 'W', 10), qv::test::ColumnItem("序号", 1, 'L', 4),
                     qv::test::ColumnItem("收入", 1, 'F', 12, 2), qv::test::ColumnItem("户数", 1, 'N', 8, 0)};
        }
        qv::test::WriteItemFile(qv::Context().JstjFolder, qv::SimpleTableFileName(qv::kSimpleHeaderStem, table),
                                qv::kHeaderColumnItemLength, items);
        WriteJstj(qv::SimpleTableFileName(qv::kSimpleCompiledStem, table), {"[Z2]", "[#001]", "[#002]"});
    }
    void WriteJstj(const std::string& name, const std::vector<std::string>& lines) const {
        std::string bytes;
        for (const std::string& line : lines) bytes += line + "\r\n";
        machine.WriteFile(qv::Context().JstjFolder + name, bytes);
    }
    // Units A1, A2, ...: value field k of unit i is 10 i + k.
    std::string WriteDatabase(const std::string& stem, int units) {
        std::vector<std::string> codes;
        for (int i = 1; i <= units; ++i) codes.push_back("A" + std::to_string(i));
        return qv::test::WritePeriodDatabase(tasks.Current, 3, stem, codes,
                                             [](int unit, int field) { return 10.0 * unit + field; });
    }
    void Generate(const std::vector<int>& tables, const std::vector<std::string>& databases) {
        qv::SimpleTableRun run;
        qv::test::RecordingProgress progress;
        run.GenerateSimpleTables(tables, databases, progress);
    }
    static qv::TableParamRecord Record(int table) {
        qv::TableParamRecord r;
        qv::r_open directory(qv::kSimpleTableDirectory, qv::Context().JstjFolder, qv::kAccessRead);
        if (directory.IsOpen()) (void)qv::ReadTableParams(directory, table, r);  // a table not there stays blank
        return r;
    }
    static int DirectoryRecords() {
        qv::r_open directory(qv::kSimpleTableDirectory, qv::Context().JstjFolder, qv::kAccessRead);
        return directory.IsOpen() ? directory.RecordCount() : -1;
    }
    bool Exists(const std::string& name) const {
        return std::filesystem::exists(machine.Host(qv::Context().JstjFolder + name));
    }
    std::vector<std::string> Said() {
        std::vector<std::string> texts;
        for (const qv::test::ShownMessage& m : dialogs.Messages()) texts.push_back(qv::text::ToUtf8(m.Trimmed()));
        return texts;
    }

    qv::test::EstimationTasks tasks;
    std::filesystem::path pdf;
};

}  // namespace orvenda::test
