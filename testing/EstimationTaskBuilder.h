#pragma once
// What the estimation tests put on disk: tasks of one set in two years and one of another set,
// each with the sample unit task's parameters and its own period databases, made known in
// CONFIG.QVF with the first current; estimation tables in the current task's BT.CSB; their
// formula and criteria pages saved as the definition form saves them; compiled files and task
// lists written as they stand, for the readers' own cases.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/estimation/EstimationResults.h"
#include "core/context/TaskRecord.h"
#include "core/layout/TableParamRecord.h"

namespace qv::test {

struct EstimationTasks {
    TaskRecord Current;   // "T", set S1, 2004, current
    TaskRecord LastYear;  // "P", set S1, 2003
    TaskRecord OtherSet;  // "Q", set S2, 2004
};

// Makes the three tasks (monthly, or annual with kPeriodAnnual), writes CONFIG.QVF and SET.QVF
// and makes T current in `period` (0 for an annual task).
EstimationTasks MakeEstimationTasks(int period, char periodKind = 'Y');

// Runs `body` with PARA, DATA and the year text pointed at `task` and the context's period set
// to `period`; everything comes back afterwards.
void InTask(const TaskRecord& task, int period, const std::function<void()>& body);

// The database "<stem>.<yy><period letter>" of `task`: one unit per code (names 单位1, ...),
// value field k of unit i (both from 1) holding value(i, k). Returns its name.
std::string WritePeriodDatabase(const TaskRecord& task, int period, std::string_view stem,
                                const std::vector<std::string>& codes,
                                const std::function<double(int unit, int field)>& value = {});

// An estimation table's record: structure 'Y', the type, its size and scope code.
TableParamRecord EstimationTable(char type, int rows, int columns, int scope);
// Writes record n of BT.CSB and simple headers for it: `columns` value columns of 2 decimals
// after a label column, and `rows` numbered rows (type F: CSBZBTF, type C: CSBHBTC).
void WriteEstimationTable(int table, const TableParamRecord& record);

// A fixed table as the result editors show it, of type `type` (X, H, L, U or V): structure 'Y',
// main title "企业测算表[&1]", money unit "万 元", 3 valued rows of 3 value columns. Columns: 项目
// (label), 序号 ('L': the row numbers), the group head 金额 ('Z') over 甲 (N, 2 decimals) and 乙
// (F, 0), then "!合计" (N, 1 decimal, with the criteria mark). Rows: 一 (NUM 1, 1 decimal), the
// text row "#!分组" (NUM "0"), 二 (NUM 2, 0 decimals), "@三" (NUM 3, 2 decimals).
TableParamRecord WriteEditorTable(int table, char type);
// Saves the compute formulas of table n ("ST(1,3)=ST(1,1)+ST(1,2)", UTF-8) through the formula
// page, as the definition form does: source and compiled CSBCMPJG.
void SaveComputeFormulas(int table, const TableParamRecord& record, const std::vector<std::string>& utf8Lines);

// Saves the extraction formulas (UTF-8, one a line as typed) of table n through the formula
// page, and the criteria (one per item of the criteria header) through the criteria page, as
// the definition form does: source, compiled file and task list. 0 when saved, else the
// failing line.
int SaveExtractionFormulas(int table, const TableParamRecord& record, const std::vector<std::string>& utf8Lines);
int SaveCriteria(int table, const TableParamRecord& record, const std::vector<std::string>& utf8Criteria);

// Writes the text file `name` of ANAL holding `lines` (GB2312) ended by CR LF.
void WriteAnalLines(std::string_view name, const std::vector<std::string>& lines);
// Writes CSBRWB.nnn: the tasks, user integers 1 = their count, 2 = `scope`, 3 = `simultaneous`.
void WriteTaskListOfTable(int table, const std::vector<TaskRecord>& tasks, int scope, int simultaneous = 0);

// Floating tables (types F and C) of three values, their groups on three levels:
//   1 总计 level 1, flag 1 (the sum of 工业 and 商业)
//   2 工业 level 2, flag 1 (the sum of 轻工 and 重工)
//   3 轻工 level 3, flag 0 (the sum of its enterprises)
//   4 重工 level 3, flag -1 (its own stored values plus its enterprises)
//   5 商业 level 2, flag 0
// Type F: CSBHBT.nnn a 'W' name column, the 'L' ordinal column and value columns 产值 (2
// decimals), 人数 (0), 利润 (1); CSBZBTF.nnn the groups (NUM the level, DEC the flag).
// Type C: CSBZBT.nnn a text row 一、经营 then 产值, 人数, 利润 with the same decimals;
// CSBHBTC.nnn 'W' 企业名称, 'L' 行次, then the groups as 'F' items (LAYER level, DEC flag,
// WIDTH 12). Returns the table's record (structure 'Y').
TableParamRecord WriteFloatingEstimationTable(int table, char type);
// The fixture's result: every group's head with zeros except 重工 (5, 5, 5), and enterprises
// 甲厂 (1, 10, 100) and 乙厂 (2, 20, 200) under 轻工, 丙厂 (3, 30, 300) under 重工, 丁厂 (4, 40,
// 400) under 商业.
FloatingResult FloatingFixtureResult(char type);
// Writes it as result `stem` of the table (generation's 8 x n + 69-byte records).
void WriteFloatingFixtureResult(int table, char type, std::string_view stem = "CSJG");

}  // namespace qv::test
