// Saving an aggregation audit page beside compiling its formulas alone: one wildcard formula over
// rows and columns of a 500 x 16 X table (8,000 copies, each with its condition in words and the
// cells it reads), saved by HZ_GS (compiled, rendered, both files written through work files),
// against a loop that compiles the same 8,000 copies with CompileAggFormula (goal 2). The
// compiled conditions are checked against the loop's before anything is timed. Rounds run both
// ways in turn, each keeping its best pass; the compile with words and cells alone (no files) is
// printed beside them. Only the save (or the compile) is timed: loading the page and binding the
// editor come before it, as they do for the user.
// Run by hand:  qv_agg_tables_bench [rounds]  (the files live in a temporary machine root).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/tables/AggTableDirectory.h"
#include "aggregation/tables/HZ_GS.h"
#include "core/context/TaskContext.h"
#include "core/defpages/MemoryLines.h"
#include "platform/text/Gb2312.h"
#include "testing/AuditBenchData.h"

namespace qv {
namespace {

using bench::kFolder;

constexpr int kBenchRows = 500;
constexpr int kBenchColumns = 16;

void CheckBench(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::exit(1);
    }
}

TableParamRecord BenchTable() {
    TableParamRecord table;
    table.MainTitle = "BENCH";
    table.Structure = 'Y';
    table.Type = 'X';
    table.Rows = kBenchRows;
    table.Columns = kBenchColumns;
    return table;
}

// The page loaded, bound to the editor and given the formula: what the user has before saving.
void LoadPage(sumbrant::HZ_GS& page, MemoryLines& editor) {
    page.Load(1, BenchTable());
    page.Attach(editor);
    editor.SetLines({"A(*,*)>=0", "", ""});
}

// The same copies compiled one by one.
std::vector<std::string> CompileCopies() {
    AggFormulaCompiler cx;
    ResetAggFormulaCompiler(cx);
    CheckBench(LoadAggTableSizes(cx, 1, true) != 0, "sizes loaded");
    std::vector<std::string> out;
    out.reserve(kBenchRows * kBenchColumns);
    for (int r = 1; r <= kBenchRows; ++r) {
        for (int c = 1; c <= kBenchColumns; ++c) {
            std::string text = "A(" + std::to_string(r) + "," + std::to_string(c) + ")>=0";
            std::string compiled;
            CheckBench(CompileAggFormula(cx, text, compiled, 1) == 1, "copy compiled");
            out.push_back(text::UpperCase(compiled));
        }
    }
    return out;
}

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    using namespace qv;
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    bench::BenchRoot root("qv-agg-tables-bench");
    TaskContext& context = Context();
    context.CurrentTaskNumber = 1;
    context.CurrentYearText = "2005";
    context.ParaFolder = std::string(kFolder);
    sumbrant::AggDirectory directory;
    directory.Tables = {BenchTable()};
    sumbrant::NumberAggTables(directory);
    CheckBench(sumbrant::WriteAggDirectory(directory), "directory written");

    MemoryLines editor;
    std::vector<std::string> saved;
    {
        sumbrant::HZ_GS page(sumbrant::HZ_GS::kAuditKind);
        LoadPage(page, editor);
        CheckBench(page.Save(false) == 0, "page saved");
        saved = page.Compiled();
    }
    const std::vector<std::string> plain = CompileCopies();
    // An audit copy is its compiled condition, its words and its cells.
    CheckBench(saved.size() == plain.size() * 3, "8,000 copies of three lines");
    for (std::size_t i = 0; i < plain.size(); ++i) CheckBench(saved[i * 3] == plain[i], "the same compiled conditions");

    double compileOnly = 1e9;
    for (int round = 0; round < rounds; ++round) {
        sumbrant::HZ_GS p(sumbrant::HZ_GS::kAuditKind);
        LoadPage(p, editor);
        compileOnly = std::min(compileOnly, bench::Timed([&] { CheckBench(p.CheckAndCompile() == 0, "compiled"); }));
    }
    std::printf("compile with words and cells, no files: %.4f s\n", compileOnly);
    double page = 1e9;
    double loop = 1e9;
    for (int round = 0; round < rounds; ++round) {
        sumbrant::HZ_GS p(sumbrant::HZ_GS::kAuditKind);
        LoadPage(p, editor);
        page = std::min(page, bench::Timed([&] { CheckBench(p.Save(false) == 0, "page saved"); }));
        std::vector<std::string> copies;  // freed after the timer, as the page's lines are
        loop = std::min(loop, bench::Timed([&] { copies = CompileCopies(); }));
    }
    std::printf("audit page of %d copies: save %.4f s, compile loop %.4f s, ratio %.2f (goal 2)\n",
                kBenchRows * kBenchColumns, page, loop, page / loop);
    return page / loop <= 2.0 ? 0 : 1;
}
