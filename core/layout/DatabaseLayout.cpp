#include "core/layout/DatabaseLayout.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/context/TaskContext.h"
#include "core/helpers/WorkCopies.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

// A record holds at most 65535 bytes, and every field takes at least one.
constexpr std::size_t kMaxRecordBytes = std::numeric_limits<std::uint16_t>::max();
constexpr int kMaxValueNumber = std::numeric_limits<std::int16_t>::max();

void NoCodeStructure(std::string_view label) { ShowCodedMessage(kMsgNone, kMessageError, "%s", (std::string(label) + Gb("没有代码库结构")).c_str()); }
void NoBaseTables(std::string_view label) { ShowCodedMessage(kMsgNone, kMessageError, "%s", (std::string(label) + Gb("没有基层报表参数")).c_str()); }
void TableIncomplete(std::string_view label, char letter) {
    ShowCodedMessage(kMsgNone, kMessageError, "%s", (std::string(label) + "(" + letter + ")" + Gb("表报表参数不全")).c_str());
}

// Lays descriptors out back to back into the caller's array, refusing what would not fit.
class FieldLayout {
public:
    explicit FieldLayout(std::span<FieldDescriptor> fields) : fields_(fields) {}

    bool Add(const std::string& name, std::uint8_t type, std::int16_t width, std::int16_t decimals) {
        const int size = FieldByteCount(type, width);
        if (count_ == fields_.size() || size <= 0 || bytes_ + static_cast<std::size_t>(size) > kMaxRecordBytes) {
            return false;
        }
        FieldDescriptor& field = fields_[count_++];
        field = FieldDescriptor{};
        field.SetName(name);
        field.Type = type;
        field.Width = width;
        field.Decimals = decimals;
        field.First = static_cast<std::uint16_t>(bytes_ + 1);
        bytes_ += static_cast<std::size_t>(size);
        field.Last = static_cast<std::uint16_t>(bytes_);
        return true;
    }

    int Count() const { return static_cast<int>(count_); }

private:
    std::span<FieldDescriptor> fields_;
    std::size_t count_ = 0;
    std::size_t bytes_ = 0;
};

// Opens the parameter file `name` of PARA to read records of `length` bytes. False when it is
// not there, and, `said` set, after naming one that is there and did not open (the read
// fault) or holds records of another length (damaged).
bool OpenParameterFile(r_open& file, const std::string& name, int length, bool& said) {
    const int opened = file.Open(name, Context().ParaFolder, kAccessRead);
    if (opened <= 0) {
        said = opened != -ENOENT;
        if (said) ShowFileOpenFault(Context().ParaFolder + name, opened);
        return false;
    }
    if (file.RecordLength() != length) {
        said = true;
        ShowFileStructureFault(file.Path());
        return false;
    }
    return true;
}

// A record of `file` that the layout needs did not read: past the end of a cut file it is
// damage, else a read that failed. Said, naming the file (`named`, the file a work copy is of).
void RecordUnread(const r_open& file, const std::string& named = {}) {
    const std::string& path = named.empty() ? file.Path() : named;
    if (file.HoldsItsRecords()) {
        ShowFileReadFault(path);
    } else {
        ShowFileStructureFault(path);
    }
}

// The decimals of the first `columns` value columns (F or N) of a horizontal header; a column
// the header lacks gets 0. nullopt when the file cannot be opened or read (`said` as above).
std::optional<std::vector<int>> ReadColumnDecimals(const std::string& name, int columns, bool& said) {
    r_open file;
    if (!OpenParameterFile(file, name, kHeaderColumnItemLength, said)) {
        return std::nullopt;
    }
    std::vector<int> decimals;
    std::uint8_t bytes[kHeaderColumnItemLength];
    for (std::int32_t n = 1; n <= file.RecordCount() && static_cast<int>(decimals.size()) < columns; ++n) {
        if (file.ReadRecord(n, bytes) != kHeaderColumnItemLength) {
            said = true;
            RecordUnread(file);
            return std::nullopt;
        }
        HeaderColumnItem item = HeaderColumnItem::Decode(bytes);
        ConvertHeaderItemNumber(item, true);
        if (item.IsValueColumn()) {
            decimals.push_back(item.Decimals());
        }
    }
    decimals.resize(static_cast<std::size_t>(columns), 0);
    return decimals;
}

// The items of a vertical header up to its `rows`-th data row: the table's row count counts data
// rows only, so caption rows among them must not use up the count (a header holding more data rows
// than the table has adds no fields beyond what was counted). nullopt when the file cannot be
// opened or read (`said` as above).
std::optional<std::vector<HeaderRowItem>> ReadRowItems(const std::string& name, int rows, bool& said) {
    r_open file;
    if (!OpenParameterFile(file, name, kHeaderRowItemLength, said)) {
        return std::nullopt;
    }
    std::vector<HeaderRowItem> items;
    std::uint8_t bytes[kHeaderRowItemLength];
    int dataRows = 0;
    for (std::int32_t n = 1; n <= file.RecordCount() && dataRows < rows; ++n) {
        if (file.ReadRecord(n, bytes) != kHeaderRowItemLength) {
            said = true;
            RecordUnread(file);
            return std::nullopt;
        }
        items.push_back(HeaderRowItem::Decode(bytes));
        if (!items.back().IsCaptionRow()) {
            ++dataRows;
        }
    }
    return items;
}

// Adds the value fields of one defined base table, its values A and B set; false after a message.
bool AddTableFields(FieldLayout& layout, int& valueFields, int t, TableParamRecord& table, std::string_view label) {
    const char letter = BaseTableLetter(t);
    if (table.Rows <= 0 || table.Columns <= 0) {
        TableIncomplete(label, letter);
        return false;
    }
    const std::string year = CurrentYearDigits();
    bool said = false;
    const auto decimals = ReadColumnDecimals(BaseColumnHeaderName(year, letter), table.Columns, said);
    const auto rows = decimals ? ReadRowItems(BaseRowHeaderName(year, letter), table.Rows, said) : std::nullopt;
    if (!rows || valueFields >= kMaxValueNumber || layout.Count() >= kMaxValueNumber) {
        if (!said) TableIncomplete(label, letter);
        return false;
    }
    table.ValueA = static_cast<std::int16_t>(valueFields + 1);
    table.ValueB = static_cast<std::int16_t>(layout.Count() + 1);
    for (const HeaderRowItem& row : *rows) {
        if (row.IsCaptionRow()) {
            continue;
        }
        const std::uint8_t type = row.Lev < 2 ? kFieldScaled32 : kFieldDouble;
        for (int c = 0; c < table.Columns; ++c) {
            const int asked = std::max<int>(row.Dec, (*decimals)[static_cast<std::size_t>(c)]);
            const auto places = static_cast<std::int16_t>(std::clamp(asked, 0, kMaxValueDecimals));
            if (!layout.Add(FormatText("%03d", ++valueFields), type, kValueFieldWidth, places)) {
                TableIncomplete(label, letter);
                return false;
            }
        }
    }
    return true;
}

std::string BaseTablesPath() { return Context().ParaFolder + std::string(kBaseTableDirectory); }

// Opens BT.FHB with `access`, or, given `work`, its work copy to write the run's changes into
// (BT.FHB held from this read to the commit); false after a message: none defined when it is
// not there or holds no table, the read fault or damage (naming it) when it is there and did not
// open or holds records of another length, in use when another program holds it.
bool OpenBaseTables(r_open& directory, int access, std::string_view taskLabel, WorkCopies* work = nullptr) {
    const std::string path = BaseTablesPath();
    int opened = -ENOENT;
    if (work == nullptr) {
        opened = directory.Open(kBaseTableDirectory, Context().ParaFolder, access);
    } else {
        std::string copy;
        switch (work->CopyOf(path, copy)) {
        case WorkCopies::Made::Ready: opened = directory.Open(copy, "", access); break;
        case WorkCopies::Made::Missing: break;
        case WorkCopies::Made::Unread: ShowFileReadFault(path); return false;
        case WorkCopies::Made::NotWritten:
        case WorkCopies::Made::Held: ShowFileWriteFault(path); return false;  // or in use
        }
    }
    if (opened <= 0 && opened != -ENOENT) {
        ShowFileOpenFault(path, opened);
        return false;
    }
    if (opened > 0 && directory.RecordLength() != kTableParamLength) {
        ShowFileStructureFault(path);
        return false;
    }
    if (opened <= 0 || directory.RecordCount() <= 0) {
        NoBaseTables(taskLabel);
        return false;
    }
    return true;
}

}  // namespace

int CountDatabaseFields(int mode, std::string_view taskLabel) {
    const std::optional<std::vector<CodeStructureRecord>> read = ReadCodeStructureOrSay(kAccessUpdate, kMaxRecordBytes);
    if (!read) return 0;  // named: no layout from a structure that did not read
    const std::size_t codes = read->size();
    if (codes == 0) {
        NoCodeStructure(taskLabel);
        return 0;
    }
    if (mode == kLayoutCodeFieldsOnly) {
        return static_cast<int>(codes);
    }
    r_open directory;
    if (!OpenBaseTables(directory, kAccessReadExclusive, taskLabel)) return 0;
    std::int64_t total = static_cast<std::int64_t>(codes);
    for (std::int32_t t = 1; t <= directory.RecordCount() && total < static_cast<std::int64_t>(kMaxRecordBytes); ++t) {
        TableParamRecord table;
        if (ReadTableParams(directory, t, table) == 0) {
            RecordUnread(directory);
            return 0;
        }
        if (table.IsDefined()) {
            total += std::int64_t{std::max<std::int16_t>(table.Rows, 0)} * std::max<std::int16_t>(table.Columns, 0);
        }
    }
    return static_cast<int>(std::min<std::int64_t>(total, kMaxRecordBytes));
}

int BuildDatabaseFields(int mode, std::span<FieldDescriptor> fields, bool store, std::string_view taskLabel) {
    const std::optional<std::vector<CodeStructureRecord>> read = ReadCodeStructureOrSay(kAccessUpdate, kMaxRecordBytes);
    if (!read) return 0;  // named, and BT.FHB left as it was
    const std::vector<CodeStructureRecord>& codes = *read;
    if (codes.empty()) {
        NoCodeStructure(taskLabel);
        return 0;
    }
    FieldLayout layout(fields);
    for (std::size_t k = 0; k < codes.size(); ++k) {
        if (!layout.Add(FormatText("Z%zu", k + 1), kFieldText, codes[k].Width, 0)) {
            ShowCodedMessage(kMsgCodeParamsIncomplete, kMessageError, "%s", std::string(taskLabel).c_str());
            return 0;
        }
    }
    if (mode == kLayoutCodeFieldsOnly) {
        return layout.Count();
    }
    // Stored, BT.FHB is written in a work copy put in place whole: a cut leaves it old or new.
    WorkCopies work;
    r_open directory;
    if (!OpenBaseTables(directory, store ? kAccessUpdate : kAccessReadExclusive, taskLabel, store ? &work : nullptr)) {
        return 0;
    }
    const std::string path = BaseTablesPath();
    int valueFields = 0;
    bool written = true;
    for (std::int32_t t = 1; t <= directory.RecordCount(); ++t) {
        std::array<std::uint8_t, kTableParamLength> bytes{};
        if (directory.ReadRecord(t, bytes.data()) != kTableParamLength) {
            RecordUnread(directory, path);
            return 0;
        }
        TableParamRecord table = TableParamRecord::Decode(bytes.data());
        if (!table.IsDefined()) continue;
        const TableParamRecord read = table;
        if (!AddTableFields(layout, valueFields, t, table, taskLabel)) return 0;
        // Over the record's bytes as read: only its two numbers change.
        if (store && !(table == read)) {
            table.EncodeOver(bytes.data());
            written = written && directory.WriteRecord(t, bytes.data()) == kTableParamLength;
        }
    }
    if (store) {
        const auto codeFields = static_cast<std::int32_t>(codes.size());
        written = written && (directory.GetUserInt(kComputedCodeFieldsUserInt) == codeFields ||
                              directory.SetUserInt(kComputedCodeFieldsUserInt, codeFields) != 0);
        written = directory.Close() == 0 && written;
        if (!written || !work.Commit()) {
            ShowFileWriteFault(path);
            return 0;
        }
    }
    return layout.Count();
}

int DatabaseCodeFields(const r_open& database) {
    const std::int32_t codeFields = database.GetUserInt(kDatabaseCodeFieldsUserInt);
    return codeFields >= 1 && codeFields <= database.FieldCount() ? codeFields : -1;
}

}  // namespace qv
