#pragma once
// Builds a per-unit task on disk for the tests of the forms that show, enter and print its
// tables: the task C:\T.QF3\ of the year 2004 made current, its code structure, base tables with
// their header files, and databases of n units laid out from them.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"

namespace qv::test {

inline constexpr std::string_view kUnitTaskPara = "C:\\T.QF3\\PARA\\";
inline constexpr std::string_view kUnitTaskData = "C:\\T.QF3\\DATA\\";
inline constexpr std::string_view kUnitTaskCode = "C:\\T.QF3\\CODE\\";

// Makes the task's folders and TEMP under the machine root and the task current: year 2004,
// monthly, `period`.
void MakeUnitTaskCurrent(int period = 3);

// Creates folder + name with one record per entry of `records`, each `length` bytes.
void WriteRecordBytes(std::string_view folder, std::string_view name, int length,
                      const std::vector<std::vector<std::uint8_t>>& records);

// A record file of `length`-byte records in `folder`, each made by the item's Encode.
template <typename Item>
void WriteItemFile(std::string_view folder, std::string_view name, int length, const std::vector<Item>& items);

struct CodeFieldSpec {
    std::string utf8Name;
    int width = 0;
    int enumerable = 0;
};
void WriteCodeStructure(const std::vector<CodeFieldSpec>& fields);

// BT.FHB, table n in record n.
void WriteBaseTables(const std::vector<TableParamRecord>& tables);
TableParamRecord BaseTable(std::string_view utf8Title, int rows, int columns, char structure = 'Y');

HeaderColumnItem ColumnItem(std::string_view utf8Caption, int layer, char attrib, int width, int decimals = 0);
// `precision` below 2 stores the row's values as scaled integers.
HeaderRowItem RowItem(std::string_view utf8Caption, std::string_view number, int decimals = 0, int precision = 2);
void WriteColumnHeader(char letter, const std::vector<HeaderColumnItem>& items);
void WriteRowHeader(char letter, const std::vector<HeaderRowItem>& items);

// The database "<name>.04<period letter>" in DATA laid out from the task's parameters (values A
// and B stored into BT.FHB): unit i (from 1) has the code "U%04d" and the name "单位%d", and
// value field k (from 1, over all tables) the value of `value` (0 without one). Returns the
// file's name.
std::string WriteUnitDatabase(std::string_view name, int units,
                              const std::function<double(int unit, int valueField)>& value = {});

// The sample task: code fields Z1 (10 characters, 6 enumerable) and Z2 (36); table A "&1年经营
// 情况" with a label column, a row-number column, a group head over two value columns and a
// value column of its own, and rows "一、收入" (text only), "主营", "其他", "二、支出" (text
// only), "成本"; table B a plain table of 2 rows and 2 value columns with structure 'N'.
void WriteSampleUnitTask();

// ---

template <typename Item>
void WriteItemFile(std::string_view folder, std::string_view name, int length, const std::vector<Item>& items) {
    std::vector<std::vector<std::uint8_t>> records;
    for (const Item& item : items) {
        records.emplace_back(static_cast<std::size_t>(length), 0);
        item.Encode(records.back().data());
    }
    WriteRecordBytes(folder, name, length, records);
}

}  // namespace qv::test
