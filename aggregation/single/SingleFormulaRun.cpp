#include "aggregation/single/SingleFormulaRun.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include "aggregation/core/store/RecordBlock.h"
#include "aggregation/single/SingleFormulaCompiler.h"
#include "core/picklists/SingleTableFiles.h"
#include "aggregation/single/SingleTableResultFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/ValueFile.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "core/text/TextHelpers.h"
#include "platform/files/DiskState.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

namespace {

// Why a source that did not open gives no figures: what r_open::Open gave.
SingleOperandFault OpenFault(int opened) {
    if (opened == -ENOENT) return SingleOperandFault::MissingFile;
    return opened == 0 ? SingleOperandFault::DamagedFile : SingleOperandFault::UnreadFile;
}

constexpr double kSmallestDivisor = 0.0005;
constexpr char kSingleNegate = 3;

// The name and the lists of a source operand: "[#2(1~3;4)]" -> "2", "1~3;4" (the text after the
// operand's kind character up to the first '(', and what lies inside the parentheses).
bool SplitSourceOperand(std::string_view operand, std::string_view& name, std::string_view& lists) {
    const std::size_t open = operand.find('(');
    const std::size_t close = operand.rfind(')');
    if (operand.size() < 3 || open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return false;
    }
    name = operand.substr(2, open - 2);
    lists = operand.substr(open + 1, close - open - 1);
    return true;
}

// Reads along the running level `run` of up to three levels (outer first): each other level
// holds one entry. An entry out of its level's range (1 to its size) ends the reading at that
// level, so a fixed entry out of range leaves every value 0 and a running one the values from
// it on.
template <typename CellRead>
void ReadAlong(std::span<double> slot, std::span<const std::vector<int>> lists, std::span<const std::int64_t> sizes,
               std::size_t run, std::span<const int> fixed, CellRead cell) {
    std::array<int, 3> at{};
    for (std::size_t level = 0; level < lists.size(); ++level) {
        if (level == run) continue;
        at[level] = fixed[level];
        if (at[level] < 1 || at[level] > sizes[level]) return;
    }
    const std::vector<int>& along = lists[run];
    for (std::size_t j = 0; j < along.size() && j < slot.size(); ++j) {
        if (along[j] < 1 || along[j] > sizes[run]) return;
        at[run] = along[j];
        slot[j] = cell(at);
    }
}

// The task of aggregation list CONFIG.QVH whose folder identifier is `id` (case ignored),
// read without a word: a damaged record only hides itself. A list that is there and did not
// read (or is not a task list) sets `fault`: the task may be in it.
std::optional<TaskRecord> FindAggTaskQuietly(std::string_view id, std::optional<SingleOperandFault>& fault) {
    r_open file;
    const int opened = file.Open(TaskListName(kAggTaskList), Context().InstallRoot, kAccessRead);
    if (opened <= 0) {
        if (opened != -ENOENT) fault = OpenFault(opened);
        return std::nullopt;
    }
    if (file.RecordLength() != kTaskRecordLength) {
        fault = SingleOperandFault::DamagedFile;
        return std::nullopt;
    }
    std::array<std::uint8_t, kTaskRecordLength> bytes{};
    const std::int32_t count = file.RecordCount();
    for (std::int32_t n = 1; n <= count; ++n) {
        if (file.ReadRecord(n, bytes.data()) != kTaskRecordLength) {
            fault = file.HoldsItsRecords() ? SingleOperandFault::UnreadFile : SingleOperandFault::DamagedFile;
            return std::nullopt;
        }
        TaskRecord task = TaskRecord::Decode(bytes.data());
        if (!IsValidTaskRecord(task)) continue;
        if (text::UpperCase(task.FolderId) == text::UpperCase(std::string(id))) return task;
    }
    return std::nullopt;
}

}  // namespace

// An opened source of a run of lines: a result, a record file or a value file, or the fault
// that kept it closed.
struct SingleFormulaSources::Source {
    r_open File;
    std::string Path;  // Windows path, to name it
    std::optional<SingleOperandFault> Fault;
    // A cell that did not read since the line began: never a figure of 0.
    std::optional<SingleOperandFault> CellFault;
    std::int64_t Units = 1;
    std::int64_t Rows = 0;
    std::int64_t Columns = 0;
    std::vector<FieldDescriptor> Fields;  // results and record files

    // Row r, column c of a result or record file: a double field's value, else 0.
    double FieldCell(std::int32_t r, std::int64_t c) {
        if (c < 1 || c > static_cast<std::int64_t>(Fields.size())) return 0;
        const FieldDescriptor& field = Fields[static_cast<std::size_t>(c - 1)];
        if (field.Type != kFieldDouble || field.Last - field.First + 1 != 8) return 0;
        return Cell(r, field.First);
    }

    // Unit u, row r, column c of a value file: the double at ((r - 1) x NC + c) x 8 - 7.
    double ValueCell(std::int32_t u, std::int64_t r, std::int64_t c) {
        const std::int64_t cell = (r - 1) * Columns + c;
        if (cell < 1 || cell > Length() / 8) return 0;
        return Cell(u, static_cast<std::uint16_t>(cell * 8 - 7));
    }

    // Reads the records a list names in runs of neighbours, one call a run, so that the cells
    // come from memory; entries outside 1 to `count` are left out.
    void ReadAhead(const std::vector<int>& records, std::int64_t count);

    // A new line reads afresh into the same buffer: what it reads is still warm in the cache
    // when its cells are taken, as in a loop that reads and uses one block at a time.
    void ForgetHeld() {
        heldAt_.clear();
        used_ = 0;
        lastHeld_ = 0;
    }

private:
    // The record length, read where every cell asks for it.
    std::uint16_t Length() const { return File.IsOpen() ? File.Header().RecordLength : 0; }

    // Records a line holds in memory at most; a list naming more has the rest of its cells read
    // one at a time.
    static constexpr std::size_t kMostHeldBytes = std::size_t{32} << 20;
    // A gap of absent records this short is read through rather than begin another call.
    static constexpr std::int64_t kGapBytes = 4096;
    static constexpr std::size_t kNotHeld = static_cast<std::size_t>(-1);

    // The double at byte `from` of record n: from a held record, else read from the file. A
    // record the block read did not give whole (a file cut short, a flagged one) is read a cell
    // at a time as before, so what lies there of it still counts.
    double Cell(std::int32_t n, std::uint16_t from) {
        const std::uint16_t length = Length();
        double value = 0;
        if (n != lastHeld_) {
            const auto found = Held(n);
            lastHeld_ = n;
            lastAt_ = found == heldAt_.end() ? kNotHeld : found->second;
        }
        if (lastAt_ != kNotHeld) {
            if (from >= 1 && from + 7 <= length) std::memcpy(&value, buffer_.get() + lastAt_ + from - 1, 8);
            return value;
        }
        if (File.ReadPart(from, static_cast<std::uint16_t>(from + 7), &value, n) <= 0) {
            // Past the records, or absent from a flagged file, a cell is blank; one the file
            // counts that did not read is a fault, never 0.
            if (n <= File.RecordCount() && !File.IsFlagged()) {
                CellFault = File.HoldsItsRecords() ? SingleOperandFault::UnreadFile : SingleOperandFault::DamagedFile;
            }
            return 0;
        }
        return value;
    }

    // Record -> where its bytes lie in the buffer, by record.
    std::vector<std::pair<std::int32_t, std::size_t>> heldAt_;
    std::vector<std::pair<std::int32_t, std::size_t>>::const_iterator Held(std::int32_t n) const {
        const auto found = std::lower_bound(heldAt_.begin(), heldAt_.end(), n,
                                            [](const auto& held, std::int32_t r) { return held.first < r; });
        return found != heldAt_.end() && found->first == n ? found : heldAt_.end();
    }
    std::unique_ptr<std::uint8_t[]> buffer_;  // kept from line to line
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
    std::int32_t lastHeld_ = 0;
    std::size_t lastAt_ = kNotHeld;
};

void SingleFormulaSources::Source::ReadAhead(const std::vector<int>& records, std::int64_t count) {
    const std::size_t length = Length();
    if (length == 0 || File.IsFlagged()) return;
    std::vector<std::int32_t> wanted;
    wanted.reserve(records.size());
    for (const int r : records) {
        if (r >= 1 && r <= count && r <= File.RecordCount() && Held(r) == heldAt_.end()) wanted.push_back(r);
    }
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    // The runs of neighbours (first record, count), as many as the buffer may take.
    const std::int64_t gap = std::max<std::int64_t>(1, kGapBytes / static_cast<std::int64_t>(length));
    std::vector<std::pair<std::int32_t, std::int32_t>> runs;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < wanted.size();) {
        std::size_t j = i + 1;
        while (j < wanted.size() && wanted[j] - wanted[j - 1] <= gap + 1) ++j;
        const std::int32_t k = wanted[j - 1] - wanted[i] + 1;
        if (used_ + bytes + static_cast<std::size_t>(k) * length > kMostHeldBytes) break;
        runs.emplace_back(wanted[i], k);
        bytes += static_cast<std::size_t>(k) * length;
        i = j;
    }
    lastHeld_ = 0;
    if (bytes == 0) return;
    if (used_ + bytes > capacity_) {
        // Left unfilled: the reads fill it.
        const std::size_t capacity = std::max(used_ + bytes, capacity_ * 2);
        auto grown = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        if (used_ > 0) std::memcpy(grown.get(), buffer_.get(), used_);
        buffer_ = std::move(grown);
        capacity_ = capacity;
    }
    for (const auto& [first, k] : runs) {
        const std::int32_t whole = File.ReadRecords(first, buffer_.get() + used_, k);
        for (std::int32_t n = 0; n < whole; ++n) {
            heldAt_.emplace_back(first + n, used_ + static_cast<std::size_t>(n) * length);
        }
        used_ += static_cast<std::size_t>(k) * length;
    }
    std::sort(heldAt_.begin(), heldAt_.end());
}

std::string SingleOperandFaultText(const SingleUnreadOperand& operand) {
    switch (operand.Fault) {
        case SingleOperandFault::MissingFile: return operand.File + Gb("不存在");
        case SingleOperandFault::UnreadFile: return FileReadFaultText(operand.File);
        case SingleOperandFault::DamagedFile: return FileDamagedText(operand.File);
        case SingleOperandFault::BadName: return Gb("文件名不允许");
        case SingleOperandFault::UnknownTask: return Gb("没有该汇总任务");
        case SingleOperandFault::PeriodOutOfRange: return Gb("期数超出范围");
        case SingleOperandFault::ListsDoNotFit: return Gb("行栏数不符");
    }
    return {};
}

SingleFormulaSources::SingleFormulaSources() = default;
SingleFormulaSources::~SingleFormulaSources() = default;

SingleFormulaLine::SingleFormulaLine() : own_(std::make_unique<SingleFormulaSources>()), sources_(own_->sources_) {}
SingleFormulaLine::SingleFormulaLine(SingleFormulaSources& sources) : sources_(sources.sources_) {
    for (auto& [key, source] : sources_) source->ForgetHeld();
}
SingleFormulaLine::~SingleFormulaLine() = default;

std::vector<int> SplitSingleOperandLists(std::string_view lists, int part) {
    for (int i = 1; i < part; ++i) {
        const std::size_t semicolon = lists.find(';');
        if (semicolon == std::string_view::npos) return {};
        lists.remove_prefix(semicolon + 1);
    }
    lists = lists.substr(0, lists.find(';'));
    // Room for the longest list, left unfilled: most lists are a few entries.
    const auto room = std::make_unique_for_overwrite<int[]>(kSingleListMostEntries);
    const int count = ParseIndexList(lists, std::span<int>(room.get(), kSingleListMostEntries));
    return std::vector<int>(room.get(), room.get() + count);
}

SingleFormulaLine::OperandState& SingleFormulaLine::StateOf(std::string_view operand, std::string_view lists) {
    auto found = lists_.find(operand);
    if (found == lists_.end()) {
        OperandState state;
        state.Lists = {SplitSingleOperandLists(lists, 1), SplitSingleOperandLists(lists, 2),
                       SplitSingleOperandLists(lists, 3)};
        found = lists_.emplace(std::string(operand), std::move(state)).first;
    }
    return found->second;
}

void SingleFormulaLine::Note(std::string_view operand, SingleOperandFault fault, std::string_view file) {
    SingleUnreadOperand unread{std::string(operand), fault, std::string(file)};
    if (std::find(unread_.begin(), unread_.end(), unread) == unread_.end()) unread_.push_back(std::move(unread));
}

SingleFormulaLine::Source* SingleFormulaLine::OpenTableSource(std::string_view operand, std::string_view key,
                                                              const std::string& winPath, bool rowsFromHeader) {
    auto found = sources_.find(key);
    if (found == sources_.end()) {
        auto source = std::make_unique<Source>();
        const std::size_t slash = winPath.rfind('\\');
        const std::string folder = slash == std::string::npos ? std::string() : winPath.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? winPath : winPath.substr(slash + 1);
        source->Path = winPath;
        std::optional<std::vector<FieldDescriptor>> fields;
        const int opened = name.empty() ? -ENOENT : source->File.Open(name, folder, kAccessRead);
        if (opened > 0 && (fields = ReadSingleResultFields(name, folder))) {
            source->Fields = std::move(*fields);
            source->Rows = rowsFromHeader ? source->File.GetUserInt(kResultRowsUserInt) : source->File.RecordCount();
            // No column count (a file without descriptors may leave it 0): its fields give them,
            // as when the file is opened to be edited.
            const std::int64_t columns = source->File.GetUserInt(kResultColumnsUserInt);
            source->Columns = columns > 0 ? columns : static_cast<std::int64_t>(source->Fields.size());
        } else {
            source->Fault = OpenFault(opened);
        }
        found = sources_.emplace(std::string(key), std::move(source)).first;
    }
    Source* source = found->second.get();
    if (source->Fault) {
        Note(operand, *source->Fault, source->Path);
        return nullptr;
    }
    return Used(operand, source);
}

SingleFormulaLine::Source* SingleFormulaLine::Used(std::string_view operand, Source* source) {
    if (std::none_of(used_.begin(), used_.end(), [&](const auto& u) { return u.second == source; })) {
        source->CellFault.reset();
        used_.emplace_back(std::string(operand), source);
    }
    return source;
}

const std::vector<SingleUnreadOperand>& SingleFormulaLine::Unread() {
    for (const auto& [operand, source] : used_) {
        if (source->CellFault) Note(operand, *source->CellFault, source->Path);
    }
    used_.clear();
    return unread_;
}

namespace {

// '#' and '^': with as many rows as the target has columns the rows run along and the columns
// are narrowed to the k-th; else with as many columns the columns run along.
template <typename Open, typename NoteFault>
void ReadTwoListOperand(std::string_view operand, SingleFormulaLine::OperandState& state, std::span<double> slot,
                        int k, Open open, NoteFault note) {
    const std::span<const std::vector<int>> parts(state.Lists.data(), 2);
    std::string_view name, text;
    if (!SplitSourceOperand(operand, name, text)) return note(operand, SingleOperandFault::ListsDoNotFit);
    const std::size_t n = slot.size();
    if (parts[0].empty() || parts[1].empty()) return note(operand, SingleOperandFault::ListsDoNotFit);
    std::size_t run = 0;
    if (parts[0].size() == n) {
        run = 0;
    } else if (parts[1].size() == n) {
        run = 1;
    } else {
        return note(operand, SingleOperandFault::ListsDoNotFit);
    }
    const std::vector<int>& narrowed = parts[static_cast<std::size_t>(1 - run)];
    if (narrowed.size() < static_cast<std::size_t>(k)) return;
    SingleFormulaLine::Source* source = open(name);
    if (source == nullptr) return;
    std::array<int, 2> fixed{};
    fixed[static_cast<std::size_t>(1 - run)] = narrowed[static_cast<std::size_t>(k - 1)];
    const std::array<std::int64_t, 2> sizes{source->Rows, source->Columns};
    if (!state.ReadAhead) {
        source->ReadAhead(parts[0], source->Rows);
        state.ReadAhead = true;
    }
    ReadAlong(slot, parts, sizes, run, fixed,
              [&](const std::array<int, 3>& at) { return source->FieldCell(at[0], at[1]); });
}

}  // namespace

void SingleFormulaLine::ReadSingleResultOperand(std::string_view operand, std::span<double> slot, int k) {
    const auto note = [this](std::string_view o, SingleOperandFault f) { Note(o, f); };
    std::string_view name, lists;
    if (!SplitSourceOperand(operand, name, lists)) return note(operand, SingleOperandFault::ListsDoNotFit);
    ReadTwoListOperand(operand, StateOf(operand, lists), slot, k, [&](std::string_view name) -> Source* {
        std::string file;
        if (name.find('.') != std::string_view::npos) {
            // A result named in a formula that came in a block or a floppy set: a bare name in
            // SING, nothing else.
            if (!files::IsSafeOutsideName(name)) {
                Note(operand, SingleOperandFault::BadName);
                return nullptr;
            }
            file = std::string(name);
        } else {
            const int table = std::atoi(std::string(name).c_str());
            if (table <= 0 || table > 999 || !IsNumericText(name)) {
                Note(operand, SingleOperandFault::BadName);
                return nullptr;
            }
            char extension[8];
            std::snprintf(extension, sizeof extension, ".%03d", table);
            file = DefaultSingleResultStem(Context().CurrentPeriod) + extension;
        }
        return OpenTableSource(operand, "#" + file, files::JoinWindowsPath(Context().SingFolder, file), false);
    }, note);
}

void SingleFormulaLine::ReadRecordFileOperand(std::string_view operand, std::span<double> slot, int k) {
    const auto note = [this](std::string_view o, SingleOperandFault f) { Note(o, f); };
    std::string_view name, lists;
    if (!SplitSourceOperand(operand, name, lists)) return note(operand, SingleOperandFault::ListsDoNotFit);
    ReadTwoListOperand(operand, StateOf(operand, lists), slot, k, [&](std::string_view name) -> Source* {
        // Only through the drive table: no host path ('/'), no "." or ".." (ToHostPath refuses
        // them), a name without a drive or a leading backslash taken in SING.
        const bool hasDrive = name.size() >= 2 && name[1] == ':' && IsLetterAZ(name[0]);
        if (name.empty() || name.find('/') != std::string_view::npos ||
            (name.find(':') != std::string_view::npos && !hasDrive) ||
            name.find(':', hasDrive ? 2 : 0) != std::string_view::npos) {
            Note(operand, SingleOperandFault::BadName);
            return nullptr;
        }
        const std::string path = hasDrive || name[0] == '\\' ? std::string(name)
                                                             : files::JoinWindowsPath(Context().SingFolder, name);
        if (!files::ToHostPath(path)) {
            Note(operand, path.find("..") != std::string::npos ? SingleOperandFault::BadName
                                                               : SingleOperandFault::MissingFile);
            return nullptr;
        }
        if (hasDrive && (name[0] == 'A' || name[0] == 'B') &&
            files::FloppyDiskState(name[0]) != files::DiskState::Ready) {
            Note(operand, SingleOperandFault::MissingFile);
            return nullptr;
        }
        return OpenTableSource(operand, "^" + path, path, true);
    }, note);
}

SingleFormulaLine::Source* SingleFormulaLine::ResolveAggDataOperand(std::string_view operand) {
    std::string_view name, lists;
    if (!SplitSourceOperand(operand, name, lists)) return nullptr;
    auto found = sources_.find(std::string("@") + std::string(name));
    if (found != sources_.end()) {
        if (found->second->Fault) {
            Note(operand, *found->second->Fault, found->second->Path);
            return nullptr;
        }
        return Used(operand, found->second.get());
    }
    auto source = std::make_unique<Source>();
    const auto fail = [&](SingleOperandFault fault) {
        source->Fault = fault;
        Note(operand, fault, source->Path);
        sources_.emplace(std::string("@") + std::string(name), std::move(source));
        return nullptr;
    };
    // "XY01::B03": the task identifier, the table letter, the period digits.
    const std::size_t colons = name.find("::");
    if (colons == std::string_view::npos || colons + 2 >= name.size()) return fail(SingleOperandFault::ListsDoNotFit);
    const std::string_view id = name.substr(0, colons);
    const char letter = name[colons + 2];
    const std::string_view digits = name.substr(colons + 3);
    if (!IsLetterAZ(letter) || digits.size() > 2 || !IsNumericText(digits)) return fail(SingleOperandFault::BadName);

    TaskRecord task;
    std::string dataFolder;
    if (id.empty()) {
        task = Context().CurrentTask;
        dataFolder = Context().DataFolder;
    } else {
        std::optional<SingleOperandFault> listFault;
        const std::optional<TaskRecord> named = FindAggTaskQuietly(id, listFault);
        if (listFault) {
            source->Path = files::JoinWindowsPath(Context().InstallRoot, TaskListName(kAggTaskList));
            return fail(*listFault);
        }
        if (!named) return fail(SingleOperandFault::UnknownTask);
        task = *named;
        AggTaskPaths(task, dataFolder, kDataPath);
    }
    if (dataFolder.empty()) return fail(SingleOperandFault::UnknownTask);

    // Period digits: "00" is the period before the current one, p <= 0 counts back from it.
    int period = Context().CurrentPeriod;
    const bool periodGiven = !digits.empty();
    if (periodGiven) {
        int p = std::atoi(std::string(digits).c_str());
        if (p == 0) p = -1;
        if (p <= 0) p += Context().CurrentPeriod;
        if (p <= 0) return fail(SingleOperandFault::PeriodOutOfRange);
        period = p;
    }
    int lastPeriod = 0;
    switch (task.PeriodKind) {
        case kPeriodQuarterly: lastPeriod = 4; break;
        case kPeriodMonthly: lastPeriod = 12; break;
        case kPeriodAnnual:
            if (periodGiven) return fail(SingleOperandFault::PeriodOutOfRange);
            break;
        default: return fail(SingleOperandFault::UnknownTask);
    }
    if (lastPeriod != 0 && (period < 1 || period > lastPeriod)) return fail(SingleOperandFault::PeriodOutOfRange);

    char file[32];
    if (lastPeriod != 0) {
        std::snprintf(file, sizeof file, "HZBDATA.%02d%c", period, letter);
    } else {
        std::snprintf(file, sizeof file, "HZBDATA.%c", letter);
    }
    source->Path = files::JoinWindowsPath(dataFolder, file);
    const int opened = source->File.Open(file, dataFolder, kAccessRead);
    if (opened <= 0) return fail(OpenFault(opened));
    // The fit's judgement of the header: rows and columns that do not give the record length
    // would place every cell elsewhere (or nowhere) and read as zeros.
    const ValueFileShape shape = JudgeValueFileHeader(kValueFileAggregation, source->File);
    if (shape.Is == ValueFileShape::State::Damaged) return fail(SingleOperandFault::DamagedFile);
    source->Units = source->File.RecordCount();
    source->Rows = shape.Rows;
    source->Columns = shape.Columns;
    Source* kept = source.get();
    sources_.emplace(std::string("@") + std::string(name), std::move(source));
    return Used(operand, kept);
}

void SingleFormulaLine::ReadAggDataOperand(std::string_view operand, std::span<double> slot, int k) {
    std::string_view name, lists;
    if (!SplitSourceOperand(operand, name, lists)) return Note(operand, SingleOperandFault::ListsDoNotFit);
    OperandState& state = StateOf(operand, lists);
    const OperandLists& parts = state.Lists;
    const std::size_t n = slot.size();
    if (parts[0].empty() || parts[1].empty() || parts[2].empty()) return Note(operand, SingleOperandFault::ListsDoNotFit);
    // The list that runs along: the first with n entries; the single list: the last other one
    // with exactly one entry; the list narrowed by k: the one left.
    std::size_t run = 3;
    for (std::size_t i = 0; i < 3 && run == 3; ++i) {
        if (parts[i].size() == n) run = i;
    }
    if (run == 3) return Note(operand, SingleOperandFault::ListsDoNotFit);
    std::array<std::size_t, 2> others{};
    for (std::size_t i = 0, o = 0; i < 3; ++i) {
        if (i != run) others[o++] = i;
    }
    std::size_t single = 3;
    if (parts[others[1]].size() == 1) {
        single = others[1];
    } else if (parts[others[0]].size() == 1) {
        single = others[0];
    }
    // Two lists of several entries beside the running one: the line asks for a block the
    // target cannot hold.
    if (single == 3) return Note(operand, SingleOperandFault::ListsDoNotFit);
    const std::size_t narrowed = single == others[1] ? others[0] : others[1];
    if (parts[narrowed].size() < static_cast<std::size_t>(k)) return;

    if (!state.Resolved) {
        state.Opened = ResolveAggDataOperand(operand);
        state.Resolved = true;
    }
    Source* source = state.Opened;
    if (source == nullptr) return;
    std::array<int, 3> fixed{};
    fixed[single] = parts[single][0];
    fixed[narrowed] = parts[narrowed][static_cast<std::size_t>(k - 1)];
    const std::array<std::int64_t, 3> sizes{source->Units, source->Rows, source->Columns};
    if (!state.ReadAhead) {
        source->ReadAhead(parts[0], source->Units);
        state.ReadAhead = true;
    }
    ReadAlong(slot, parts, sizes, run, fixed,
              [&](const std::array<int, 3>& at) { return source->ValueCell(at[0], at[1], at[2]); });
}

void SingleFormulaLine::EvaluateSingleOperand(std::string_view operand, std::span<double> slot, int k) {
    if (const std::size_t star = operand.find('*'); star != std::string_view::npos) {
        double value = 0;
        if (star + 1 < operand.size() && operand[star + 1] == '?') {
            value = Context().CurrentPeriod;
        } else {
            const std::string number(operand.substr(star + 1));
            value = std::strtod(number.c_str(), nullptr);
        }
        std::fill(slot.begin(), slot.end(), value);
        return;
    }
    std::fill(slot.begin(), slot.end(), 0.0);
    if (operand.size() < 2) return;
    switch (operand[1]) {
        case '#': ReadSingleResultOperand(operand, slot, k); break;
        case '^': ReadRecordFileOperand(operand, slot, k); break;
        case '@': ReadAggDataOperand(operand, slot, k); break;
        default: break;
    }
}

int ApplySingleOperator(char op, std::vector<std::vector<double>>& stack, int top) {
    if (op == kSingleNegate) {
        if (top < 0) return top;
        for (double& v : stack[static_cast<std::size_t>(top)]) v = -v;
        return top;
    }
    if (op != kSingleMultiply && op != kSingleDivide && op != '+' && op != '-') return top;
    if (top < 1) return top;
    const std::vector<double>& t = stack[static_cast<std::size_t>(top)];
    std::vector<double>& below = stack[static_cast<std::size_t>(top - 1)];
    for (std::size_t j = 0; j < below.size(); ++j) {
        switch (op) {
            case kSingleMultiply: below[j] = t[j] * below[j]; break;
            case kSingleDivide: below[j] = std::fabs(t[j]) >= kSmallestDivisor ? below[j] / t[j] : 0; break;
            case '+': below[j] = t[j] + below[j]; break;
            default: below[j] = below[j] - t[j]; break;
        }
    }
    return top - 1;
}

namespace {

// The items of the right-hand side: operands ("[...]") and operator bytes.
struct SingleRunItem {
    std::string_view Operand;  // empty for an operator
    char Operator = 0;
};

// The right-hand side walked as the run reads it; false when the stack would run dry or not
// end with one value.
bool SingleRunItems(std::string_view postfix, std::vector<SingleRunItem>& items) {
    int depth = 0;
    for (std::size_t i = 0; i < postfix.size();) {
        const char c = postfix[i];
        if (c == '[') {
            const std::size_t bar = postfix.find('|', i);
            const std::size_t end = bar == std::string_view::npos ? postfix.size() : bar;
            items.push_back({postfix.substr(i, end - i), 0});
            ++depth;
            i = end;
            continue;
        }
        ++i;
        if (c == '|' || c == ':') continue;
        items.push_back({{}, c});
        if (c == kSingleNegate) {
            if (depth < 1) return false;
        } else if (c == kSingleMultiply || c == kSingleDivide || c == '+' || c == '-') {
            if (depth < 2) return false;
            --depth;
        }
    }
    return depth == 1;
}

}  // namespace

SingleFormulaOutcome ApplySingleFormula(std::string_view compiled, std::span<double* const> valueRows, int columns,
                                        int rows) {
    SingleFormulaSources sources;
    return ApplySingleFormula(compiled, valueRows, columns, rows, sources);
}

SingleFormulaOutcome ApplySingleFormula(std::string_view compiled, std::span<double* const> valueRows, int columns,
                                        int rows, SingleFormulaSources& sources) {
    SingleFormulaOutcome outcome;
    // The target "[T<rows>;<columns>]".
    const std::size_t close = compiled.find(']');
    if (compiled.size() < 4 || compiled.substr(0, 2) != "[T" || close == std::string_view::npos) {
        outcome.Usable = false;
        return outcome;
    }
    const std::string_view target = compiled.substr(2, close - 2);
    const std::vector<int> targetRows = SplitSingleOperandLists(target, 1);
    const std::vector<int> targetColumns = SplitSingleOperandLists(target, 2);
    std::vector<SingleRunItem> items;
    if (target.find(';') == std::string_view::npos || !SingleRunItems(compiled.substr(close + 1), items)) {
        outcome.Usable = false;
        return outcome;
    }
    const std::size_t n = targetColumns.size();
    if (n == 0) return outcome;
    rows = std::min<int>(rows, static_cast<int>(valueRows.size()));

    SingleFormulaLine line(sources);
    std::vector<std::vector<double>> stack;
    // The line's values are held back until every source has been read: a line that could not
    // read one leaves its cells as they were instead of putting zeros over the user's figures.
    std::vector<std::pair<double*, double>> pending;
    for (std::size_t k = 1; k <= targetRows.size(); ++k) {
        const int d = targetRows[k - 1];
        if (d < 1 || d > rows) continue;
        int top = -1;
        for (const SingleRunItem& item : items) {
            if (item.Operator == 0) {
                ++top;
                if (stack.size() <= static_cast<std::size_t>(top)) stack.emplace_back(n);
                line.EvaluateSingleOperand(item.Operand, stack[static_cast<std::size_t>(top)], static_cast<int>(k));
            } else {
                top = ApplySingleOperator(item.Operator, stack, top);
            }
        }
        const std::vector<double>& values = stack[static_cast<std::size_t>(top)];
        for (std::size_t j = 0; j < n; ++j) {
            const int c = targetColumns[j];
            if (c >= 1 && c <= columns) pending.emplace_back(&valueRows[static_cast<std::size_t>(d - 1)][c - 1], values[j]);
        }
    }
    outcome.Unread = line.Unread();
    if (outcome.Unread.empty()) {
        for (const auto& [cell, value] : pending) *cell = value;
    }
    return outcome;
}

}  // namespace qv::sumbrant
