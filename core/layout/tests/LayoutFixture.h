/*
 * Prepares a disk and a task context before each test, and gives tests static helpers that turn
 * records in memory into the files the layout code reads. SetUp creates the folders under the test
 * machine's C drive and points the context at the same places by their C:\T.QF3 paths, so the
 * writers and the code under test meet on the same files. Builders return records that a test can
 * still change; the writers pass them to WriteItems with the record length of their kind. Fault
 * injection is shared state, so it is cleared on both sides of a test.
 */
#pragma once
// Shared by the layout tests: a machine root with a current task of the year 2004 whose folders
// exist, the layout's messages recorded, and writers for the parameter files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "testing/MessageScript.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "platform/files/DirectorySearch.h"
#include "platform/files/FileIo.h"
#include "platform/text/Gb2312.h"
#include "testing/MachineRoot.h"
#include "testing/TaskListBuilder.h"

namespace qv::test {

// Each path ends in a backslash because file names are appended to it directly.
inline constexpr std::string_view kPara = "C:\\T.QF3\\PARA\\";
inline constexpr std::string_view kCode = "C:\\T.QF3\\CODE\\";
inline constexpr std::string_view kJstj = "C:\\T.QF3\\JSTJ\\";
inline constexpr std::string_view kAnal = "C:\\T.QF3\\ANAL\\";

class LayoutFixture : public MachineRootTest {
protected:
    void SetUp() override {
        for (const char* folder : {"PARA", "DATA", "CODE", "JSTJ", "ANAL"}) {
            std::filesystem::create_directories(machine.Drive('C') / "T.QF3" / folder);
        }
        TaskContext& context = Context();
        // Must agree with the "04" that WriteColumns and WriteRows put into header names, or code
        // that takes the year from the context looks for other files.
        context.CurrentYearText = "2004";
        context.ParaFolder = kPara;
        context.CodeFolder = kCode;
        context.JstjFolder = kJstj;
        context.AnalFolder = kAnal;
        context.DataFolder = "C:\\T.QF3\\DATA\\";
        messages.AcceptNotices();
        files::FaultInjector::Clear();
    }
    void TearDown() override {
        // Runs after a failed assertion too, so a fault a test left armed does not reach the next
        // one.
        files::FaultInjector::Clear();
    }

    // A record file of `length`-byte records, each encoded by the item's Encode.
    template <typename Item>
    static void WriteItems(std::string_view folder, std::string_view name, int length, const std::vector<Item>& items) {
        // The qualifier is needed: the member hides the free function of the same name, and an
        // unqualified call would find the member itself.
        test::WriteItems(folder, name, length, items);
    }

    static void WriteCodeStructure(const std::vector<int>& widths) {
        std::vector<CodeStructureRecord> records;
        for (int width : widths) {
            CodeStructureRecord record;
            record.Name = "CODE";
            record.Width = static_cast<std::int16_t>(width);
            records.push_back(record);
        }
        WriteItems(kPara, kCodeStructureFile, kCodeStructureLength, records);
    }

    // Passing 0 as the structure gives an undefined table, the kind of record that fills an empty
    // slot in the directory.
    static TableParamRecord Table(int rows, int columns, char structure = 'Y') {
        TableParamRecord table;
        table.MainTitle = "T";
        table.Structure = structure;
        table.Rows = static_cast<std::int16_t>(rows);
        table.Columns = static_cast<std::int16_t>(columns);
        return table;
    }

    static void WriteTables(const std::vector<TableParamRecord>& tables) {
        WriteItems(kPara, kBaseTableDirectory, kTableParamLength, tables);
    }

    static std::vector<TableParamRecord> ReadTables() {
        r_open directory(kBaseTableDirectory, kPara, kAccessRead);
        std::vector<TableParamRecord> tables(static_cast<std::size_t>(directory.RecordCount()));
        for (std::size_t t = 0; t < tables.size(); ++t) {
            // Record numbers count from 1. EXPECT is used because ASSERT returns without a value,
            // which a function returning a vector cannot do.
            EXPECT_EQ(ReadTableParams(directory, static_cast<int>(t + 1), tables[t]), 1);
        }
        return tables;
    }

    static HeaderColumnItem Column(char attrib, int decimals = 0) {
        HeaderColumnItem item;
        item.Caption = "C";
        item.Layer = 1;
        item.Attrib = attrib;
        item.Dec = static_cast<std::int16_t>(decimals);
        item.Width = 10;
        return item;
    }

    // The precision goes into Lev, a signed byte, so -1 can be stored.
    static HeaderRowItem Row(const std::string& number, int decimals, int precision) {
        HeaderRowItem item;
        item.Caption = "R";
        item.Number = number;
        item.Dec = static_cast<std::int16_t>(decimals);
        item.Lev = static_cast<std::int8_t>(precision);
        return item;
    }

    // The letter selects the table: 'A' is the first, 'B' the second.
    static void WriteColumns(char letter, const std::vector<HeaderColumnItem>& items) {
        WriteItems(kPara, BaseColumnHeaderName("04", letter), kHeaderColumnItemLength, items);
    }
    static void WriteRows(char letter, const std::vector<HeaderRowItem>& items) {
        WriteItems(kPara, BaseRowHeaderName("04", letter), kHeaderRowItemLength, items);
    }

    // Names in a folder, to see that no work file is left behind.
    static std::vector<std::string> Names(std::string_view folder) {
        std::vector<std::string> names;
        for (const auto& entry : files::SearchDirectory(std::string(folder) + "*.*")) {
            names.push_back(entry.name);
        }
        return names;
    }

    MessageScript messages;
};

}  // namespace qv::test
