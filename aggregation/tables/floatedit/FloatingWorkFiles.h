#pragma once
// The work files of the floating-table editors in DATA: the values LSDAT.$$$ (one record per
// enterprise or subtotal, v doubles) and the descriptions, LSHBT.$$$ for a C table (48-byte
// column items) or LSZBT.$$$ for an F table (71-byte row items), kept by the floating table model
// with this program's names and folder. Opened from a unit's file, which is written again only by
// Save, through a work file that replaces it when whole. Records count from 1 here.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/tables/data/FloatingGroups.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "analysis/estimation/FloatingResultModel.h"
#include "core/layout/HeaderItems.h"

namespace qv {

class FloatingWorkFiles {
public:
    // Loaded; Mismatch when the unit's file does not fit the table and its header ("参数与文件不
    // 匹配"); NotWritten when a work file could not be made (NotWrittenPath names it); Failed when
    // memory ran out or the table has no values.
    using Load = FloatingResultModel::Load;

    static constexpr const char* kValuesName = "LSDAT.$$$";
    static constexpr const char* kColumnsName = "LSHBT.$$$";  // C tables
    static constexpr const char* kRowsName = "LSZBT.$$$";     // F tables
    static constexpr FloatingWorkProfile kProfile{&TaskContext::DataFolder, kValuesName, kRowsName, kColumnsName};

    FloatingWorkFiles() : own_(std::make_unique<FloatingResultModel>('C', kProfile)), model_(*own_) {}
    // Over an editor's model made with kProfile.
    explicit FloatingWorkFiles(FloatingResultModel& model) : model_(model) {}
    FloatingWorkFiles(const FloatingWorkFiles&) = delete;
    FloatingWorkFiles& operator=(const FloatingWorkFiles&) = delete;

    // Makes the work files from unit file `unitFile` in DATA of a table of type 'C' (`values`
    // rows; `header` the C column header whole) or 'F' (`values` columns; `rowHeader` the F row
    // header). A missing or empty file gives one zero head per header group, numbered -1, -2, ...;
    // a file whose records did not read gives Unread and nothing is made.
    Load LoadC(std::string_view unitFile, int values, const std::vector<HeaderColumnItem>& header);
    Load LoadF(std::string_view unitFile, int values, const std::vector<HeaderRowItem>& rowHeader);
    // Closes and removes the work files.
    void Close() { model_.Close(); }
    bool IsOpen() const { return model_.IsLoaded(); }
    // The path of the work file the last load could not write.
    std::string NotWrittenPath() const { return model_.Folder() + model_.NotWrittenFile(); }
    // After a Mismatch: the unit file is damaged (its readers refuse its header or it is cut
    // short), not merely of another table's shape.
    bool UnitFileDamaged() const { return damaged_; }

    char Type() const { return model_.Type(); }
    int Values() const { return model_.ValueCount(); }
    int Count() const { return model_.Count(); }  // enterprises and heads
    // Record k, from 1.
    std::vector<double> ValuesOf(int k) { return model_.Values(k - 1); }
    void WriteValues(int k, std::span<const double> values) { model_.WriteValues(k - 1, values); }
    std::string Name(int k) { return model_.Name(k - 1); }
    std::int32_t GroupField(int k) const { return k >= 1 && k <= Count() ? model_.Group(k - 1) : 0; }
    int ChildCount(int k) const { return k >= 1 && k <= Count() ? model_.HeadFlagOf(k - 1) : 0; }
    bool IsHead(int k) const { return GroupField(k) < 0; }
    // F tables: the number text shown ("" for a head).
    std::string NumberText(int k) const;

    // Inserts a zero enterprise `name` at k (from 2, after the first head; Count() + 1 appends)
    // and renumbers.
    void InsertEnterprise(int k, std::string_view name) { model_.InsertEnterprise(k - 1, name); }
    // Deletes enterprise k and renumbers.
    void Delete(int k) { model_.DeleteEnterprise(k - 1); }

    // The whole unit's file as the work files hold it; nothing when they did not read whole
    // (UnreadPath names the work file).
    std::optional<FloatingTableFile> ToFile();
    // Takes the values of `file` (the same records) back; false when the write failed.
    bool TakeValues(const FloatingTableFile& file);
    // Writes the unit's file `name` in DATA through a work file; false (old file kept) when a
    // step failed: a work file that did not read (UnreadPath) or a write. `heldFd`, when given,
    // is the caller's hold of the unit's file (the editor's ShownFile), carried over to the new one.
    bool Save(std::string_view name, int heldFd = -1);
    // The path of the work file the last ToFile or Save could not read ("" when none).
    std::string UnreadPath() const {
        return model_.UnreadFile().empty() ? std::string() : model_.Folder() + model_.UnreadFile();
    }

    // The header's groups, in order.
    const std::vector<FloatingHeaderGroup>& Groups() const { return groups_; }
    FloatingResultModel& Model() { return model_; }

private:
    // The model's work files from the unit file, or from `heads` (one zero record each) when it
    // holds no record.
    Load Open(std::string_view unitFile, int values, const std::vector<std::string>& heads);

    std::vector<FloatingHeaderGroup> groups_;
    bool damaged_ = false;
    std::unique_ptr<FloatingResultModel> own_;
    FloatingResultModel& model_;
};

}  // namespace qv
