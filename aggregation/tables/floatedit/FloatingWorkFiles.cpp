#include "aggregation/tables/floatedit/FloatingWorkFiles.h"

#include <cstdlib>

#include <climits>

#include "core/context/TaskContext.h"
#include "platform/text/RecordBytes.h"
#include "core/store/RecordFileFormat.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr char kHeadMark = 11;  // starts an F head's number text

std::string HeadNumber(std::int32_t n) { return std::string(1, kHeadMark) + std::to_string(n); }

void RemoveDataFile(const char* name) { files::RemoveFile(Context().DataFolder + name); }

}  // namespace

FloatingWorkFiles::~FloatingWorkFiles() { Close(); }

void FloatingWorkFiles::Close() {
    values_.Close();
    items_.Close();
    RemoveDataFile(kValuesName);
    RemoveDataFile(type_ == 'C' ? kColumnsName : kRowsName);
}

bool FloatingWorkFiles::Create() {
    Close();
    const std::string& data = Context().DataFolder;
    const int itemLength = type_ == 'C' ? kHeaderColumnItemLength : kHeaderRowItemLength;
    return values_.Create(kValuesName, kModeCreate, kRecordVersion, kTypePlain, valueCount_ * 8, data) > 0 &&
           items_.Create(type_ == 'C' ? kColumnsName : kRowsName, kModeCreate, kRecordVersion, kTypePlain, itemLength,
                         data) > 0;
}

int FloatingWorkFiles::Count() const { return values_.IsOpen() ? values_.RecordCount() : 0; }

int FloatingWorkFiles::HeaderChildCount(std::int32_t field) const {
    if (field >= 0 || field == INT32_MIN || -field > static_cast<int>(groups_.size())) return 0;
    return groups_[static_cast<std::size_t>(-field - 1)].ChildCount;
}

void FloatingWorkFiles::WriteItem(int k, std::string_view name, std::int32_t field, int childCount, int level,
                                  char attribute) {
    std::vector<std::uint8_t> bytes(items_.RecordLength(), 0);
    if (type_ == 'C') {
        HeaderColumnItem item;
        item.Caption = text::CutAt(name, 40);
        item.Layer = static_cast<std::int16_t>(level & 0xFF);
        item.Dec = static_cast<std::int16_t>(childCount & 0xFF);
        item.Attrib = attribute;
        item.Width = static_cast<std::int16_t>(field);
        item.Encode(bytes.data());
    } else {
        HeaderRowItem item;
        item.Caption = text::CutAt(name, 60);
        item.Number = field < 0 ? HeadNumber(-field) : std::to_string(field);
        item.Dec = static_cast<std::int16_t>(childCount);
        item.Encode(bytes.data());
    }
    items_.WriteRecord(k, bytes.data());
}

std::optional<FloatingWorkFiles::Load> FloatingWorkFiles::CopyUnitFile(std::string_view unitFile, int values,
                                                                     char type) {
    FloatingTableFile file;
    const FloatingTableFile::State state = file.Read(unitFile, Context().DataFolder, type);
    if (state == FloatingTableFile::State::Damaged ||
        (state == FloatingTableFile::State::Open && file.Count() > 0 &&
         !FloatingFileFitsHeader(file, values, static_cast<int>(groups_.size())))) {
        Close();
        return Load::Mismatch;
    }
    if (values < 1 || !Create()) {
        Close();
        return Load::Failed;
    }
    if (state != FloatingTableFile::State::Open || file.Count() == 0) return std::nullopt;
    for (int i = 0; i < file.Count(); ++i) {
        const std::int32_t field = file.GroupField(i);
        WriteItem(i + 1, file.Text(i), field, HeaderChildCount(field), 0, 0);
        std::vector<double> v(static_cast<std::size_t>(values));
        for (int k = 0; k < values; ++k) v[static_cast<std::size_t>(k)] = file.Value(i, k);
        WriteValues(i + 1, v);
    }
    return Load::Loaded;
}

FloatingWorkFiles::Load FloatingWorkFiles::LoadC(std::string_view unitFile, int values,
                                                 const std::vector<HeaderColumnItem>& header) {
    type_ = 'C';
    valueCount_ = values;
    groups_ = FloatingGroupsOfColumnHeader(header);
    if (const std::optional<Load> copied = CopyUnitFile(unitFile, values, 'C')) return *copied;
    const std::vector<double> zeros(static_cast<std::size_t>(values), 0.0);
    int k = 0;
    for (const HeaderColumnItem& item : header) {
        if (item.Attrib == 'W' || item.Attrib == 'L') continue;
        ++k;
        WriteItem(k, item.Caption, -k, item.Decimals(), item.Layer, item.Attrib);
        WriteValues(k, zeros);
    }
    return Load::Loaded;
}

FloatingWorkFiles::Load FloatingWorkFiles::LoadF(std::string_view unitFile, int values,
                                                 const std::vector<HeaderRowItem>& rowHeader) {
    type_ = 'F';
    valueCount_ = values;
    groups_ = FloatingGroupsOfRowHeader(rowHeader);
    if (const std::optional<Load> copied = CopyUnitFile(unitFile, values, 'F')) return *copied;
    const std::vector<double> zeros(static_cast<std::size_t>(values), 0.0);
    for (std::size_t i = 0; i < rowHeader.size(); ++i) {
        const int n = static_cast<int>(i + 1);
        WriteItem(n, rowHeader[i].Caption, -n, rowHeader[i].Dec, 0, 0);
        WriteValues(n, zeros);
    }
    return Load::Loaded;
}

std::vector<double> FloatingWorkFiles::ValuesOf(int k) {
    std::vector<double> out(static_cast<std::size_t>(valueCount_), 0.0);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(valueCount_) * 8, 0);
    if (values_.ReadRecord(k, bytes.data()) > 0) {
        for (int i = 0; i < valueCount_; ++i) out[static_cast<std::size_t>(i)] = le::GetDouble(bytes.data() + 8 * i);
    }
    return out;
}

void FloatingWorkFiles::WriteValues(int k, std::span<const double> values) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(valueCount_) * 8, 0);
    for (int i = 0; i < valueCount_ && static_cast<std::size_t>(i) < values.size(); ++i) {
        le::PutDouble(bytes.data() + 8 * i, values[static_cast<std::size_t>(i)]);
    }
    values_.WriteRecord(k, bytes.data());
}

std::string FloatingWorkFiles::Name(int k) {
    std::vector<std::uint8_t> bytes(items_.RecordLength(), 0);
    if (items_.ReadRecord(k, bytes.data()) <= 0) return {};
    return type_ == 'C' ? HeaderColumnItem::Decode(bytes.data()).Caption : HeaderRowItem::Decode(bytes.data()).Caption;
}

std::int32_t FloatingWorkFiles::GroupField(int k) {
    std::vector<std::uint8_t> bytes(items_.RecordLength(), 0);
    if (items_.ReadRecord(k, bytes.data()) <= 0) return 0;
    if (type_ == 'C') return HeaderColumnItem::Decode(bytes.data()).Width;
    const std::string number = HeaderRowItem::Decode(bytes.data()).Number;
    if (!number.empty() && number[0] == kHeadMark) return -std::atoi(number.c_str() + 1);
    return std::atoi(number.c_str());
}

int FloatingWorkFiles::ChildCount(int k) {
    std::vector<std::uint8_t> bytes(items_.RecordLength(), 0);
    if (items_.ReadRecord(k, bytes.data()) <= 0) return 0;
    if (type_ == 'C') return HeaderColumnItem::Decode(bytes.data()).Decimals();
    return HeaderRowItem::Decode(bytes.data()).Dec;
}

std::string FloatingWorkFiles::NumberText(int k) {
    const std::int32_t field = GroupField(k);
    return field < 0 ? std::string() : std::to_string(field);
}

void FloatingWorkFiles::Renumber() {
    std::int32_t counter = 0;
    for (int k = 1; k <= Count(); ++k) {
        const std::int32_t field = GroupField(k);
        if (field < 0) {
            counter = 0;
            continue;
        }
        ++counter;
        if (field != counter) WriteItem(k, Name(k), counter, 0, 0, 0);
    }
}

void FloatingWorkFiles::InsertEnterprise(int k, std::string_view name) {
    if (!IsOpen() || k < 1 || k > Count() + 1) return;
    values_.InsertRecord(k);
    items_.InsertRecord(k);
    WriteValues(k, std::vector<double>(static_cast<std::size_t>(valueCount_), 0.0));
    WriteItem(k, name, 1, 0, 0, 0);
    Renumber();
}

void FloatingWorkFiles::Delete(int k) {
    if (!IsOpen() || k < 1 || k > Count()) return;
    values_.DeleteRecord(k);
    items_.DeleteRecord(k);
    Renumber();
}

FloatingTableFile FloatingWorkFiles::ToFile() {
    FloatingTableFile file(type_, valueCount_);
    file.Reserve(Count());
    for (int k = 1; k <= Count(); ++k) {
        const int i = file.AppendSubtotal(1, Name(k));
        file.SetGroupField(i, GroupField(k));
        const std::vector<double> v = ValuesOf(k);
        for (int j = 0; j < valueCount_; ++j) file.SetValue(i, j, v[static_cast<std::size_t>(j)]);
    }
    return file;
}

void FloatingWorkFiles::TakeValues(const FloatingTableFile& file) {
    std::vector<double> v(static_cast<std::size_t>(valueCount_));
    for (int i = 0; i < file.Count() && i < Count(); ++i) {
        for (int j = 0; j < valueCount_; ++j) v[static_cast<std::size_t>(j)] = file.Value(i, j);
        WriteValues(i + 1, v);
    }
}

bool FloatingWorkFiles::Save(std::string_view name) { return IsOpen() && ToFile().Write(name, Context().DataFolder); }

}  // namespace qv
