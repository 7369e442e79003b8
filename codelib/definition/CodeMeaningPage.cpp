/*
 * Edits the codes and meanings of one selected field in a grid it is given. The records live in
 * list_; only a window of kWindowRows grid rows is filled from it, and StoreMeaningWindow takes
 * edited cells back before a scroll or a clip command. The order of calls is SelectField,
 * LoadMeanings, ShowMeanings; checking, saving and text output then work on the list alone.
 * windowFilled_ tells whether the cells stand for the list's rows, and tooLarge_ makes the page
 * read-only when the file was not taken whole.
 */
#include "codelib/definition/CodeMeaningPage.h"

#include <algorithm>
#include <cstdint>

#include "codelib/MeaningList.h"
#include "core/blocks/BlockFile.h"
#include "core/clipfiles/ParaClipFile.h"
#include "core/context/TaskContext.h"
#include "core/defpages/HeaderFiles.h"
#include "core/messages/PageMessages.h"
#include "core/defpageui/GridCells.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/CodeStructure.h"
#include "core/messages/CodedMessage.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"

namespace qv {

namespace {

constexpr int kCodeColumn = 1;
constexpr int kMeaningColumn = 2;
constexpr int kColumns = 3;
constexpr int kMaxCode = CodeMeaningRecord::kCodeWidth - 1;
constexpr int kMaxMeaning = CodeMeaningRecord::kMeaningWidth - 1;
// The byte of a block record where the meaning's text begins.
constexpr int kBlockTextPosition = 10;

bool Blank(std::string text) { return NormaliseBlanks(text, kBlanksRemoveAll) == 0; }

void Inform(const std::string& gbText) { ShowCodedMessage(kMsgNone, kMessageInformation, "%s", gbText.c_str()); }

}  // namespace

CodeMeaningPage::CodeMeaningPage(ParaEditGrid& grid) : grid_(grid) {}

// list_ still holds the former field's records until LoadMeanings runs; a save before that would
// write them for the new field.
void CodeMeaningPage::SelectField(int field, int digits) {
    field_ = field;
    digits_ = digits;
}

// True only while the grid has the clip kind and column count that ShowMeanings gives it. Methods
// that touch cells test this first, so that they do not read or fill a grid laid out otherwise.
bool CodeMeaningPage::OnDisplay() const { return grid_.ClipKind == kMeaningClipKind && grid_.ColCount() == kColumns; }

int CodeMeaningPage::FirstDataRow() const { return grid_.FixedRows(); }

int CodeMeaningPage::DataRows() const { return grid_.RowCount() - grid_.FixedRows(); }

// Records count from 1: with one fixed row, grid row 5 is record 5, held in list_[4]. The result
// may lie past Count(), on the empty row kept for typing.
int CodeMeaningPage::CurrentRecord() const { return grid_.Row() - FirstDataRow() + 1; }

void CodeMeaningPage::SetDataRows(int rows) {
    grid_.SetRowCount(grid_.FixedRows() + std::clamp(rows, 1, kMaxCodeMeanings));
}

// Returns the number of meanings held. It is 0 also for no field and for a file that did not read,
// which tooLarge_ tells apart. The position is reset, as the old one may not exist in the new
// list.
int CodeMeaningPage::LoadMeanings() {
    windowFilled_ = false;
    list_.clear();
    tooLarge_ = false;
    topRow_ = row_ = column_ = 1;
    if (field_ <= 0) return 0;
    // Its bytes noted before the read: a save finds what another program saved meanwhile. One
    // that did not read is said and the page only looked at.
    if (!shown_.NoteOrSay(JoinPath(CodeMeaningFileName(field_), Context().ParaFolder))) {
        tooLarge_ = true;
        return 0;
    }
    CodeMeaningList read = CodeMeaningFile::Read(field_);
    // Missing although the file is there means it did not open; taken for an empty list, the next
    // save would replace its records.
    const bool unopened = read.State == CodeFileState::Missing && FileExistsIn(CodeMeaningFileName(field_), Context().ParaFolder);
    if (read.State == CodeFileState::Refused || unopened) {
        ReadTooLarge(CodeMeaningFileName(field_));
    } else {
        list_ = std::move(read.Records);
    }
    return Count();
}

// A file the page cannot hold whole: the first kMaxCodeMeanings meanings of a longer one are
// shown, anything else shows nothing; either way the page is read-only so the file stays whole.
void CodeMeaningPage::ReadTooLarge(const std::string& name) {
    tooLarge_ = true;
    const std::string para = Context().ParaFolder;
    {
        r_open file(name, para, kAccessRead);
        if (file.IsOpen() && file.RecordLength() == kCodeMeaningLength && file.RecordCount() > kMaxCodeMeanings) {
            std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kMaxCodeMeanings) * kCodeMeaningLength);
            if (file.ReadRecords(1, bytes.data(), kMaxCodeMeanings) == kMaxCodeMeanings) {
                for (std::size_t at = 0; at < bytes.size(); at += kCodeMeaningLength) {
                    CodeMeaningRecord record = CodeMeaningRecord::Decode(bytes.data() + at);
                    list_.push_back({text::CutAt(record.Code, kMaxCode), text::CutAt(record.Meaning, kMaxMeaning)});
                }
                Inform(FormatText(Gb("(Z%d)的含义文字超过%d条,只显示前%d条,不能修改").c_str(), field_,
                                  kMaxCodeMeanings, kMaxCodeMeanings));
                return;
            }
        }
    }
    list_.clear();
    ShowFileStructureFault(files::JoinWindowsPath(para, name));
}

void CodeMeaningPage::ShowMeanings() {
    // Cleared first, so that a scroll event raised during the layout neither stores cells into the
    // list nor refills them.
    windowFilled_ = false;
    // The whole list's rows are cells of the grid; only the window's are kept up to date.
    grid_.SetFileGrid(false);
    GridCells cells(grid_);
    const std::vector<PageColumn> columns{
        {Gb("序号"), 38, CellAlign::Center},
        {Gb("字段编码"), 70, CellAlign::Center, std::clamp(digits_, 1, kMaxCode), CellCase::Upper, CellChars::Any},
        {Gb("字段含义"), 470, CellAlign::Left, kMaxMeaning, CellCase::Normal, CellChars::Any},
    };
    cells.LayOut(columns, 1, kMaxCodeMeanings, ui::ScreenPixelsPerInch());
    cells.SetClip(kMeaningClipKind, kMeaningColumn);
    // One row more than the records, for typing a new one: 12 meanings give 13 rows, while a full
    // list gets no extra row. The rows are made before the kept position is set on them.
    SetDataRows(Count() + 1);
    cells.SetTopRow(topRow_);
    cells.SetRow(row_);
    cells.SetCol(column_);
    if (tooLarge_) grid_.SetOptions(grid_.Options() >> goEditing);
    FillMeaningWindow();
}

// Fills the rows from the top one down and keeps their start in filledTop_, because the later
// store must read back the same rows. Top row 21 covers rows 21 to 20 + kWindowRows, or fewer at
// the grid's end.
void CodeMeaningPage::FillMeaningWindow() {
    if (!OnDisplay()) return;
    const int top = std::max(grid_.TopRow(), FirstDataRow());
    const int end = std::min(top + kWindowRows, grid_.RowCount());
    for (int r = top; r < end; ++r) FillRow(r);
    filledTop_ = top;
    windowFilled_ = true;
}

// Rows past the list get empty cells, which wipes text left by an earlier window.
void CodeMeaningPage::FillRow(int r) {
    const int n = r - FirstDataRow() + 1;
    const bool held = n <= Count();
    grid_.SetCells(0, r, std::to_string(n));
    grid_.SetCells(kCodeColumn, r, held ? list_[static_cast<std::size_t>(n - 1)].Code : "");
    grid_.SetCells(kMeaningColumn, r, held ? list_[static_cast<std::size_t>(n - 1)].Meaning : "");
}

// Takes one grid row into the list. A row past the end makes the list grow, and rows skipped over
// become empty records.
void CodeMeaningPage::StoreRow(int r) {
    const auto n = static_cast<std::size_t>(r - FirstDataRow());
    if (n >= list_.size()) list_.resize(n + 1);
    std::string code = grid_.GetCells(kCodeColumn, r);
    NormaliseBlanks(code, kBlanksRemoveAll);
    list_[n] = {text::CutAt(code, kMaxCode), text::CutAt(grid_.GetCells(kMeaningColumn, r), kMaxMeaning)};
}

int CodeMeaningPage::StoreMeaningWindow() {
    if (!OnDisplay() || !windowFilled_) return Count();
    topRow_ = grid_.TopRow();
    row_ = grid_.Row();
    column_ = grid_.Col();
    // Without a reported edit the cells are taken to match the list; a read-only list must not
    // change from the grid.
    if (tooLarge_ || !IsModified || !IsModified()) return Count();

    const int old = Count();
    const int lastRow = DataRows();
    const int end = std::min(filledTop_ + kWindowRows, grid_.RowCount());
    for (int r = filledTop_; r < end; ++r) StoreRow(r);
    // The count from the list alone: cells outside the window may hold an older window's text.
    int count = std::max(old - 1, 0);
    // Looks from the end back to the old last record for a row with text. With 5 records before
    // and only row 7 typed in, the count becomes 7 and row 6 stays as an empty record. With row 5
    // and all after it blank, the count becomes 4; blank records further up are not looked at and
    // remain.
    for (int n = std::min(std::max(lastRow, old), Count()); n >= std::max(old, 1); --n) {
        const CodeMeaningRecord& record = list_[static_cast<std::size_t>(n - 1)];
        if (!record.Code.empty() || !Blank(record.Meaning)) {
            count = n;
            break;
        }
    }
    list_.resize(static_cast<std::size_t>(count));
    return count;
}

// Checks list_ and not the cells, so edits must be stored before the call; the refill below would
// write over them. Returns the row at fault after its message, or 0.
int CodeMeaningPage::CheckMeanings() {
    if (field_ <= 0) return 0;
    const MeaningFault fault = qv::CheckMeanings(list_, digits_);
    // The list may have been sorted: the window shows it again, so that no later take writes
    // the old order back.
    if (OnDisplay()) {
        windowFilled_ = false;
        SetDataRows(Count() + 1);
        // The cursor leaves the empty last row for the last record: with one fixed row and 8
        // records, row 9 becomes row 8.
        if (CurrentRecord() > Count() && Count() > 0) grid_.SetRow(Count() + FirstDataRow() - 1);
        FillMeaningWindow();
    }
    if (fault.Row != 0) ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.Message.c_str());
    return fault.Row;
}

// Writes list_ as last stored. A block goes to the temporary folder and leaves the field's file
// alone, so a read-only page may write one too; an empty list makes none. The field's own file is
// refused under tooLarge_, as the list may hold only part of it.
bool CodeMeaningPage::SaveMeanings(bool toBlock) {
    if (field_ <= 0) return false;
    if (toBlock) {
        if (list_.empty()) return false;
        HeaderFileContent content = HeaderContent(list_, kCodeMeaningLength);
        content.Fields = {MakeField("CODE", kFieldText, kMaxCode), MakeField("NAME", kFieldText, kMaxMeaning)};
        content.BlockKind = kBlockCodeMeanings;
        content.TextPosition = kBlockTextPosition;
        return WriteHeaderFiles(kWorkBlockName, Context().TempFolder, content, {});
    }
    if (tooLarge_) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s",
                         FormatText(Gb("(Z%d)的含义文字只能查看,不能存盘").c_str(), field_).c_str());
        return false;
    }
    CodeMeaningSaveResult saved;
    // Another program's save since the load is said, and not written over.
    if (shown_.Save([&] {
            saved = CodeMeaningFile::Write(field_, list_);
            return saved.Result == CodeMeaningSave::Saved;
        }) == WriteBackFile::Saved::Refused) {
        return false;
    }
    switch (saved.Result) {
    case CodeMeaningSave::Saved: return true;
    case CodeMeaningSave::Duplicate:
        ShowCodedMessage(kMsgDuplicateCodes, kMessageError, "%s", saved.Code.c_str());
        return false;
    case CodeMeaningSave::Failed:
        ShowFileWriteFault(Context().ParaFolder + CodeMeaningFileName(field_));
        return false;
    case CodeMeaningSave::TooMany:
    case CodeMeaningSave::TooLong: break;
    }
    ShowDiskFault();
    return false;
}

// Edits are stored first, since the taken records join the list and ShowMeanings then redraws
// every window cell from it. Returns the number taken, 0 when nothing changed.
int CodeMeaningPage::TakeSourceMeanings() {
    if (field_ <= 0 || tooLarge_) return 0;
    StoreMeaningWindow();
    // Taken into a copy: a file that yields nothing leaves the list as it was.
    std::vector<CodeMeaningRecord> taken = list_;
    bool replaced = false;
    const int n = TakeGridCommandFile(Context().TempFolder + std::string(kGridCommandFile), taken,
                                      std::max(CurrentRecord(), 1), replaced);
    if (n == 0) return 0;
    list_ = std::move(taken);
    if (replaced) topRow_ = row_ = FirstDataRow();
    column_ = 1;
    ShowMeanings();
    grid_.GridINI(grid_.Row());
    ListChanged();
    return n;
}

void CodeMeaningPage::ListChanged() {
    grid_.SetMyModify(true);
    if (OnModified) OnModified();
}

// Works on list_ and not on the cells: edits are stored, the list is changed, then the window is
// refilled. canClip stays false on every path, and a read-only page can still copy.
void CodeMeaningPage::EditClip(TClipValue value, int startRow, int endRow, bool& canClip) {
    canClip = false;
    if (field_ <= 0 || !OnDisplay()) return;
    StoreMeaningWindow();
    // From here until the refill the window's cells are out of date.
    windowFilled_ = false;
    const int d = CurrentRecord();
    const auto at = [this](int n) { return list_.begin() + (n - 1); };
    bool changed = false;
    switch (value) {
    case clipInsertRow:
        if (!tooLarge_ && d >= 1 && d <= Count() && Count() < kMaxCodeMeanings) {
            list_.insert(at(d), CodeMeaningRecord{});
            changed = true;
        }
        break;
    case clipCopyAbove:
        // The row just past the list counts too: with 4 records and the cursor on record 5, record
        // 4 is copied to the end.
        if (!tooLarge_ && d > 1 && d - 1 <= Count() && Count() < kMaxCodeMeanings) {
            const CodeMeaningRecord above = list_[static_cast<std::size_t>(d - 2)];
            list_.insert(at(d), above);
            changed = true;
        }
        break;
    case clipCopy: CopyRows(startRow, endRow); break;
    case clipPaste:
        if (!tooLarge_ && d >= 1) {
            // A cursor further down pastes right after the last record: with 4 records, position 9
            // becomes 5.
            changed = PasteMeaningClip(grid_.FileName, list_, std::min(d, Count() + 1), std::clamp(digits_, 0, kMaxCode)) > 0;
        }
        break;
    case clipDelete:
        changed = !tooLarge_ && DeleteRows(startRow, endRow);
        break;
    }
    if (DataRows() < Count()) SetDataRows(Count());
    FillMeaningWindow();
    if (changed) ListChanged();
}

// Marked rows win over the range passed in, and the rows between the first and last mark go along:
// marks at 2 and 4 (from 0) copy records 3 to 5, though 4 is unmarked.
void CodeMeaningPage::CopyRows(int startRow, int endRow) {
    const int fixed = FirstDataRow();
    int first = 0;
    int last = 0;
    for (int i = 0; i < DataRows(); ++i) {
        if (!grid_.GetXzMark(i)) continue;
        if (first == 0) first = i + 1;
        last = i + 1;
    }
    if (first == 0) {
        first = startRow - fixed + 1;
        last = endRow - fixed + 1;
    }
    first = std::max(first, 1);
    last = std::min(last, Count());
    for (int n = first; n <= last; ++n) {
        // A separator in a code would move the rest of the row into the meaning when pasted.
        if (HoldsParaClipSeparator(list_[static_cast<std::size_t>(n - 1)].Code)) {
            ShowCodedMessage(kMsgNone, kMessageError, "%s",
                             (Gb("第") + std::to_string(n) + Gb("行含有分隔符\"|\",不能复制")).c_str());
            return;
        }
    }
    if (!CopyMeaningClip(grid_.FileName, list_, first, last)) ShowFileWriteFault(grid_.FileName);
}

bool CodeMeaningPage::DeleteRows(int startRow, int endRow) {
    const int fixed = FirstDataRow();
    const int s = std::max(startRow, fixed);
    const int e = std::min(endRow, grid_.RowCount() - 1);
    if (s > e) return false;
    const int first = s - fixed + 1;
    const int last = e - fixed + 1;
    // With one fixed row, grid rows 3 to 5 are records 3 to 5, erased as offsets 2 up to but not
    // including 5. The test keeps the start inside the list when only empty rows were chosen.
    if (first <= Count()) list_.erase(list_.begin() + (first - 1), list_.begin() + std::min(last, Count()));
    // Marks belong to row positions: left alone, they would sit on the records that moved up. They
    // are cleared while the old rows still exist.
    for (int i = first - 1; i < DataRows(); ++i) {
        if (grid_.GetXzMark(i)) grid_.SetXzMark(i, false);
    }
    SetDataRows(DataRows() - (last - first + 1));
    if (Count() > DataRows()) list_.resize(static_cast<std::size_t>(DataRows()));
    const int row = std::min(s, grid_.RowCount() - 1);
    grid_.SetRow(row);
    grid_.SetXzMark(row - fixed, true);
    return true;
}

void CodeMeaningPage::AddRow(int row) {
    // A row beyond the window is numbered when its window is filled.
    if (OnDisplay() && row >= filledTop_ && row < filledTop_ + kWindowRows) {
        grid_.SetCells(0, row, std::to_string(row - FirstDataRow() + 1));
    }
}

// Must run before the top row moves on, while the window's edited cells can still be taken from
// the rows at filledTop_.
void CodeMeaningPage::TopLeftChanging() { StoreMeaningWindow(); }

void CodeMeaningPage::TopLeftChanged() {
    if (!OnDisplay() || !windowFilled_) return;
    if (grid_.TopRow() != filledTop_) FillMeaningWindow();
}

// Writes the list as text under the field's number: field 7 gives 007.TXT. An edited page is asked
// to save first, because the text comes from list_, which may lack cells not yet stored.
void CodeMeaningPage::WriteTxt(bool modified) {
    if (field_ <= 0) return;
    if (modified) {
        Inform(FormatText(Gb("(Z%d)的含义文字被修改,请先存盘,在进行转换").c_str(), field_));
        return;
    }
    const std::string path = Context().TempFolder + FormatText("%03d.TXT", field_);
    if (!WriteMeaningText(path, list_)) ShowFileWriteFault(path);
}

}  // namespace qv
