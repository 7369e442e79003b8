#pragma once
// The formula compiler. One context is made on the caller's stack for a batch of formulas (a
// page being saved, one run of a command): the caller loads the table sizes and code fields,
// sets what its kind of formula needs (scope code, use code, estimation table, add-used-tasks
// flag) and compiles the formulas one by one. A formula text becomes the postfix text of
// CompiledFormat.h, every operand already resolved to a value number, a cell or a code function.
//
// Failures leave an error state (1 to 41) that the caller copies into FormulaErrorState and shows
// with ReportFormulaError together with the failing line.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/context/TaskRecord.h"
#include "core/formula/FormulaLines.h"
#include "core/formula/FormulaParser.h"

namespace qv {

// Formula use code for per-unit formulas (audit and compute of report tables); simple tables
// use 20, estimation extraction 30, others 70. Only this value changes the compilation.
inline constexpr int kPerUnitFormulaUse = 10;

class cffx : public FormulaParser {
public:
    static constexpr int kTableCount = 25;           // table letters A to Y
    static constexpr int kCodeFieldCount = 50;       // code fields Z1 to Z50
    static constexpr int kTaskCodeFieldCount = 25;   // code fields kept per participating task
    static constexpr int kMaxParticipatingTasks = 40;
    static constexpr int kMaxDistinctYears = 20;
    static constexpr int kMaxDistinctPeriods = 12;

    struct TableSize {
        std::int16_t Rows = 0;        // 0 with Columns 0: the table does not exist
        std::int16_t Columns = 0;
        std::int16_t FirstValue = 0;  // number of the table's first value field in a record
    };
    struct CodeField {
        std::int16_t Width = 0;       // 0: the field does not exist
        std::int16_t EnumerableDigits = 0;
    };
    struct ParticipatingTask {
        TaskRecord Task;
        std::array<TableSize, kTableCount> Tables{};
        std::array<CodeField, kTaskCodeFieldCount> CodeFields{};
    };

    cffx();

    // While one stands on this thread, every load calls it with each definitions file it reads
    // (a Windows path, there or not) before reading it: a save holds what its compile reads
    // until its commit. False stops the load as a file that did not read (UnreadFile() names it).
    class ReadHook {
    public:
        explicit ReadHook(std::function<bool(const std::string& winPath)> hook);
        ~ReadHook();
        ReadHook(const ReadHook&) = delete;
        ReadHook& operator=(const ReadHook&) = delete;
        // The innermost's answer for `winPath`; true when none stands.
        static bool Allows(const std::string& winPath);

    private:
        std::function<bool(const std::string& winPath)> hook_;
        const ReadHook* outer_;
    };

    // Clears the distinct years and periods of the last formula and the mixed flags; the
    // estimation pages call it before a second pass over the same formulas.
    void Clear();

    // Compiles `source` (upper-cased in place) into `output`. 1 with the compiled text (empty for
    // an empty or blank source), or 0 with ErrorState() set and `output` unspecified.
    int CompileFormula(std::string& source, std::string& output, int kind);

    // Loading and cross-task scope, all reading the current task context.
    // Clears the table sizes; with `load` reads BT.FHB of ParaFolder into them: table n only, or
    // every table for n = 0. 0 when the directory is missing, unreadable or holds fewer than n
    // tables; UnreadFile() names it when it is there but did not read. A table that is not
    // defined keeps rows and columns 0.
    int LoadTableParameters(int n, bool load);
    // Clears the code fields; with `load` reads DMJG.QVF of ParaFolder (none when missing). 1, or
    // 0 with no code fields when the file is there but did not read (UnreadFile() names it).
    [[nodiscard]] int LoadCodeStructure(bool load);
    // Both of the current task (table n, or every table for 0): false when either file is there
    // but did not read (UnreadFile() names it). A missing or short directory is no fault here.
    [[nodiscard]] bool LoadDefinitions(int n);
    // Keeps `scope` as the scope code and fills the participating tasks it names; 0 when a
    // cross-task scope finds fewer than two, or (none kept) a task's table directory or code
    // structure did not read (UnreadFile() names it). The context's own table sizes and code
    // fields and the task context's folders are what they were before.
    [[nodiscard]] int LoadParticipatingTasks(int scope);
    // LoadParticipatingTasks(scope), then LoadDefinitions(0): false only when a file did not read
    // (UnreadFile() names it). Too few tasks is left to the formulas that name a missing one.
    [[nodiscard]] bool LoadScopeDefinitions(int scope);
    // The file the last load found there but unread (a Windows path); empty when none.
    const std::string& UnreadFile() const { return unreadFile_; }
    // Checks a qualifier line of an estimation page ("set.year.periods:", without its "$$") and
    // makes the task it names the current participating task. `normalised` receives the line as
    // NormaliseCrossTaskHeader writes it and `periodCount` the number of periods it names.
    bool CheckTaskQualifier(std::string_view line, std::string& normalised, int& periodCount);
    // True when every value reference of a compiled text that names a year names `task`'s year.
    static bool ReferencesMatchYear(std::string_view compiled, const TaskRecord& task);
    // Reads the task list of a cross-task table (a record file of TaskRecords at the Windows
    // path `fullPath`) into the used tasks. Returns its user integer 3, or 0 (error 40).
    int LoadTableTaskList(std::string_view fullPath);

    // Element compilation: replaces `token` (a name as the tokeniser read it) by its compiled
    // operand. Each returns true, or false with the error state set.
    bool CompileElement(std::string& token);
    bool CompileTableElement(std::string& token);
    bool CompileAreaElement(std::string& token);
    bool CompileCodeOperand(std::string& token);

    // Fields the callers set and read.
    std::array<TableSize, kTableCount> Tables{};
    std::array<CodeField, kCodeFieldCount> CodeFields{};
    int FormulaUse = 0;            // kPerUnitFormulaUse or another use code
    int ScopeCode = 0;             // scope of an estimation or simple table; 0 for other uses
    bool AddUsedTasks = false;     // a formula may add a participating task to the used list
    int EstimationRows = 0;        // the estimation table of kinds 4 and 5
    int EstimationColumns = 0;
    char EstimationType = 0;       // 'X', 'H', 'F', 'L', 'C' (others are bounded like 'X')
    int CurrentParticipatingTask = 0;  // 1-based; 0 none

    int ParticipatingTaskCount() const { return taskCount_; }
    const ParticipatingTask& Participating(int i) const { return tasks_.at(i); }  // 0-based
    int UsedTaskCount() const { return usedCount_; }
    int UsedTask(int i) const { return used_.at(i); }  // 0-based index; 1-based task number
    // Set from the second distinct year or period a formula names on, until Clear.
    bool Mixed() const { return mixed_; }

private:
    // The dialect: names become elements or code operands, range ends are table or estimation
    // elements, an extraction formula and each of its branches start at an estimation cell, and
    // a formula names one year and one period unless its scope lets it name more.
    bool CompileName(std::string& token) override;
    bool CheckRangeEnd(const std::string& end) override;
    bool CheckBranchStart(bool first) override;
    bool CheckParsed() override;
    bool RequireAreaTarget();

    void NoteYear(int year);
    void NotePeriod(int period);
    bool MarkUsed(int task);
    const std::array<TableSize, kTableCount>& SizesOf(int task) const;
    static bool IsMonthlyTask();
    static bool IsQuarterlyTask();
    // ReadHook::Allows(`winPath`); false (UnreadFile() naming it) when it stops the load.
    bool MayRead(const std::string& winPath);

    std::array<ParticipatingTask, kMaxParticipatingTasks> tasks_{};
    int taskCount_ = 0;
    std::array<int, kMaxParticipatingTasks> used_{};
    int usedCount_ = 0;
    std::array<int, kMaxDistinctYears> years_{};
    int yearCount_ = 0;
    std::array<int, kMaxDistinctPeriods> periods_{};
    int periodCount_ = 0;
    bool mixed_ = false;
    std::string unreadFile_;
};

}  // namespace qv
