#pragma once
// The 含义文字 page of the code definition form: the meaning list of one enumerable code field,
// held whole in memory (at most kMaxCodeMeanings records, numbered from 1 like the grid rows) and
// shown through the form's grid in windows of 40 rows. The form owns the grid, the field chooser
// and the one-modified-page rule; this page keeps the list, fills and reads the window, checks,
// loads and saves the list and carries out the grid's clip operations on the list itself (the
// grid's own would act on the window only).
//
// The page touches the grid only while it is laid out for this page (clip kind 71): a check or
// a save of the page made while another page is on display leaves that page's cells alone.

#include <functional>
#include <string>
#include <vector>

#include "codelib/CodeMeaningFile.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/helpers/WriteBackFile.h"

namespace qv {

class CodeMeaningPage {
public:
    static constexpr int kWindowRows = 40;

    explicit CodeMeaningPage(ParaEditGrid& grid);

    // Whether 含义文字 is the form's modified page: only then does a take read the window.
    std::function<bool()> IsModified;
    // A clip operation changed the list: the form makes the page the modified one and enables 放弃.
    std::function<void()> OnModified;

    // The selected field: its number (from 1) and enumerable digits; 0 when no field is enumerable.
    void SelectField(int field, int digits);
    int Field() const { return field_; }
    int Digits() const { return digits_; }

    // PARA\DMJG.nnn of the selected field into the list (a missing file: none); the remembered
    // grid position becomes 1/1/1. The count; 0 and nothing read with no field. A file of more
    // than kMaxCodeMeanings records (its first ones shown) or one that cannot be read is
    // reported and makes the page read-only (TooLarge).
    int LoadMeanings();
    // Sets the grid up for the page, restores the remembered position and fills the window.
    void ShowMeanings();
    void FillMeaningWindow();
    // The page's take: remembers the grid position and, while the page is modified, reads the
    // window into the list. The count.
    int StoreMeaningWindow();
    // Checks the list for the selected field's digits (sorting it); shows the message and returns
    // the row at fault, or 0. The window is refilled whether or not it passes, since the list
    // may have been sorted; the form moves the current row to the fault.
    int CheckMeanings();
    // The list to PARA\DMJG.nnn, or (toBlock) to the block work file TEMP\LSWJ. False when
    // nothing could be written (no field) or the write failed, after a message.
    bool SaveMeanings(bool toBlock);
    // TEMP\FILEGRID.$$$ after 读文件 took items; the number taken.
    int TakeSourceMeanings();

    // The grid's handlers while the page is on display.
    void EditClip(TClipValue value, int startRow, int endRow, bool& canClip);
    void AddRow(int row);
    void TopLeftChanging();
    void TopLeftChanged();
    // 写TXT文件; `modified` = the page holds unsaved changes (then only the message).
    void WriteTxt(bool modified);

    const std::vector<CodeMeaningRecord>& List() const { return list_; }
    int Count() const { return static_cast<int>(list_.size()); }
    // The file held more meanings than the page holds, or could not be read: the page is shown
    // read-only (the grid without editing; takes, list-changing clip operations, 读文件 and the
    // save to the task refused), so a save cannot drop what the file holds. The form keeps the
    // grid's editing off while it is set.
    bool TooLarge() const { return tooLarge_; }

private:
    bool OnDisplay() const;
    int FirstDataRow() const;
    int DataRows() const;
    // The data row (from 1) of the grid's current row.
    int CurrentRecord() const;
    // Grid data rows for `rows` list rows, at least 1 and at most kMaxCodeMeanings.
    void SetDataRows(int rows);
    void ReadTooLarge(const std::string& name);
    void FillRow(int gridRow);
    void StoreRow(int gridRow);
    void ListChanged();
    void CopyRows(int startRow, int endRow);
    bool DeleteRows(int startRow, int endRow);

    ParaEditGrid& grid_;
    int field_ = 0;
    WriteBackFile shown_;  // the meanings' file as the load read it
    int digits_ = 0;
    std::vector<CodeMeaningRecord> list_;
    bool tooLarge_ = false;
    int topRow_ = 1;
    int row_ = 1;
    int column_ = 1;
    int filledTop_ = 1;
    // The window's cells hold the list from filledTop_ (with what was typed since); false while
    // the grid is laid out anew or an operation has changed the list but not refilled it yet.
    bool windowFilled_ = false;
};

}  // namespace qv
