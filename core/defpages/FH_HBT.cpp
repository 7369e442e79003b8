#include "core/defpages/FH_HBT.h"

#include <algorithm>
#include <cstring>

#include "core/blocks/BlockFile.h"
#include "core/defpages/HeaderFiles.h"
#include "core/messages/PageMessages.h"
#include "core/defpages/PageCellText.h"
#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/HeaderMarks.h"
#include "core/headerlayout/PageKinds.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kCaptionCol = 1;
constexpr int kLevelCol = 2;
constexpr int kDecimalsCol = 3;
constexpr int kAttribCol = 4;
constexpr int kWidthCol = 5;
constexpr int kMaxSubColumns = 127;

constexpr const char* kAttribFault = "第(%d)行属性错";
constexpr const char* kLevelFault = "第(%d)行属性/层次/错";
constexpr const char* kFloatLevelFault = "第(%d)行层次错";

std::vector<PageColumn> Columns(bool typeC) {
    return {
        {Gb("序号"), 40, CellAlign::Center},
        {Gb("栏目文字"), 336, CellAlign::Left, HeaderColumnItem::kCaptionWidth - 1, CellCase::Normal, CellChars::Any},
        {Gb("层次"), 40, CellAlign::Center, 1, CellCase::Normal, CellChars::Number},
        {Gb(typeC ? "子栏数" : "小数位"), 52, CellAlign::Center, typeC ? 3 : 1, CellCase::Normal,
         typeC ? CellChars::Float : CellChars::Number},
        {Gb("属性"), 40, CellAlign::Center, 1, CellCase::Upper, CellChars::Alpha},
        {Gb("栏宽"), 40, CellAlign::Center, 2, CellCase::Normal, CellChars::Number},
    };
}

std::vector<FieldDescriptor> BlockFields() {
    return {MakeField("HBT", kFieldText, 40), MakeField("LAYER", kFieldInt16, 2), MakeField("DEC", kFieldInt16, 2),
            MakeField("ATTRIB", 12, 1), MakeField("WIDTH", kFieldInt16, 2)};
}

bool IsValueAttrib(char attrib) { return attrib == 'F' || attrib == 'N'; }

void SetColumnCount(TableParamRecord& record, const std::vector<HeaderColumnItem>& items, char typeLetter) {
    record.Columns = static_cast<std::int16_t>(typeLetter == 'C' ? 1 : CountMaxGroupDataColumns(items));
}

const HeaderPage<HeaderColumnItem>::Storage& ColumnStorage() {
    static const HeaderPage<HeaderColumnItem>::Storage storage{ColumnHeaderFileName, kHeaderColumnItemLength,
                                                               BlockFields(), false, kBlockColumns, SetColumnCount};
    return storage;
}

}  // namespace

FH_HBT::FH_HBT(int kind) : HeaderPage(kind) {}

int FH_HBT::Load(int table, const TableParamRecord& record) {
    if (LoadItems(table, record, ColumnStorage()) == 0) return 0;
    for (HeaderColumnItem& item : items_) {
        item.Dec = static_cast<std::int16_t>(item.Decimals());
        item.Layer = static_cast<std::int16_t>(item.Layer & 0xFF);
    }
    return Count();
}

void FH_HBT::ShowInGrid(int pixelsPerInch, PageCells& cells) {
    Bind(cells);
    cells.LayOut(Columns(TypeLetter() == 'C'), 1, kMaxHeaderItems, pixelsPerInch);
    cells.SetRowCount(Count() + 1);
    for (int i = 0; i < Count(); ++i) {
        HeaderColumnItem& item = items_[static_cast<std::size_t>(i)];
        const int row = i + 1;
        StripBangMarks(TypeLetter(), item.Caption, true);
        cells.SetCell(kCaptionCol, row, item.Caption);
        cells.SetCell(kLevelCol, row, std::to_string(ItemLevel(item)));
        cells.SetCell(kDecimalsCol, row, std::to_string(item.Dec));
        cells.SetCell(kAttribCol, row, item.Attrib == 0 ? std::string() : std::string(1, item.Attrib == 'L' ? 'H' : item.Attrib));
        cells.SetCell(kWidthCol, row, std::to_string(item.Width));
    }
    RestorePosition();
    cells.SetClip(0, 1);
}

void FH_HBT::ReadGrid() {
    PageCells* cells = Cells();
    if (cells == nullptr) return;
    std::vector<HeaderColumnItem> items;
    int used = 0;
    const int lastRow = std::min(cells->RowCount() - 1, kMaxHeaderItems);
    for (int row = 1; row <= lastRow; ++row) {
        HeaderColumnItem item;
        std::string caption = cells->Cell(kCaptionCol, row);
        if (StripBangMarks(TypeLetter(), caption, true)) cells->SetCell(kCaptionCol, row, caption);
        item.Caption = caption;
        const int level = CellNumber(*cells, kLevelCol, row);
        const int decimals = CellNumber(*cells, kDecimalsCol, row);
        const int width = CellNumber(*cells, kWidthCol, row);
        item.Layer = static_cast<std::int16_t>(level & 0xFF);
        item.Dec = ClampInt16(decimals);
        item.Width = ClampInt16(width);
        std::string attrib = cells->Cell(kAttribCol, row);
        NormaliseBlanks(attrib, kBlanksRemoveAll);
        if (!attrib.empty()) {
            char letter = UpperAscii(attrib[0]);
            if (kind_ == 20 && letter == 'W') letter = 'C';
            if (letter == 'H') letter = 'L';
            item.Attrib = letter;
        }
        if (!caption.empty() || level != 0 || decimals != 0 || item.Attrib != 0 || width != 0) used = row;
        items.push_back(std::move(item));
    }
    items.resize(static_cast<std::size_t>(used));
    items_ = std::move(items);
    RememberPosition();
}

int FH_HBT::ValidateItems() {
    const char* allowed = kind_ == 20 ? "ZCNFLX" : IsBaseOrEstimation() ? "ZWNFLX" : nullptr;
    if (allowed != nullptr) {
        for (int i = 0; i < Count(); ++i) {
            const char attrib = items_[static_cast<std::size_t>(i)].Attrib;
            if (attrib != 0 && std::strchr(allowed, attrib) == nullptr) return ShowRowFault(kAttribFault, i + 1);
        }
    }
    if (const int bad = CheckItemFields()) return bad;
    if (TypeLetter() == 'C') {
        if (const int bad = CheckFloatingColumns()) return bad;
    } else {
        if (const int bad = CheckLevelOrder()) return bad;
        const int groups = CountPageColumnGroups(items_, 1);
        const char structure = record_.Structure;
        if ((structure == 'B' || structure == 'K') && groups < 2) {
            return ShowRowFault("并列表没有并列符(#)或并列符加错", 1);
        }
        if ((structure == 'Y' || structure == 'N') && groups > 1) return ShowRowFault("非并列表有并列符(#),请去掉", 1);
    }
    for (HeaderColumnItem& item : items_) {
        if (item.Attrib == 'H') item.Attrib = 'L';
    }
    if (TypeLetter() == 'V') {
        int widest = 1;
        int group = 0;
        for (const HeaderColumnItem& item : items_) {
            if (StartsWith(item.Caption, kBlockMark)) break;
            if (StartsWith(item.Caption, kCriterionMark)) group = 0;
            if (IsValueAttrib(item.Attrib)) widest = std::max(widest, ++group);
        }
        if (widest <= 1) return ShowRowFault("找不到口径行", 1);
        record_.ValueB = static_cast<std::int16_t>(widest);
    }
    return 0;
}

int FH_HBT::CheckItemFields() {
    if (kind_ != 20 && (items_.empty() || items_[0].Attrib != 'W')) return ShowRowFault(kAttribFault, 1);
    for (int i = 0; i < Count(); ++i) {
        HeaderColumnItem& item = items_[static_cast<std::size_t>(i)];
        const int row = i + 1;
        if (!IsValueAttrib(item.Attrib)) item.Dec = 0;
        if (item.Width % 2 != 0) item.Width = static_cast<std::int16_t>(item.Width + (item.Width > 0 ? 1 : -1));
        if (item.Caption.empty()) item.Caption = "  ";
        if (item.Attrib == 0) return ShowRowFault(kAttribFault, row);
        if (item.Attrib != 'Z' && item.Width <= 0) return ShowRowFault("第(%d)行栏宽错", row);
        const int level = ItemLevel(item);
        if (level < 1 || level > 9) return ShowRowFault(kLevelFault, row);
        if (item.Dec > 6 && TypeLetter() != 'C') return ShowRowFault("第(%d)行小数位错", row);
        if (IsBaseOrEstimation() && item.Attrib == 'W' && i > 0 && items_[static_cast<std::size_t>(i - 1)].Attrib == 'W') {
            item.Attrib = 'L';
        }
        if (kind_ == 20 && item.Attrib == 'W') item.Attrib = 'C';
    }
    return 0;
}

int FH_HBT::CheckLevelOrder() {
    if (items_.empty()) return 0;
    if (ItemLevel(items_.front()) != 1) return ShowRowFault(kLevelFault, 1);
    if (items_.back().Attrib == 'Z') return ShowRowFault(kLevelFault, Count());
    for (int i = 0; i + 1 < Count(); ++i) {
        const HeaderColumnItem& item = items_[static_cast<std::size_t>(i)];
        const int level = ItemLevel(item);
        const int next = ItemLevel(items_[static_cast<std::size_t>(i + 1)]);
        if (item.Attrib == 'Z') {
            if (next != level + 1) return ShowRowFault(kLevelFault, i + 1);
        } else if (level == 1) {
            if (next != 1) return ShowRowFault(kLevelFault, i + 1);
        } else if (next > level) {
            return ShowRowFault(kLevelFault, i + 2);
        }
    }
    return 0;
}

int FH_HBT::CheckFloatingColumns() {
    for (int i = 0; i < Count(); ++i) {
        HeaderColumnItem& item = items_[static_cast<std::size_t>(i)];
        item.Attrib = UpperAscii(item.Attrib);
        const bool fits = (item.Attrib == 'W' && i == 0) || (item.Attrib == 'L' && i == 1) || IsValueAttrib(item.Attrib);
        if (!fits) return ShowRowFault(kAttribFault, i + 1);
        if (StartsWith(item.Caption, kPageMark) || StartsWith(item.Caption, kBlockMark)) item.Caption.erase(0, 1);
    }
    int first = 0;
    while (first < Count() && first < 2 && !IsValueAttrib(items_[static_cast<std::size_t>(first)].Attrib)) ++first;
    for (int i = 0; i <= first; ++i) {
        if (i == Count()) return ShowRowFault(kFloatLevelFault, Count() + 1);
        if (ItemLevel(items_[static_cast<std::size_t>(i)]) != 1) return ShowRowFault(kFloatLevelFault, i + 1);
    }
    int open = 1;
    for (int i = first; i < Count(); ++i) {
        const HeaderColumnItem& item = items_[static_cast<std::size_t>(i)];
        const int level = ItemLevel(item);
        if (level < 1 || level > 20 || item.Dec < 0 || item.Dec > kMaxSubColumns) return ShowRowFault(kFloatLevelFault, i + 1);
        if (item.Dec != 0) {
            int children = 0;
            for (int j = i + 1; j < Count() && ItemLevel(items_[static_cast<std::size_t>(j)]) > level; ++j) {
                if (ItemLevel(items_[static_cast<std::size_t>(j)]) == level + 1) ++children;
            }
            if (children != item.Dec) return ShowRowFault(kFloatLevelFault, i + 1);
            open = level + 1;
        } else {
            if (level > open) return ShowRowFault(kFloatLevelFault, i + 1);
            open = level;
        }
    }
    return 0;
}

int FH_HBT::Save(bool toTempBlock) { return SaveItems(toTempBlock, ColumnStorage()); }

int FH_HBT::MeasureBlocks(char mark, std::array<int, 10>& out) const {
    out.fill(0);
    const PageCells* cells = Cells();
    if (cells == nullptr) return 0;
    struct Block {
        int data = 0;
        int width = 0;
    };
    std::vector<Block> blocks(1);
    const int lastRow = LastUsedRow(*cells, kWidthCol);
    const bool labelsFirst = NormalisedCell(*cells, kAttribCol, 1) == "W";
    int current = -1;
    int total = 0;
    for (int row = 1; row <= lastRow; ++row) {
        if (StartsWith(cells->Cell(kCaptionCol, row), mark) && blocks.back().data > 0) blocks.emplace_back();
        const std::string attrib = NormalisedCell(*cells, kAttribCol, row);
        const char letter = attrib.empty() ? 0 : UpperAscii(attrib[0]);
        Block& block = blocks.back();
        if (letter != 'Z') {
            const int width = CellNumber(*cells, kWidthCol, row) + 2;
            block.width += width;
            total += width;
        }
        const bool label = letter == 'Z' || letter == 'W' || (kind_ != 20 && labelsFirst && letter == 'H');
        if (!label) ++block.data;
        if (row == cells->Row()) current = static_cast<int>(blocks.size()) - 1;
    }
    if (current < 0) current = static_cast<int>(blocks.size()) - 1;
    const auto at = [&](int b) { return b >= 0 && b < static_cast<int>(blocks.size()) ? blocks[static_cast<std::size_t>(b)] : Block{}; };
    out[0] = current + 1;
    out[1] = at(current - 1).data;
    out[2] = at(current).data;
    out[3] = at(current + 1).data;
    if (mark == kPageMark) {
        out[4] = at(current - 1).width;
        out[5] = at(current).width;
        out[6] = at(current + 1).width;
    } else {
        out[5] = total;
    }
    return static_cast<int>(blocks.size());
}

bool FH_HBT::FilterAttributeKey(char& key) const {
    if (Cells() == nullptr || Cells()->Col() != kAttribCol) return true;
    key = UpperAscii(key);
    if (key < 'A' || key > 'Z') return true;
    if (kind_ == 20) return std::strchr("ZCNFHX", key) != nullptr;
    if (IsBaseOrEstimation()) return std::strchr("ZWNFHX", key) != nullptr;
    return true;
}

}  // namespace qv
