#pragma once
// FloatingTableFile: one running unit's data of a floating table, DATA\HZBF<nnn>.<MM><T> for an F
// table (one record per row) or HZBC<nnn>.<MM><T> for a C table (one record per column), without
// the period in tasks without periods. Its record layout is FloatingTableLayout's
// (core/layout/AggregationFiles.h): a 61-byte text, the s32 group field at +61 and v doubles at
// +65; user integer 3 (F) or 2 (C) holds v.
//
// The file is a sequence of groups in the order of the table's header: a subtotal record (group
// field -g for group g, from 1) followed by the group's enterprise records (fields 1, 2, ...). An
// object holds a whole file in memory: read at once, walked, changed and written back whole.
//
// What a damaged file gives: a group field of 0 or a positive field before any subtotal belongs
// to no group; a second subtotal record of a number already seen is passed over with the records
// under it; records past the end of a short file do not exist.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/AggregationFiles.h"

namespace qv {

class FloatingTableFile {
public:
    using Layout = FloatingTableLayout;
    // Unread: the file holds its records but a read of them failed (a failing disk).
    enum class [[nodiscard]] State { Open, Missing, Damaged, Unread };

    // A group of the file: its number g, the index of its subtotal record and the enterprise
    // records that follow it (indexes first .. first + count - 1). Indexes count from 0.
    struct Group {
        int Number = 0;
        int Subtotal = 0;
        int First = 0;
        int Count = 0;
        bool operator==(const Group&) const = default;
    };

    // The longest text an F record (row) or C record (column) holds.
    static int TextLimit(char type) { return type == 'C' ? 40 : 60; }
    // The header user integer that holds v: 3 for F tables, 2 for C tables.
    static int ValuesUserInt(char type) { return type == 'C' ? 2 : 3; }
    // "HZBF005.03B", "HZBC005.B" (FloatingTableFileName).
    static std::string Name(char type, int unit, int period, char letter) {
        return FloatingTableFileName(type, unit, period, letter);
    }

    FloatingTableFile() = default;
    // An empty file of a table of type 'F' or 'C' whose records hold `values` values.
    FloatingTableFile(char type, int values);

    // Reads the whole file. Damaged (the object emptied) when it is not a record file of plain
    // records, or its v is not positive or does not give its record length, or it is cut short of
    // its count; one that holds them all but could not read them is Unread (the object emptied),
    // never taken as a shorter file.
    State Read(std::string_view name, std::string_view folder, char type);
    // Writes the whole file through a work file, replacing the old one only when every record was
    // written; false (old file kept) when a step failed.
    bool Write(std::string_view name, std::string_view folder) const;
    // Writes the whole file into the work file of `replace`, not put in place (a run over several
    // files puts them in place together).
    [[nodiscard]] bool WriteWork(files::ReplaceFile& replace) const;
    // A new file of one zero subtotal record per group, with the groups' texts in header order.
    static bool WriteNew(std::string_view name, std::string_view folder, char type, int values,
                         std::span<const std::string> groupTexts);

    char Type() const { return type_; }
    int Values() const { return values_; }
    int RecordLength() const { return Layout::RecordLength(values_); }
    int Count() const { return static_cast<int>(bytes_.size() / static_cast<std::size_t>(RecordLength())); }
    std::span<const std::uint8_t> Bytes() const { return bytes_; }

    // Record i (from 0).
    const std::uint8_t* Record(int i) const { return bytes_.data() + static_cast<std::size_t>(i) * RecordLength(); }
    std::string Text(int i) const;
    std::int32_t GroupField(int i) const;
    double Value(int i, int k) const;  // value k from 0
    void SetText(int i, std::string_view text);
    void SetGroupField(int i, std::int32_t field);
    void SetValue(int i, int k, double value);

    // Makes room for `records` records in all, so appending up to there moves nothing.
    void Reserve(int records) { bytes_.reserve(static_cast<std::size_t>(records) * static_cast<std::size_t>(RecordLength())); }
    // Appends a copy of a record of this length; returns its index.
    int Append(const std::uint8_t* record);
    // Appends the subtotal record of group g with `text` and zero values; returns its index.
    int AppendSubtotal(int g, std::string_view text);
    // Adds the values of `record` (a record of this length) to record i's, value by value.
    void AddValues(int i, const std::uint8_t* record);

    // The groups in file order, each number once (its first subtotal record).
    std::vector<Group> Groups() const;
    // The enterprise records after record i: those that follow it while their field is positive.
    int EnterprisesAfter(int i) const;

private:
    std::uint8_t* MutableRecord(int i) { return bytes_.data() + static_cast<std::size_t>(i) * RecordLength(); }

    char type_ = 'F';
    int values_ = 1;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace qv
