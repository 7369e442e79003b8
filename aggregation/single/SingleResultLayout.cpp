/*
 * Turns a table's header into the field layout of its result records and converts single records
 * to and from it. The layout is built once from the fitted header columns; cell access then works
 * on raw record bytes through the field descriptors, whose positions are 1-based and inclusive.
 * Bringing over an older record takes two stages: a map is made from the two field lists, then
 * applied to the bytes of each record. Bounds are checked while the map is made, so applying it
 * depends on records of the same lengths.
 */
#include "aggregation/single/SingleResultLayout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "core/picklists/SingleTableFiles.h"
#include "aggregation/single/SingleTableResultFile.h"
#include "core/headerlayout/FitHeaderColumns.h"
#include "platform/text/RecordBytes.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

namespace single_layout_detail {

// First and Last are 1-based and both belong to the field: First 9, Last 16 is the 8 bytes from
// offset 8 and needs a record of at least 16 bytes.
bool FieldInside(const FieldDescriptor& field, std::size_t size) {
    return field.First >= 1 && field.Last >= field.First && field.Last <= size;
}

// Blanks inside the text go too, so a number typed as "1 250.5" is read as 1250.5 and not as 1.
std::string WithoutBlanks(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') out += c;
    }
    return out;
}

}  // namespace single_layout_detail


SingleResultLayout ReadSingleResultLayout(std::string_view folder, int table, const TableParamRecord& record,
                                          int lineWidth) {
    SingleResultLayout layout;
    int fitted = 0;
    const int count = FitHeaderColumns(SingleFileName(SingleFile::HorizontalHeader, table), folder, layout.Items,
                                       std::max<int>(record.Columns, 0), fitted, std::max(lineWidth, 1));
    // A negative count means that the header did not read. It is noted here, before the resize
    // below turns it into the same empty list that a header without columns gives.
    layout.Unread = count < 0;
    layout.Items.resize(static_cast<std::size_t>(std::max(count, 0)));
    // Fields is still empty at this point, so Usable() is false and RecordLength() is 0 for the
    // layout returned.
    if (layout.Items.empty()) return layout;
    layout.Fitted = fitted;
    layout.Floating = IsFloatingSingleTable(layout.Items);
    // Has to come before SingleResultFields, which builds the descriptors from these attributes.
    if (layout.Floating) {
        for (HeaderColumnItem& item : layout.Items) {
            if (item.Attrib == 'L') item.Attrib = 'V';
        }
    }
    layout.Fields = SingleResultFields(layout.Items, layout.Floating);
    // A floating table's 0 does not mean an empty result; code using the layout takes the number
    // of records from the file or the buffer instead.
    layout.Rows = layout.Floating ? 0 : std::max<int>(record.Rows, 0);
    layout.Columns = std::max<int>(record.Columns, 0);
    return layout;
}

bool IsSingleTextField(const FieldDescriptor& field) { return field.Type >= 1 && field.Type <= 3; }

std::string SingleFieldText(const FieldDescriptor& field, std::span<const std::uint8_t> record, int decimals) {
    // A field that does not lie in the record gives an empty text, as does a number field too
    // narrow for its type.
    if (!single_layout_detail::FieldInside(field, record.size())) return {};
    const std::uint8_t* p = record.data() + field.First - 1;
    const int bytes = field.Last - field.First + 1;
    if (IsSingleTextField(field)) return le::GetText(p, bytes);
    // Wide enough for the largest double: a sign, 309 digits, the point and the 15 decimals
    // allowed below come to 326 characters and the terminator.
    char text[400];
    if (field.Type == kFieldScaled32 && bytes >= 4) {
        // The stored integer is printed as it is; `decimals` plays no part here.
        std::snprintf(text, sizeof text, "%d", le::GetInt32(p));
        return text;
    }
    if (field.Type == kFieldDouble && bytes >= 8) {
        std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 15), le::GetDouble(p));
        return text;
    }
    return {};
}

void PutSingleFieldText(const FieldDescriptor& field, std::string_view text, std::span<std::uint8_t> record) {
    if (!single_layout_detail::FieldInside(field, record.size())) return;
    std::uint8_t* p = record.data() + field.First - 1;
    const std::size_t bytes = static_cast<std::size_t>(field.Last - field.First + 1);
    if (IsSingleTextField(field)) {
        // One byte is kept back for the terminating zero, so a field of 10 bytes takes at most 9
        // bytes of text.
        const std::string kept = text::CutAt(text, bytes - 1);
        // Clears the whole field first, so that no tail of a longer earlier text stays behind the
        // new one.
        std::fill(p, p + bytes, std::uint8_t{0});
        std::copy(kept.begin(), kept.end(), p);
        return;
    }
    const std::string number = single_layout_detail::WithoutBlanks(text);
    if (field.Type == kFieldScaled32 && bytes >= 4) {
        // Reading stops at the first character that is no part of an integer, so "12.7" gives 12.
        // Values out of range are held at the 32-bit limits: "3000000000" is stored as 2147483647.
        const long long value = std::strtoll(number.c_str(), nullptr, 10);
        le::PutInt32(p, static_cast<std::int32_t>(std::clamp<long long>(value, std::numeric_limits<std::int32_t>::min(),
                                                                         std::numeric_limits<std::int32_t>::max())));
    } else if (field.Type == kFieldDouble && bytes >= 8) {
        le::PutDouble(p, std::strtod(number.c_str(), nullptr));
    }
}

double SingleFieldNumber(const FieldDescriptor& field, std::span<const std::uint8_t> record) {
    // Last - First is one less than the width, so below 7 means fewer than the 8 bytes of a
    // double. The 0 returned then cannot be told from a stored 0.
    if (field.Type != kFieldDouble || !single_layout_detail::FieldInside(field, record.size()) || field.Last - field.First < 7) return 0;
    return le::GetDouble(record.data() + field.First - 1);
}

// Any field that is not a whole double inside the record leaves the record untouched.
void PutSingleFieldNumber(const FieldDescriptor& field, double value, std::span<std::uint8_t> record) {
    if (field.Type != kFieldDouble || !single_layout_detail::FieldInside(field, record.size()) || field.Last - field.First < 7) return;
    le::PutDouble(record.data() + field.First - 1, value);
}

// The pointer only moves forward, so no old field is taken twice. Old text, double, text against
// new double, text, double: the first double meets a text and gets -1, the text takes old field 0,
// the last double takes old field 1, giving {-1, 0, 1}.
std::vector<int> MapSingleResultFields(std::span<const FieldDescriptor> fromFields, std::size_t fromLength,
                                       std::span<const FieldDescriptor> toFields, std::size_t toLength) {
    std::vector<int> map(toFields.size(), -1);
    std::size_t pointer = 0;
    for (std::size_t k = 0; k < toFields.size(); ++k) {
        if (pointer >= fromFields.size()) break;
        const FieldDescriptor& field = toFields[k];
        if (IsSingleTextField(field)) {
            while (pointer < fromFields.size() && !IsSingleTextField(fromFields[pointer])) ++pointer;
            // The search for a text has passed over all remaining old number fields, so the new
            // fields still to come keep their -1.
            if (pointer >= fromFields.size()) break;
            // The old field is used up even if the check below rejects the pair, so a damaged
            // descriptor does not shift the matches after it.
            const std::size_t old = pointer++;
            if (single_layout_detail::FieldInside(field, toLength) && single_layout_detail::FieldInside(fromFields[old], fromLength)) {
                map[k] = static_cast<int>(old);
            }
            continue;
        }
        const FieldDescriptor& old = fromFields[pointer];
        if (old.Type != field.Type) continue;
        ++pointer;
        // Numbers are later copied as raw bytes over the new field's width, hence the demand for
        // equal widths. Texts need none, as they are cut to fit.
        if (single_layout_detail::FieldInside(field, toLength) && single_layout_detail::FieldInside(old, fromLength) &&
            old.Last - old.First == field.Last - field.First) {
            map[k] = static_cast<int>(pointer - 1);
        }
    }
    return map;
}

// `map` must come from MapSingleResultFields with these same field lists and record lengths: the
// offsets into `from` are used here without another check.
void ConvertSingleResultRecord(std::span<const FieldDescriptor> fromFields, std::span<const std::uint8_t> from,
                               std::span<const FieldDescriptor> toFields, std::span<std::uint8_t> to,
                               std::span<const int> map) {
    std::fill(to.begin(), to.end(), std::uint8_t{0});
    for (std::size_t k = 0; k < toFields.size() && k < map.size(); ++k) {
        if (map[k] < 0) continue;
        const FieldDescriptor& field = toFields[k];
        const FieldDescriptor& old = fromFields[static_cast<std::size_t>(map[k])];
        if (IsSingleTextField(field)) {
            // Goes through the text routine and not a raw copy, so a 20-byte text moved to a
            // 10-byte field is cut to 9 bytes and still ends in a zero.
            PutSingleFieldText(field, le::GetText(from.data() + old.First - 1, old.Last - old.First + 1), to);
        } else {
            std::copy_n(from.data() + old.First - 1, field.Last - field.First + 1, to.data() + field.First - 1);
        }
    }
}

// Works out the map anew on each call, which suits a single record; loops over many records should
// make it once and pass it in.
void ConvertSingleResultRecord(std::span<const FieldDescriptor> fromFields, std::span<const std::uint8_t> from,
                               std::span<const FieldDescriptor> toFields, std::span<std::uint8_t> to) {
    const std::vector<int> map = MapSingleResultFields(fromFields, from.size(), toFields, to.size());
    ConvertSingleResultRecord(fromFields, from, toFields, to, map);
}

}  // namespace qv::sumbrant
