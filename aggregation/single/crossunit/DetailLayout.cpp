/*
 * Lays out a detail print with the units as rows and, for each indicator (a value row of the
 * table), the table's data columns side by side. BuildUnitRows comes first, since Build uses its
 * name width and record numbers; Build then makes the source header source_, measures the values
 * and sizes the buffer. The header builders derive printed_ from source_, either repeating it for
 * several indicators or breaking it over horizontal pages. Width or header changes take effect
 * through Relayout, and LoadIndicatorPage fills captions, decimals and values for one page.
 */
#include "aggregation/single/crossunit/DetailLayout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "aggregation/core/units/CombinationOrder.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv::sumbrant {

namespace {

constexpr std::size_t kDetailNameLimit = 40;
constexpr int kDetailUnitsPerBlock = 40;
const char* const kDetailUnitHead = "单位名称";

// Both letters mark a data column; 'F' anywhere in the source header also makes Build measure the
// values with thousands separators.
bool IsDetailData(const HeaderColumnItem& item) { return item.Attrib == 'F' || item.Attrib == 'N'; }

// A placeholder over the data columns of one indicator. The caption stays blank until
// LoadIndicatorPage finds the item by its 'Z' and level 1 and writes the indicator's name there.
HeaderColumnItem IndicatorHead() {
    HeaderColumnItem head;
    head.Caption = "    ";
    head.Layer = 1;
    head.Dec = 0;
    head.Attrib = 'Z';
    head.Width = 0;
    return head;
}

std::string UnitRowText(const RunningUnitRecord& unit) { return " " + UnitListName(unit.Name); }

}  // namespace

// unitRows_ and unitRecords_ grow together, so entry u of both is the same unit; LoadIndicatorPage
// relies on this when it puts the values of record unitRecords_[u] into values_[u].
void DetailLayout::BuildUnitRows(const std::vector<RunningUnitRecord>& units) {
    unitRows_.clear();
    unitRecords_.clear();
    // Each name needs its size plus 2, so this floor covers names of up to 8 bytes.
    nameWidth_ = 10;
    bool ordered = false;
    // One unit with an order is enough to leave file order, and the list is then made from
    // CombinedUnits alone.
    for (const RunningUnitRecord& unit : units) ordered = ordered || unit.CombinationOrder >= 1;
    if (ordered) {
        // Orders beyond the number of units hold no place; the places left close up in order.
        for (const CombinationPlace& place : CombinedUnits(units)) {
            const RunningUnitRecord& unit = units[static_cast<std::size_t>(place.Unit - 1)];
            HeaderRowItem row;
            row.Caption = UnitRowText(unit);
            // The row shows the unit's own order, not its position: orders 1, 3 and 4 print as 1,
            // 3 and 4 in adjacent rows.
            row.Number = std::to_string(place.Order);
            nameWidth_ = std::max(nameWidth_, static_cast<int>(UnitListName(unit.Name).size()) + 2);
            unitRows_.push_back(std::move(row));
            unitRecords_.push_back(place.Unit);
        }
        if (nameWidth_ % 2 != 0) ++nameWidth_;
    } else {
        for (std::size_t i = 0; i < units.size(); ++i) {
            HeaderRowItem row;
            row.Caption = UnitRowText(units[i]);
            row.Number = std::to_string(i + 1);
            nameWidth_ = std::max(nameWidth_, static_cast<int>(UnitListName(units[i].Name).size()) + 2);
            unitRows_.push_back(std::move(row));
            unitRecords_.push_back(static_cast<int>(i) + 1);
        }
    }
}

// BuildUnitRows has to run afresh before each call, because MarkRowBlocks writes its marks into
// the row captions and a second pass would add them again. False means a unit did not read; the
// header is already built by then, but widths and the value buffer are not set.
bool DetailLayout::Build(const TableParamRecord& record, const std::vector<HeaderColumnItem>& columnItems,
                         const std::vector<HeaderRowItem>& rowItems, AggValueFile& file) {
    tableRows_ = std::max<int>(record.Rows, 0);
    tableColumns_ = std::max<int>(record.Columns, 0);
    file_ = &file;

    // The source header: the unit-name column, the row-number column when there is one, the
    // indicator head, then the table's heads and data columns one level down.
    source_.clear();
    columnDecimals_.clear();
    paged_ = false;
    if (!columnItems.empty()) {
        HeaderColumnItem name = columnItems[0];
        name.Caption = Gb(kDetailUnitHead);
        name.Width = static_cast<std::int16_t>(nameWidth_);
        source_.push_back(name);
        std::size_t next = 1;
        // An 'L' item directly after the names is the row-number column and becomes a lead; the
        // loop below drops any later one.
        if (columnItems.size() > 1 && columnItems[1].Attrib == 'L') {
            source_.push_back(columnItems[1]);
            next = 2;
        }
        // Taken before the indicator head is added, so source_[1] to source_[leads] are the number
        // column, if any, and that head: the items a parallel block repeats after the unit names.
        const std::size_t leads = source_.size();
        source_.push_back(IndicatorHead());
        // Stops once the table's data columns are all taken, so header items after the last of
        // them are left out.
        for (std::size_t i = next; i < columnItems.size() && static_cast<int>(columnDecimals_.size()) < tableColumns_; ++i) {
            HeaderColumnItem item = columnItems[i];
            if (item.Attrib == 'W') {
                // A parallel block starts again with the unit names: printed over horizontal pages.
                HeaderColumnItem again = source_[0];
                again.Caption = "@" + Gb(kDetailUnitHead);
                source_.push_back(again);
                for (std::size_t k = 1; k <= leads; ++k) source_.push_back(source_[k]);
                paged_ = true;
                continue;
            }
            if (item.Attrib == 'L') continue;
            // Moving the table's items down one level leaves level 1 to the leads and the
            // indicator head, which is how BuildPagedHeader and LoadIndicatorPage tell them apart.
            item.Layer = static_cast<std::int16_t>(ItemLevel(item) + 1);
            if (item.Attrib == 'Z') {
                source_.push_back(item);
            } else if (IsDetailData(item)) {
                columnDecimals_.push_back(item.Decimals());
                source_.push_back(item);
            }
        }
    }

    // The indicators: the value rows, named without blanks and a leading mark.
    indicatorNames_.clear();
    indicatorDecimals_.clear();
    for (const HeaderRowItem& row : rowItems) {
        if (row.Number == "0") continue;
        std::string name = row.Caption;
        NormaliseBlanks(name, kBlanksRemoveAll);
        // A leading '@' would otherwise read as the mark this code puts on captions that start a
        // new block.
        if (!name.empty() && (name[0] == '#' || name[0] == '@')) name.erase(0, 1);
        indicatorNames_.push_back(text::CutAt(name, kDetailNameLimit));
        indicatorDecimals_.push_back(row.Dec);
    }

    BuildIndicatorHeader(true, 0);
    MarkRowBlocks();

    // The widest value of every printed unit over every cell.
    bool separators = false;
    for (const HeaderColumnItem& item : source_) separators = separators || item.Attrib == 'F';
    const int cells = tableRows_ * tableColumns_;
    std::vector<double> values(static_cast<std::size_t>(cells));
    std::size_t widest = 0;
    char buffer[400];
    std::string text;
    for (int unit : unitRecords_) {
        // With a closed file nothing is measured and the minimum widths below apply.
        if (!file.IsOpen()) break;
        // Widths measured without a unit that did not read would lay out a made-up page.
        if (!file.ReadUnitAs(unit, tableRows_, tableColumns_, values)) return false;
        for (int cell = 0; cell < cells; ++cell) {
            const double value = values[static_cast<std::size_t>(cell)];
            if (!std::isfinite(value)) continue;
            // A table without columns has no cells, so the loop does not run and this never
            // divides by zero.
            const std::size_t r = static_cast<std::size_t>(cell / tableColumns_);
            const std::size_t c = static_cast<std::size_t>(cell % tableColumns_);
            const int rowDec = r < indicatorDecimals_.size() ? indicatorDecimals_[r] : 0;
            const int columnDec = c < columnDecimals_.size() ? columnDecimals_[c] : 0;
            const int n = std::snprintf(buffer, sizeof buffer, "%.*f", std::clamp(std::max(rowDec, columnDec), 0, 15), value);
            if (n <= 0) continue;
            text.assign(buffer);
            if (separators) InsertThousandsSeparators(text);
            widest = std::max(widest, text.size());
        }
    }
    // The layout starts at 8 or wider, but Narrow may go down to the natural width: with a widest
    // value of 5, width_ goes 8, 6, 5.
    width_ = std::max(static_cast<int>(widest), 8);
    naturalWidth_ = std::max(static_cast<int>(widest), 4);
    AllocateValues();
    return true;
}

int DetailLayout::LeadItems() const { return source_.size() > 1 && source_[1].Attrib == 'L' ? 2 : 1; }

int DetailLayout::LeadWidth() const {
    if (source_.empty()) return 0;
    int lead = source_[0].Width + 4;
    if (LeadItems() == 2) lead += source_[1].Width + 2;
    return lead;
}

// Sets perPage_ and repeats the part of the source header after the leads once per indicator. With
// one lead, an indicator head and 3 data columns, two indicators give 1 + 4 + 4 = 9 items. Returns
// the number of printed items.
int DetailLayout::BuildIndicatorHeader(bool automatic, int perPage) {
    int sum = 0;
    for (std::size_t i = 1; i < source_.size(); ++i) {
        if (IsDetailData(source_[i])) sum += source_[i].Width + 2;
    }
    if (paged_) {
        // One indicator a page, spread over its horizontal pages.
        perPage_ = 1;
    } else if (automatic) {
        // Each data column takes its width plus 2. With 120 characters left after the leads and 50
        // needed per indicator, 2 fit; an indicator too wide for the line still gets its page.
        perPage_ = std::max((kLineWidth - LeadWidth()) / std::max(sum, 1), 1);
    } else {
        perPage_ = std::clamp(perPage, 1, std::max(kMostPerPage, 1));
    }
    printed_ = source_;
    const std::size_t lead = static_cast<std::size_t>(LeadItems());
    for (int q = 1; q < perPage_; ++q) {
        for (std::size_t i = lead; i < source_.size(); ++i) printed_.push_back(source_[i]);
    }
    return static_cast<int>(printed_.size());
}

// Rebuilds the page breaks from source_, ignoring those already in it, so that each horizontal
// page starts with the leads and the indicator head. Returns the number of printed items.
int DetailLayout::BuildPagedHeader(bool automatic, int pages) {
    perPage_ = 1;
    const std::size_t leads = static_cast<std::size_t>(LeadItems()) + 1;  // and the indicator head
    printed_.assign(source_.begin(), source_.begin() + static_cast<std::ptrdiff_t>(std::min(leads, source_.size())));
    if (source_.size() <= leads || tableColumns_ <= 0) return static_cast<int>(printed_.size());
    if (automatic) {
        const int perPageColumns = std::max((kLineWidth - LeadWidth()) / (width_ + 2), 1);
        // Rounds up: 10 columns at 4 a page need 9 / 4 + 1 = 3 pages.
        pages = (tableColumns_ - 1) / perPageColumns + 1;
    }
    pages = std::max(pages, 1);
    // Also rounded up, so fewer pages than asked for can come out: 10 columns over 6 pages give 2
    // a page, which fills only 5.
    const int columnsPerPage = (tableColumns_ - 1) / pages + 1;
    int counted = 0;
    for (std::size_t i = leads; i < source_.size(); ++i) {
        const HeaderColumnItem& item = source_[i];
        if (ItemLevel(item) == 1) continue;  // the copies of the labels at a parallel block
        printed_.push_back(item);
        if (!IsDetailData(item)) continue;
        if (++counted < columnsPerPage) continue;
        // Is any data column left?
        std::size_t next = i + 1;
        while (next < source_.size() && ItemLevel(source_[next]) == 1) ++next;
        // Breaking here keeps a full last page from being followed by one holding only the leads.
        if (next >= source_.size()) break;
        HeaderColumnItem again = source_[0];
        again.Caption = "@" + Gb(kDetailUnitHead);
        printed_.push_back(again);
        for (std::size_t k = 1; k < leads; ++k) printed_.push_back(source_[k]);
        // The group heads over the next column come again, outermost first.
        std::vector<HeaderColumnItem> heads;
        int level = ItemLevel(source_[next]);
        // Walks back from the next item to the nearest head one level above it, then to that
        // head's own, ending at level 2, the outermost of the table. For an item at level 4 this
        // finds the heads at levels 3 and 2, innermost first, hence the reversed insert below.
        for (std::size_t j = next; j-- > leads && level > 2;) {
            if (source_[j].Attrib == 'Z' && ItemLevel(source_[j]) == level - 1) {
                heads.push_back(source_[j]);
                --level;
            }
        }
        printed_.insert(printed_.end(), heads.rbegin(), heads.rend());
        counted = 0;
    }
    return static_cast<int>(printed_.size());
}

// Splits a long unit list into nearly equal blocks of at most 40 rows and marks the first row of
// each block but the first with '@'.
void DetailLayout::MarkRowBlocks() {
    const int units = static_cast<int>(unitRows_.size());
    if (units <= kUnitsInOneBlock) return;
    const int groups = (units - 1) / kDetailUnitsPerBlock + 1;
    int first = 0;
    for (int g = 0; g < groups; ++g) {
        if (g > 0) unitRows_[static_cast<std::size_t>(first)].Caption.insert(0, "@");
        // The remainder goes to the leading blocks: 100 units make 3 blocks of 34, 33 and 33,
        // marked at rows 34 and 67 counted from 0.
        first += units / groups + (g < units % groups ? 1 : 0);
    }
}

// Rounds up: 7 rows at 3 a page give 6 / 3 + 1 = 3 pages. A table without rows still has one page.
int DetailLayout::IndicatorPages() const { return std::max(tableRows_ - 1, 0) / std::max(perPage_, 1) + 1; }

// The row length depends on perPage_, so this has to follow every header build; LoadIndicatorPage
// writes up to perPage_ times tableColumns_ values per unit without checking the size.
void DetailLayout::AllocateValues() {
    values_.assign(unitRows_.size(),
                   std::vector<double>(static_cast<std::size_t>(perPage_) * static_cast<std::size_t>(tableColumns_), 0.0));
}

// With `automatic` set, setWidths also decides how the header is built: set, the count comes from
// the widths; not set, `value` is the count, of pages when paged and of indicators otherwise.
// Without `automatic`, BuildIndicatorHeader works the count out itself. The values are zeroed, so
// the page has to be loaded again.
void DetailLayout::Relayout(bool setWidths, bool automatic, int value) {
    if (setWidths) {
        // Widths go into source_ before the header is built, since printed_ is copied from it.
        for (std::size_t i = 1; i < source_.size(); ++i) {
            if (IsDetailData(source_[i])) source_[i].Width = static_cast<std::int16_t>(width_);
        }
    }
    if (automatic && paged_) {
        BuildPagedHeader(setWidths, value);
    } else if (automatic) {
        BuildIndicatorHeader(setWidths, value);
    } else {
        BuildIndicatorHeader(true, 0);
    }
    AllocateValues();
}

// Page i, from 0, shows the indicators from i * perPage_ on: page 2 at 3 a page holds 6, 7 and 8.
// The header is filled in first, then the values. A file that is not open leaves zeros and counts
// as success.
bool DetailLayout::LoadIndicatorPage(int i) {
    const int lead = printed_.size() > 1 && printed_[1].Attrib == 'L' ? 2 : 1;
    // A paged header is one block holding a single indicator, with its repeated leads inside;
    // otherwise each block is as long as the source header after its leads.
    const int blockSize = paged_ ? static_cast<int>(printed_.size()) - lead : SourceCount() - lead;
    const int cells = tableRows_ * tableColumns_;
    std::vector<double> unit(static_cast<std::size_t>(cells));
    for (std::vector<double>& row : values_) std::fill(row.begin(), row.end(), 0.0);
    for (int q = 0; q < perPage_; ++q) {
        const int indicator = i * perPage_ + q;  // from 0
        // The last page may have room to spare; such a block gets a blank name and its values stay
        // 0.
        const bool present = indicator < Indicators() && indicator < tableRows_;
        const std::string name = present ? indicatorNames_[static_cast<std::size_t>(indicator)] : "  ";
        const int indicatorDec = present ? indicatorDecimals_[static_cast<std::size_t>(indicator)] : 0;
        const int start = lead + q * blockSize;
        int column = 0;
        for (int j = start; j < start + blockSize && j < static_cast<int>(printed_.size()); ++j) {
            HeaderColumnItem& item = printed_[static_cast<std::size_t>(j)];
            if (item.Attrib == 'Z' && ItemLevel(item) == 1) item.Caption = name;
            if (!IsDetailData(item)) continue;
            // Only data columns advance the counter, so it still matches columnDecimals_ across
            // the repeated heads of a paged header.
            const int own = column < static_cast<int>(columnDecimals_.size()) ? columnDecimals_[static_cast<std::size_t>(column)] : 0;
            item.Dec = static_cast<std::int16_t>(std::max(indicatorDec, own));
            ++column;
        }
    }
    if (file_ == nullptr || !file_->IsOpen()) return true;
    for (std::size_t u = 0; u < unitRecords_.size(); ++u) {
        std::fill(unit.begin(), unit.end(), 0.0);
        if (!file_->ReadUnitAs(unitRecords_[u], tableRows_, tableColumns_, unit)) {
            // Units read before the failure are cleared too, so no partly filled page remains.
            for (std::vector<double>& row : values_) std::fill(row.begin(), row.end(), 0.0);
            return false;
        }
        std::vector<double>& row = values_[u];
        for (int q = 0; q < perPage_; ++q) {
            const int indicator = i * perPage_ + q;
            if (indicator >= tableRows_) break;
            for (int c = 0; c < tableColumns_; ++c) {
                // With 5 columns, 2 indicators a page and page 1, q = 1 and c = 3 copy cell 3 * 5
                // + 3 = 18 of the unit into place 8 of its row.
                row[static_cast<std::size_t>(q * tableColumns_ + c)] = unit[static_cast<std::size_t>(indicator * tableColumns_ + c)];
            }
        }
    }
    return true;
}

std::vector<HeaderColumnItem> DetailLayout::EditableHeader() const { return paged_ ? printed_ : source_; }

// Only source_ and the paged mode change here; printed_ and the value buffer follow the old header
// until Relayout.
void DetailLayout::TakeEditedHeader(std::vector<HeaderColumnItem> items) {
    source_ = std::move(items);
    FindPagedMode();
}

// A 'W' item after the first means parallel blocks. The first is passed over, as in Build, which
// takes it as the name column whatever its letter; the minimum keeps the start valid for an empty
// header.
void DetailLayout::FindPagedMode() {
    paged_ = std::any_of(source_.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(source_.size())),
                         source_.end(), [](const HeaderColumnItem& item) { return item.Attrib == 'W'; });
}

// Changes width_ alone, as Narrow does; the columns take it at the next Relayout with setWidths.
bool DetailLayout::Widen() {
    if (width_ >= kWidest) return false;
    width_ += 2;
    return true;
}

bool DetailLayout::Narrow() {
    if (width_ <= naturalWidth_) return false;
    width_ = std::max(width_ - 2, naturalWidth_);
    return true;
}

DetailLayout::Spin DetailLayout::SpinSetting(int columnPages) const {
    Spin spin;
    if (paged_) {
        spin.utf8Label = "横分页数";
        spin.most = std::max(columnPages, kMostPerPage);
        spin.position = std::max(columnPages, 1);
        return spin;
    }
    spin.utf8Label = "页指标数";
    spin.most = kMostPerPage;
    // More items per indicator lower the limit: 22 source items allow at most 100 / 20 = 5
    // indicators a page. The test for 3 items keeps the divisor above zero.
    if (SourceCount() >= 3) spin.most = std::max(std::min(spin.most, 100 / (SourceCount() - 2)), 1);
    spin.position = perPage_;
    return spin;
}

}  // namespace qv::sumbrant
