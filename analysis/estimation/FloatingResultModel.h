#pragma once
// One floating table's records while an editor works on them, held in two work files: the values
// (n doubles a record) and the names and group numbers (type F 71-byte row items, type C 48-byte
// column items). The profile names the files and their folder: an estimation result's are
// DAT.$$$, ZBT.$$$ and HBT.$$$ in ANAL. The file edited is read when loaded and replaced only by a
// whole Save; everything else works on the work files.
//
// Records are counted from 0 and values from 0. The type is the orientation: F tables show one
// enterprise per grid row, C tables one per grid column; the record operations are the same and
// the grid-menu codes are mapped by the type.
//
// Row items: caption = name; NUM = character 11 and g for the head of group g, else the ordinal;
// DEC = the head's flag (the group's DEC in the header). Column items: caption = name; WIDTH the
// low and LAYER the high 16 bits of the group number (so groups past 32,767 enterprises keep their
// ordinals); the low byte of DEC the head's flag. The group numbers are also held in memory.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimation/FloatingTableGeneration.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/FloatingValueShifts.h"
#include "core/store/r_open.h"

namespace qv {

class BdsQz;
class ComputeFormulas;
class THLYS;

// Where a program keeps the work files and what it calls them.
struct FloatingWorkProfile {
    std::string TaskContext::*Folder;
    const char* ValuesName;
    const char* RowsName;     // type F
    const char* ColumnsName;  // type C
};

class FloatingResultModel {
public:
    enum class Load {
        Loaded,
        NoHeads,    // the table defines no groups
        Missing,    // no such result ("结果不存在")
        Empty,      // the result holds no records
        Damaged,    // the file is there but is no result file: cut, its header refused
        Mismatch,   // the result does not fit the table and its groups ("结果文件与参数不符")
        Failed,     // memory ran out
        NotWritten, // a work file could not be made or written (NotWrittenFile names it)
        Unread,     // the file holds its records but they did not read (the caller names it)
    };

    static constexpr const char* kValuesName = "DAT.$$$";
    static constexpr const char* kRowsName = "ZBT.$$$";     // type F
    static constexpr const char* kColumnsName = "HBT.$$$";  // type C
    static constexpr FloatingWorkProfile kEstimationWork{&TaskContext::AnalFolder, kValuesName, kRowsName,
                                                         kColumnsName};

    explicit FloatingResultModel(char type, const FloatingWorkProfile& profile = kEstimationWork);
    ~FloatingResultModel();
    FloatingResultModel(const FloatingResultModel&) = delete;
    FloatingResultModel& operator=(const FloatingResultModel&) = delete;

    // Reads result `name` of the folder with `n` values a record under the table's `groups` into new
    // work files. Refused (Mismatch, the file untouched) unless it is marked floating for this
    // type with n values, starts with a head, and its heads run -1, -2, ... over exactly the
    // groups; enterprise ordinals are renumbered.
    Load Open(std::string_view name, int n, std::vector<FloatingGroup> groups);
    // New work files of `records` as they stand, `n` values a record under `groups` (the
    // caller has checked them): Loaded, Failed or NotWritten.
    Load Adopt(int n, std::vector<FloatingGroup> groups, std::span<const FloatingResultRecord> records);
    // Closes and removes the work files.
    void Close();
    // The folder of the work files, and the work file the last Open could not write.
    const std::string& Folder() const;
    const std::string& NotWrittenFile() const { return notWritten_; }
    // The work file a read of the last record operation, window read or save could not read
    // ("" when every read was whole). What did not read is never written back.
    const std::string& UnreadFile() const { return unread_; }
    bool IsLoaded() const { return values_.IsOpen(); }

    char Type() const { return type_; }
    // Closes the work files and takes orientation `type`.
    void SetType(char type);
    int ValueCount() const { return n_; }
    int Count() const { return static_cast<int>(groups_.size()); }
    const std::vector<FloatingGroup>& Groups() const { return definitions_; }
    // The largest name a record keeps: F 60, C 40 bytes.
    int NameLimit() const { return type_ == 'F' ? 60 : 40; }
    // The longest name typed for a new enterprise: what the record keeps past an F name's indent.
    int EnterpriseNameLimit() const {
        return NameLimit() - (type_ == 'F' ? static_cast<int>(kFloatingEnterpriseIndent.size()) : 0);
    }

    std::string Name(int record);
    // The names of `count` records from `first` read together (fewer past the end); it stops
    // before a name that did not read (UnreadFile says so).
    std::vector<std::string> Names(int first, int count);
    std::int32_t Group(int record) const { return groups_[static_cast<std::size_t>(record)]; }
    bool IsHead(int record) const { return Group(record) < 0; }
    // The flag a head record carries from its group (0 for an enterprise), as its item holds it.
    int HeadFlagOf(int record) const;
    std::vector<double> Values(int record);
    // `count` records from `first`, n values each, into `out` (zeros past the end). False when a
    // record the work file holds did not read (UnreadFile names it): `out` is then no data.
    bool ReadValues(int first, int count, std::span<double> out);
    bool WriteValues(int record, std::span<const double> values);
    // `count` records from `first` written together, n values each from `values` (zeros where
    // it ends early); records past the end are not written. The grid window's commit.
    bool WriteValues(int first, int count, std::span<const double> values);

    // A zero enterprise `name` (an F name indented, cut on a character boundary) becomes record
    // `at` (1 .. Count()), in the group of the record before it; ordinals renumbered. False when
    // refused.
    bool InsertEnterprise(int at, std::string_view name);
    // Deletes enterprise `record`; false for a head or when it failed.
    bool DeleteEnterprise(int record);

    // The shifts, clear, paste and row/column command work on every record's values: when they
    // did not all read, each returns false and writes nothing (UnreadFile names the work file).
    //
    // The shifts of codes 1-8 (whichever of them FloatingMenuStepOf calls Shift) at the current
    // record and value (ShiftFloatingValues). False for another code or when a write failed.
    bool Shift(int code, int record, int value);
    // Every value 0.
    bool ClearValues();
    // The block over `lines` x `across` in the grid's sense (F: records x values; C: values x
    // records), from the work files; nothing when they did not read.
    std::optional<DataGridClip> CopyBlock(std::span<const int> lines, std::span<const int> across);
    // Writes `clip` from `record`, `value` on (PasteFloatingBlock).
    bool PasteBlock(const DataGridClip& clip, int record, int value);
    // Runs a prepared row/column command over every record (F: records x values with the value
    // decimals as column decimals; C: values x records with them as row decimals).
    bool RunRowCol(THLYS& command, std::span<const std::int8_t> decimals);

    // 运算: enterprises' values summed into their head's bucket (a head flagged below 0 starting
    // from its own values), each enterprise put through the formulas, the buckets rolled up the
    // levels and each head given its bucket put through the formulas. Nothing changes without a
    // formula file. False when a write failed, or a read (then no head is written).
    bool Compute(BdsQz& evaluator, const ComputeFormulas& formulas, std::span<const int> decimals);

    // Writes the records into result `name` of the folder (8 x n + 65 bytes a record) through a work
    // file that replaces it only when written whole. False, the old file kept, on a failure.
    bool Save(std::string_view name);

private:
    // Creates and fills the work files; on a failure names the file, closes and removes both.
    Load FillWorkFiles(const std::vector<std::uint8_t>& values, const std::vector<std::uint8_t>& items, std::size_t count);
    void RemoveWorkFiles();
    void EncodeItem(std::uint8_t* bytes, std::string_view name, std::int32_t group) const;
    // The name in a descriptor of the work file, as its Decode reads it.
    std::string_view ItemName(const std::uint8_t* bytes) const;
    bool WriteGroupNumber(int record);
    bool Renumber();
    [[nodiscard]] bool LoadAll(std::vector<double>& all);
    bool StoreAll(const std::vector<double>& all);
    int HeadFlag(std::int32_t group) const;

    FloatingWorkProfile profile_;
    char type_ = 'F';
    int n_ = 0;
    std::vector<FloatingGroup> definitions_;
    std::vector<std::int32_t> groups_;
    r_open values_;
    r_open items_;
    std::string notWritten_;
    std::string unread_;
};

}  // namespace qv
