#pragma once
// The formula pages of an aggregation table: audit (410) and compute (420) formulas of table n,
// or for table 0 the inter-table formulas of the task ('@' in the file names). The page keeps
// its source in PARA as HZBRLT.<yy><L> (three lines a formula: condition, message, cells to
// show) or HZBCMP.<yy><L> (one formula a line), and what the editors and runs evaluate in
// HZBRLTJG / HZBCMPJG: every copy of a wildcard formula compiled, an audit copy with its message
// (or the condition in words) and the cells it shows (or those it reads). The page flow is the
// per-unit formula pages' (FormulaPage); the compiler is the aggregation program's.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/defpages/FormulaPage.h"
#include "core/layout/TableParamRecord.h"

namespace qv {
class AggFormulaCompiler;
}  // namespace qv

namespace qv::sumbrant {

class HZ_GS : public FormulaPage {
public:
    static constexpr int kAuditKind = 410;
    static constexpr int kComputeKind = 420;
    // What a compiled instance keeps of each: at most this many bytes.
    static constexpr std::size_t kMostRenderedBytes = 2000;

    explicit HZ_GS(int kind) : kind_(kind) {}

    int Kind() const { return kind_; }

    // Keeps the table (0 or less: the inter-table formulas) and a copy of its record (on the
    // inter-table page the record of the table being defined) and loads the source file when it
    // exists, read in whole lines. The remembered caret stays.
    void Load(int table, const TableParamRecord& record) override;
    // Compiles by kind; a failure is shown (ReportAggFormulaError, with AggFormulaErrorCode set)
    // and the caret put on its first line. Returns that line (from 1), 1 when the editor cannot
    // be read, 0 when every formula compiled.
    int CheckAndCompile() override;
    // Without `temporary`: compiles (a failure is returned, nothing written), then writes the
    // source and the compiled file together and returns 0. With it: writes only TEMP\LSWJ (audit
    // formulas after "//SHGS.$$$") and returns 1. A failed write keeps the old files, says
    // "硬盘错误/硬盘没有空间" and returns 1 (0 when temporary).
    int Save(bool temporary) override;

    // Fill the compiled lines from the editor (the source lines when none is bound): 0, or the
    // failing line with AggFormulaErrorCode set (19 for a wildcard list that cannot be built).
    int CompileAudit();
    int CompileCompute();

    // The page's files in PARA: "HZBRLT.<yy><L>" and so on; empty without a current year.
    std::string SourceFileName() const;
    std::string CompiledFileName() const;
    // The compiled file of `kind` for table n, without loading the page.
    static std::string CompiledFileName(int kind, int table);

    // The wildcard steps of the compile (core/wildcards): the class of a formula (0 none, 1 rows,
    // 2 columns, 3 both in one reference, 4 both but never together); the indexes one dimension
    // (1 rows, 2 columns) runs over a table of `count`, an index list "{...}" taken out of the
    // formula (0 when none can be built); a text with one dimension's wildcards replaced.
    static int WildcardKind(std::string_view formula);
    static int WildcardIndexList(int dimension, int wildcardKind, int count, std::string& formula,
                                 std::vector<int>& indexes);
    static void SubstituteWildcard(std::string_view text, std::string& out, int index, int wildcardKind,
                                   int dimension);

    // `formula` (wildcards already substituted) of the page of table `pageTable` (0: the
    // inter-table page, which names each reference's table) in words, and the cells it reads,
    // each once ("A(3,2);A(1,2)"). `tables` holds the table records by letter, A first. The
    // words are cut on a character boundary, the cell list after a whole cell.
    static void RenderFormulaText(std::string_view formula, int pageTable, std::span<const TableParamRecord> tables,
                                  std::string& words, std::string& cells);
    // The words and the cells cut as RenderFormulaText cuts them.
    static void CutRenderedText(std::string& words, std::string& cells);

private:
    int Fail(int error, int line);
    // The error cleared, the lines to compile taken and the compiler set for the table; false
    // when the editor cannot be read.
    bool StartCompile(std::vector<std::string>& lines, AggFormulaCompiler& cx);

    int kind_;
};

}  // namespace qv::sumbrant
