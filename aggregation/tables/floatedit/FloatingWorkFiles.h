#pragma once
// The work files of the floating-table editors in DATA: the values LSDAT.$$$ (one record per
// enterprise or subtotal, v doubles) and the descriptions, LSHBT.$$$ for a C table (48-byte
// column items: name, level byte, signed child count at +43, attribute, the group field at +46)
// or LSZBT.$$$ for an F table (71-byte row items: name, the number text, character 11 and n for
// the head of header row n, else the member's number, the child count at +68). All enterprises
// live here; the editor's grid shows a window of them. Opened from a unit's file, which is
// written again only by Save, through a work file that replaces it when whole.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "aggregation/tables/data/FloatingGroups.h"
#include "aggregation/tables/data/FloatingTableFile.h"
#include "core/layout/HeaderItems.h"
#include "core/store/r_open.h"

namespace qv {

class FloatingWorkFiles {
public:
    enum class Load {
        Loaded,
        Mismatch,  // the unit's file does not fit the table and its header ("参数与文件不匹配")
        Failed,    // a work file could not be made
    };

    static constexpr const char* kValuesName = "LSDAT.$$$";
    static constexpr const char* kColumnsName = "LSHBT.$$$";  // C tables
    static constexpr const char* kRowsName = "LSZBT.$$$";     // F tables

    FloatingWorkFiles() = default;
    ~FloatingWorkFiles();
    FloatingWorkFiles(const FloatingWorkFiles&) = delete;
    FloatingWorkFiles& operator=(const FloatingWorkFiles&) = delete;

    // Makes the work files from unit file `unitFile` in DATA of a table of type 'C' (`values`
    // rows; `header` the C column header whole) or 'F' (`values` columns; `rowHeader` the F row
    // header). A missing or empty file gives one zero head per header group, numbered -1, -2, ...
    Load LoadC(std::string_view unitFile, int values, const std::vector<HeaderColumnItem>& header);
    Load LoadF(std::string_view unitFile, int values, const std::vector<HeaderRowItem>& rowHeader);
    // Closes and removes the work files.
    void Close();
    bool IsOpen() const { return values_.IsOpen(); }

    char Type() const { return type_; }
    int Values() const { return valueCount_; }
    int Count() const;  // enterprises and heads
    // Record k, from 1.
    std::vector<double> ValuesOf(int k);
    void WriteValues(int k, std::span<const double> values);
    std::string Name(int k);
    std::int32_t GroupField(int k);
    int ChildCount(int k);
    bool IsHead(int k) { return GroupField(k) < 0; }
    // F tables: the number text shown ("" for a head).
    std::string NumberText(int k);

    // Inserts a zero enterprise `name` at k (from 1; Count() + 1 appends) and renumbers.
    void InsertEnterprise(int k, std::string_view name);
    // Deletes record k and renumbers.
    void Delete(int k);

    // The whole unit's file as the work files hold it.
    FloatingTableFile ToFile();
    // Takes the values of `file` (the same records) back.
    void TakeValues(const FloatingTableFile& file);
    // Writes the unit's file `name` in DATA through a work file; false (old file kept) when a
    // step failed.
    bool Save(std::string_view name);

    // The header's groups, in order.
    const std::vector<FloatingHeaderGroup>& Groups() const { return groups_; }

private:
    // Opens the work files of a `type` table and copies the unit file's records in: the outcome,
    // or nothing when the unit file holds no record (the caller then lays the header's heads down).
    std::optional<Load> CopyUnitFile(std::string_view unitFile, int values, char type);
    bool Create();
    void WriteItem(int k, std::string_view name, std::int32_t field, int childCount, int level, char attribute);
    void Renumber();
    int HeaderChildCount(std::int32_t field) const;

    char type_ = 'C';
    int valueCount_ = 0;
    std::vector<FloatingHeaderGroup> groups_;
    r_open values_;
    r_open items_;
};

}  // namespace qv
