/*
 * Turns a table's total rows into fixed-length records and back. Reading and writing share one
 * record length and the same text widths, so a change to the item's layout must reach the field
 * descriptors here as well.
 */
#include "analysis/simple/TotalRowFile.h"

#include "analysis/simple/SimpleTableFiles.h"
#include "core/context/TaskContext.h"
#include "core/defpages/HeaderFiles.h"
#include "core/store/RecordFileFormat.h"
#include "platform/text/Gb2312.h"

namespace qv {

std::string ImplicitTotalRowName() { return Gb("合    计"); }

TotalRowItem ImplicitTotalRow() {
    TotalRowItem row;
    row.Text = ImplicitTotalRowName();
    return row;
}

std::optional<std::vector<TotalRowItem>> ReadTotalRows(int table) {
    return ReadTotalRowFile(SimpleTableFileName(kSimpleTotalRowsStem, table), Context().JstjFolder);
}

std::optional<std::vector<TotalRowItem>> ReadTotalRowFile(std::string_view name, std::string_view folder) {
    const auto records = ReadHeaderRecords(name, folder, kTotalRowItemLength, kMaxTotalRows);
    // Kept apart from an empty list: nothing means the read failed, an empty list that the table
    // has no rows of its own.
    if (!records) return std::nullopt;
    std::vector<TotalRowItem> rows;
    // The bound stops before a tail shorter than one record, so Decode is handed a whole record
    // each time.
    for (std::size_t at = 0; at + kTotalRowItemLength <= records->size(); at += kTotalRowItemLength) {
        TotalRowItem row = TotalRowItem::Decode(records->data() + at);
        // A name or criterion without its zero fills the whole field: cut it to what the grid
        // and the result's fields hold, on a character boundary.
        row.Text = text::CutAt(row.Text, kTotalRowNameWidth);
        row.Dec = text::CutAt(row.Dec, kTotalRowCriterionWidth);
        rows.push_back(std::move(row));
    }
    return rows;
}

bool WriteTotalRowFile(std::string_view name, std::string_view folder, const std::vector<TotalRowItem>& rows,
                       int blockKind) {
    HeaderFileContent content;
    content.RecordLength = kTotalRowItemLength;
    content.Fields = {MakeField("HJH", kFieldText, kTotalRowNameWidth), MakeField("NUM", kFieldScaled32, 4),
                      MakeField("DEC", kFieldText, kTotalRowCriterionWidth)};
    // resize fills the buffer with zeros; row i is then encoded at i times the record length, the
    // first at 0.
    content.Records.resize(rows.size() * kTotalRowItemLength);
    for (std::size_t i = 0; i < rows.size(); ++i) rows[i].Encode(content.Records.data() + i * kTotalRowItemLength);
    // Kind 0 means an ordinary table file, whose block kind and text position stay at the defaults
    // of HeaderFileContent.
    if (blockKind != 0) {
        content.BlockKind = blockKind;
        content.TextPosition = 1;
    }
    return WriteHeaderFiles(name, folder, content, DirectoryUpdate{});
}

}  // namespace qv
