/*
 * Totals each table cell over all records of a database. PlaceOf first turns every field
 * descriptor into an offset and a kind; the records are then read block by block through
 * ReadRecordBlock and their cells added to totals. Only Done means complete totals: after Unread
 * or Stopped they hold the sum of the records reached so far.
 */
#include "printing/unitcolumns/WorksheetSum.h"

#include <algorithm>
#include <cstdint>

#include "core/layout/FieldValue.h"
#include "platform/text/RecordBytes.h"
#include "core/store/r_open.h"
#include "printing/unitcolumns/RecordBlock.h"

namespace orvenda {
namespace {

// Bytes read at once: large enough that a read costs little per record.
constexpr std::size_t kBlockBytes = 1 << 20;

// Where a cell's value stands in every record, worked out once: the summing reads each record's
// cells without looking at their descriptors again.
struct CellPlace {
    enum Kind { Outside, Double, Scaled } kind = Outside;
    std::size_t offset = 0;
    int decimals = 0;
};

CellPlace PlaceOf(const qv::FieldDescriptor& field, std::size_t length) {
    CellPlace place;
    const bool scaled = field.Type == qv::kFieldScaled32;
    const std::size_t need = scaled ? 4 : 8;
    // The bytes needed follow from the type, not from Last. In a record of 20 bytes a double at
    // First 9 ends at 16 and fits; at First 15 it would end at 22, so the cell stays Outside.
    if (field.First < 1 || field.Last < field.First || field.Last > length || field.First - 1U + need > length) {
        return place;  // as FieldValueAt: a cell outside the record reads 0
    }
    place.kind = scaled ? CellPlace::Scaled : CellPlace::Double;
    place.offset = field.First - 1U;
    place.decimals = field.Decimals;
    return place;
}

}  // namespace

WorksheetSum SumWorksheetCells(qv::r_open& database, std::span<const qv::FieldDescriptor> cells, qv::Progress& progress,
                               std::vector<double>& totals) {
    totals.assign(cells.size(), 0.0);
    const std::int32_t count = database.RecordCount();
    const std::size_t length = database.RecordLength();
    if (count <= 0 || length == 0) return WorksheetSum::Done;
    // Records of 300 bytes give 3495 per block. The limits keep at least one record for very long
    // ones and no more than the file holds; the return above ensures that count is at least 1, as
    // clamp needs.
    const std::int32_t perBlock = static_cast<std::int32_t>(std::clamp<std::size_t>(kBlockBytes / length, 1, static_cast<std::size_t>(count)));
    std::vector<std::uint8_t> block(static_cast<std::size_t>(perBlock) * length);
    std::vector<CellPlace> places;
    places.reserve(cells.size());
    for (const qv::FieldDescriptor& cell : cells) places.push_back(PlaceOf(cell, length));
    for (std::int32_t a = 1; a <= count; a += perBlock) {
        // The last block may be short: 10 records in blocks of 4 are read as 4, 4 and 2.
        const std::int32_t want = std::min(perBlock, count - a + 1);
        if (!ReadRecordBlock(database, a, block.data(), want)) return WorksheetSum::Unread;
        for (std::int32_t r = 0; r < want; ++r) {
            if (!progress.Step(1)) return WorksheetSum::Stopped;
            const std::uint8_t* record = block.data() + static_cast<std::size_t>(r) * length;
            for (std::size_t c = 0; c < places.size(); ++c) {
                const CellPlace& place = places[c];
                // An Outside cell matches neither branch, so its total stays 0.
                if (place.kind == CellPlace::Double) {
                    totals[c] += qv::le::GetDouble(record + place.offset);
                } else if (place.kind == CellPlace::Scaled) {
                    const double number = qv::le::GetInt32(record + place.offset);
                    // A stored 12345 with 2 decimals adds 123.45.
                    totals[c] += place.decimals > 0 ? number / qv::PowerOfTen(place.decimals) : number;
                }
            }
        }
    }
    return WorksheetSum::Done;
}

}  // namespace orvenda
