#include "aggregation/core/headers/AggColumnLayout.h"

#include <algorithm>

#include "aggregation/core/headers/AggHeaderItems.h"
#include "core/headerlayout/ColumnLayout.h"

namespace qv::sumbrant {

AggColumnLayout LayOutAggColumns(std::string_view headerName, std::string_view folder, int dataColumns, char structure,
                                 int charUnit, int clientWidth, bool numbered, std::string_view numberCaption) {
    // The aggregation program keeps the header's decimals as they stand and leaves the columns
    // of a span after its first the marker alone.
    ColumnLayoutProfile profile;
    profile.followers = SpanFollowers::MarkerAlone;
    profile.clampDecimals = false;
    profile.insertRowNumbers = numbered;
    profile.numberCaption = numberCaption;
    ColumnLayout columns;
    const ColumnLayout::Fault fault =
        columns.Read(headerName, folder, std::max(dataColumns, 0), charUnit, clientWidth, 64, profile);

    AggColumnLayout layout;
    layout.Columns = std::move(columns.columns);
    if (fault == ColumnLayout::Fault::NoHeader) {
        // No items: a file there of another record length (65535, say) is damaged, no missing header.
        std::vector<HeaderColumnItem> items;
        if (ReadAggHeaderItems(headerName, folder, items) != HeaderRead::Unread) return layout;
    }
    if (fault == ColumnLayout::Fault::NoHeader || fault == ColumnLayout::Fault::Unread) {
        layout.Columns.clear();
        layout.Result = AggColumnLayout::Outcome::Unread;
        return layout;
    }
    layout.Result = fault == ColumnLayout::Fault::Levels ? AggColumnLayout::Outcome::BadHeader : AggColumnLayout::Outcome::Laid;
    layout.Captions = std::move(columns.captions);
    layout.Lines = columns.lines;
    layout.RowNumbers = columns.rowNumbers;
    layout.NumberRow = numbered || structure == 'Y';
    layout.FixedColumns = columns.FixedColumns();
    layout.GridColumns = columns.GridColumns();
    layout.VisibleColumns = columns.VisibleColumns();
    layout.Widths = std::move(columns.widths);
    layout.ColumnDecimals = std::move(columns.columnDecimals);
    return layout;
}

}  // namespace qv::sumbrant
