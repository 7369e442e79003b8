// The two print-format pages: 打印格式 (the code table's column header, DMJG.PRN) and 单户代码
// (the single-unit sheet, DHDM.PRN). Both show one item per grid row; the unit sheet's level
// may be typed n.m (the cell spanning lines n and n + 1, m tenths lower).

#include <cstdlib>

#include "codelib/PrintFormatCheck.h"
#include "codelib/definition/TFHB_DMDY.h"
#include "core/blocks/BlockFile.h"
#include "core/context/TaskContext.h"
#include "core/defpages/HeaderFiles.h"
#include "core/defpages/PageCellText.h"
#include "core/defpageui/GridCells.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"

namespace orvenda {

using qv::Gb;

namespace {

// The limit is both the number of grid rows and the number of items FirstItems takes from a longer
// file: of 151 code format records, the first 150 are shown.
constexpr int kCodeFormatRows = 150;
constexpr int kUnitFormatRows = 250;

// What differs between the two format pages, so that loading, showing and saving are written once.
// The first member is a reference: the object behind it has to outlive the FormatPage, which is
// made afresh in each call.
struct FormatPage {
    const qv::PrintLayoutFile& file;
    std::string_view fileName;
    int rows;
    int clipKind;
    int blockKind;
};

// Only kCodeFormatPage is tested; whatever other number comes in is treated as the unit sheet, so
// callers must pass one of the two format pages.
FormatPage FormatOf(int page) {
    if (page == TFHB_DMDY::kCodeFormatPage) {
        return {qv::CodePrintFormatFile(), qv::kCodePrintFormatFileName, kCodeFormatRows, 72, qv::kBlockCodePrintLayout};
    }
    return {qv::UnitPrintFormatFile(), qv::kUnitPrintFormatFileName, kUnitFormatRows, 74, qv::kBlockUnitSheetLayout};
}

void Say(int kind, const std::string& gbText) { qv::ShowCodedMessage(qv::kMsgNone, kind, "%s", gbText.c_str()); }

// The first `rows` items of a file that holds more, each as its format allows; empty when the
// file is damaged besides.
std::vector<qv::PrintLayoutItem> FirstItems(const FormatPage& format, bool& more) {
    more = false;
    std::vector<qv::PrintLayoutItem> items;
    qv::r_open file(format.fileName, qv::Context().ParaFolder, qv::kAccessRead);
    // Exactly `rows` records or fewer is not "more": such a file returns empty with more false,
    // and the caller then reports it as damaged. The same goes for a file that does not open or
    // has another record length.
    if (!file.IsOpen() || file.RecordLength() != qv::kPrintLayoutItemLength || file.RecordCount() <= format.rows) return items;
    std::array<std::uint8_t, qv::kPrintLayoutItemLength> bytes{};
    for (int n = 1; n <= format.rows; ++n) {
        // One short read or one record the format does not allow discards the items gathered so
        // far. As more is set only after the loop, the caller sees damage and not a file that is
        // merely long.
        if (file.ReadRecord(n, bytes.data()) != qv::kPrintLayoutItemLength || !format.file.Allows(bytes.data())) return {};
        items.push_back(qv::PrintLayoutItem::Decode(bytes.data()));
    }
    more = true;
    return items;
}

// The saved structure's number of code fields: references beyond it are refused.
int SavedCodeFields() {
    // Counted from the file and not from structure_, which may hold unsaved changes. No file means
    // 0 saved fields.
    qv::r_open file(qv::kCodeStructureFile, qv::Context().ParaFolder, qv::kAccessRead);
    return file.IsOpen() ? std::max(file.RecordCount(), 0) : 0;
}

// The field descriptions put into a block. Their widths add up to 40 + 2 + 1 + 2 + 10 = 55 bytes,
// and the tenths of the level have no entry of their own.
std::vector<qv::FieldDescriptor> LayoutFields() {
    return {qv::MakeField("NAME", qv::kFieldText, 40), qv::MakeField("LAYER", qv::kFieldInt16, 2),
            qv::MakeField("ATTRIB", qv::kFieldByte, 1), qv::MakeField("WIDTH", qv::kFieldInt16, 2),
            qv::MakeField("DYNR", qv::kFieldText, 10)};
}

}  // namespace

// Leaves the page in one of four states: items read; no items and no fault, for a file that does
// not exist; the first items with the too-large mark; or no items with a fault text, which
// PrintedPageUnread says again before printing. The place, the mark and the old fault are reset
// first, so a reload carries nothing over. Returns the number of items now held.
int TFHB_DMDY::LoadFormat(int page) {
    const FormatPage format = FormatOf(page);
    places_[static_cast<std::size_t>(page)] = {};
    tooLarge_[static_cast<std::size_t>(page)] = false;
    std::string& fault = formatFault_[static_cast<std::size_t>(page)];
    fault.clear();
    // Its bytes noted before the read: a save finds what another program saved meanwhile.
    const std::string shownPath = qv::files::JoinWindowsPath(qv::Context().ParaFolder, format.fileName);
    // When the bytes could not be noted there is nothing to compare a later save with, so the read
    // is not tried and the old items are dropped.
    if (!shown_[static_cast<std::size_t>(page)].NoteOrSay(shownPath)) {
        FormatItems(page).clear();
        fault = qv::FileReadFaultText(shownPath);
        return 0;
    }
    qv::PrintLayoutList list = format.file.Read();
    std::vector<qv::PrintLayoutItem>& items = FormatItems(page);
    items = std::move(list.Items);
    // A file that is there but did not read is no empty format: named, nothing of it shown.
    if (const std::string path = qv::files::JoinWindowsPath(qv::Context().ParaFolder, format.fileName);
        list.State == qv::CodeFileState::Missing && qv::files::FileExists(path)) {
        items.clear();
        fault = qv::FileReadFaultText(path);
        qv::ShowFileReadFault(path);
        return 0;
    }
    if (list.State == qv::CodeFileState::Refused) {
        bool more = false;
        // Refused covers both a file that is too long and a damaged one; `more` tells which. Only
        // the first case sets the mark, so a damaged file leaves the page open for typing.
        items = FirstItems(format, more);
        tooLarge_[static_cast<std::size_t>(page)] = more;
        const std::string name(format.fileName);
        if (more) {
            Say(qv::kMessageInformation,
                qv::FormatText(Gb("(%s)超过%d项,只能查看,不能修改").c_str(), name.c_str(), format.rows));
        } else {
            // Nothing of it can be shown: what is typed here replaces it.
            fault = qv::FormatText(Gb("(%s)文件已损坏").c_str(), name.c_str());
            Say(qv::kMessageError, fault);
        }
    }
    return static_cast<int>(items.size());
}

int TFHB_DMDY::LoadCodePrintFormat() { return LoadFormat(kCodeFormatPage); }
int TFHB_DMDY::LoadUnitPrintFormat() { return LoadFormat(kUnitFormatPage); }

// Item i goes to row i + 1, because row 0 is the header, and column 0 holds the row number. The
// remembered place is restored last, when the cells are there.
void TFHB_DMDY::ShowFormat(int page) {
    using qv::CellAlign;
    using qv::CellCase;
    using qv::CellChars;
    const bool unit = page == kUnitFormatPage;
    const FormatPage format = FormatOf(page);
    const std::vector<qv::PrintLayoutItem>& items = FormatItems(page);
    // Only the level column differs between the pages: one digit for the code format, up to four
    // characters with a decimal point for the unit sheet, enough for "12.5".
    LayOutGrid({{Gb("序号"), 40, CellAlign::Left, 0, CellCase::Normal, CellChars::Any},
                {Gb("栏目文字"), 268, CellAlign::Left, 40, CellCase::Normal, CellChars::Any},
                {Gb("层次"), 54, CellAlign::Center, unit ? 4 : 1, CellCase::Normal, unit ? CellChars::Float : CellChars::Number},
                {Gb("属性"), 54, CellAlign::Center, 1, CellCase::Upper, CellChars::Alpha},
                {Gb("宽度"), 54, CellAlign::Center, 2, CellCase::Normal, CellChars::Number},
                {Gb("打印属性"), 104, CellAlign::Left, 10, CellCase::Upper, CellChars::Any}},
               format.rows, format.clipKind, 1, static_cast<int>(items.size()));
    // The list is bounded by the grid as well as by its own length, so no cell is set beyond the
    // rows laid out.
    for (std::size_t i = 0; i < items.size() && static_cast<int>(i) < format.rows; ++i) {
        const int row = static_cast<int>(i + 1);
        const qv::PrintLayoutItem& item = items[i];
        cells_->SetCell(1, row, item.Name);
        // Level 3 with 5 tenths is shown as "3.5", and with 0 tenths as "3". The code format page
        // shows the level alone even when tenths are stored.
        cells_->SetCell(2, row, unit && item.LevelTenths != 0 ? qv::FormatText("%d.%d", item.Level, item.LevelTenths)
                                                              : std::to_string(item.Level));
        // A kind of 0 becomes an empty cell; a string made from it would hold a zero byte.
        cells_->SetCell(3, row, item.Kind != 0 ? std::string(1, item.Kind) : std::string());
        cells_->SetCell(4, row, std::to_string(item.Width));
        cells_->SetCell(5, row, item.Content);
    }
    RestorePlace(page);
}

void TFHB_DMDY::ShowCodePrintFormat() { ShowFormat(kCodeFormatPage); }
void TFHB_DMDY::ShowUnitPrintFormat() { ShowFormat(kUnitFormatPage); }

// Turns the grid back into the page's list and returns its length. The list is replaced in one
// move at the end, after the old one has been used for the tenths.
int TFHB_DMDY::ReadFormatGrid(int page) {
    std::vector<qv::PrintLayoutItem>& items = FormatItems(page);
    // Remembered before the early return, so that a page merely looked at also comes back at the
    // same place.
    RememberPlace(page);
    // An unmodified page keeps its list as loaded. So does a read-only one, whose grid may show
    // just the beginning of the file.
    if (edit_.Modified() != page || ReadOnlyPage(page)) return static_cast<int>(items.size());
    const bool unit = page == kUnitFormatPage;
    std::vector<qv::PrintLayoutItem> read;
    std::size_t used = 0;
    for (int row = 1; row < cells_->RowCount(); ++row) {
        qv::PrintLayoutItem item;
        // The code format page has no way to show tenths, so they are carried over from the item
        // that stood in the same row. On the unit sheet the typed text decides instead, below.
        if (static_cast<std::size_t>(row) <= items.size()) item.LevelTenths = items[static_cast<std::size_t>(row - 1)].LevelTenths;
        item.Name = qv::text::CutAt(cells_->Cell(1, row), qv::PrintLayoutItem::kNameWidth - 1);
        const std::string level = qv::NormalisedCell(*cells_, 2, row);
        // Limited before the cast to one byte: 300 becomes 255, where the cast alone would give
        // 44.
        item.Level = static_cast<std::uint8_t>(std::clamp(qv::CellNumber(*cells_, 2, row), 0, 255));
        if (unit) {
            const std::size_t dot = level.find('.');
            // The digits after the point are read as a whole number: "3.5" gives 5, "3.12" gives
            // 12, and "3" without a point gives 0. This matches the "%d.%d" ShowFormat writes.
            item.LevelTenths = dot == std::string::npos
                                   ? 0
                                   : static_cast<std::uint8_t>(std::clamp(std::atoi(level.c_str() + dot + 1), 0, 255));
        }
        const std::string kind = qv::NormalisedCell(*cells_, 3, row);
        item.Kind = kind.empty() ? 0 : kind[0];
        item.Width = qv::ClampInt16(qv::CellNumber(*cells_, 4, row));
        item.Content = qv::text::CutAt(qv::NormalisedCell(*cells_, 5, row), qv::PrintLayoutItem::kContentWidth - 1);
        // Worked out before the item is moved into the list, since its texts must not be read
        // after the move.
        const bool blank = qv::NormalisedCell(*cells_, 1, row).empty() && item.Level == 0 && item.LevelTenths == 0 &&
                           kind.empty() && item.Width == 0 && item.Content.empty();
        read.push_back(std::move(item));
        // Remembers the length up to the last row with content. With rows 1, 2 and 4 filled, used
        // ends at 4: the empty row 3 stays as an item, so later items keep their row numbers, and
        // the rows after 4 are cut off.
        if (!blank) used = read.size();
    }
    read.resize(used);
    items = std::move(read);
    return static_cast<int>(items.size());
}

int TFHB_DMDY::ReadCodePrintFormatGrid() { return ReadFormatGrid(kCodeFormatPage); }
int TFHB_DMDY::ReadUnitPrintFormatGrid() { return ReadFormatGrid(kUnitFormatPage); }

// Judges the list last taken from the grid, against both the saved number of fields and the
// structure as it now stands in the form. The fault is said here; the caller gets its row, or 0.
int TFHB_DMDY::CheckFormat(int page) {
    const qv::FormatFault fault = page == kCodeFormatPage
                                      ? qv::CheckCodePrintFormat(codeFormat_, SavedCodeFields(), structure_)
                                      : qv::CheckUnitPrintFormat(unitFormat_, SavedCodeFields(), structure_);
    if (fault.Row != 0) Say(qv::kMessageError, fault.Message);
    return fault.Row;
}

int TFHB_DMDY::CheckCodePrintFormat() { return CheckFormat(kCodeFormatPage); }
int TFHB_DMDY::CheckUnitPrintFormat() { return CheckFormat(kUnitFormatPage); }

// Returns true only when the file or the block was written. A failed write to the task is named
// here, while a save refused because of another program returns false without a second message.
bool TFHB_DMDY::SaveFormat(int page, bool toBlock) {
    const FormatPage format = FormatOf(page);
    const std::vector<qv::PrintLayoutItem>& items = FormatItems(page);
    if (!toBlock) {
        // Another program's save since the load is said, and not written over.
        const qv::WriteBackFile::Saved saved =
            shown_[static_cast<std::size_t>(page)].Save([&] { return format.file.Write(items); });
        if (saved == qv::WriteBackFile::Saved::Yes) return true;
        if (saved == qv::WriteBackFile::Saved::Failed) {
            Say(qv::kMessageError, qv::FileWriteFaultText(qv::Context().ParaFolder + std::string(format.fileName)));
        }
        return false;
    }
    // An empty format may be saved to the task, where it empties the file, but there is no block
    // without items.
    if (items.empty()) return false;
    qv::HeaderFileContent block = qv::HeaderContent(items, qv::kPrintLayoutItemLength);
    block.Fields = LayoutFields();
    block.BlockKind = format.blockKind;
    block.TextPosition = 1;
    return qv::WriteHeaderFiles(qv::kWorkBlockName, qv::Context().TempFolder, block, {});
}

bool TFHB_DMDY::SaveCodePrintFormat(bool toBlock) { return SaveFormat(kCodeFormatPage, toBlock); }
bool TFHB_DMDY::SaveUnitPrintFormat(bool toBlock) { return SaveFormat(kUnitFormatPage, toBlock); }

}  // namespace orvenda
