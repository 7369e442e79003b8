#pragma once
// What the table definition forms of both programs do alike over their pages (titles,
// horizontal header, vertical header, foot text, then formula pages: the table's audit and
// compute formulas and the task's inter-table audit and compute formulas, or fewer): loading
// every page object, parking a page on cells or lines of its own while its tab is not shown,
// the editing lock (one page modified at a time), saving, checking and abandoning a page, the
// grid pages' commands and status line, and finding in the editor. A form says what differs:
// its page objects, its title controls, how its titles are saved, what a table's new size
// changes, its sources, blocks and printouts. A form may also keep grid pages of its own in
// place of a standard page (criteria, total rows, formulas on the grid): the base moves them
// between the shared grid and their own cells through the own-page hooks.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/defpages/FH_BDSM.h"
#include "core/defpages/FormulaPage.h"
#include "core/defpages/ColumnHeaderPage.h"
#include "core/defpages/HeaderPage.h"
#include "core/defpages/MemoryCells.h"
#include "core/defpages/MemoryLines.h"
#include "core/defpages/PageEditState.h"
#include "core/defpages/RowHeaderPage.h"
#include "core/defpageui/DefinitionForm.h"
#include "core/defpageui/OwnGridPage.h"
#include "core/defpageui/TitleFields.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"

namespace qv {

class WorkCopies;

class TableDefinitionForm : public DefinitionForm {
public:
    enum Page : int {
        kTitlesPage = 0,
        kColumnsPage,
        kRowsPage,
        kFootPage,
        kAuditPage,
        kComputePage,
        kInterAuditPage,
        kInterComputePage,
        kPageCount
    };

    // A page's tab caption, help context and print button (UTF-8; no print text leaves the
    // button as it is).
    struct PageInfo {
        const char* caption;
        int help;
        const char* print;
        bool printable;
    };
    // What differs in the frame of a form: its pages and captions (UTF-8, "%s" the table's
    // letter and title).
    struct Profile {
        std::array<PageInfo, kPageCount> pages;
        const char* caption;
        // The table's directory ("BT.FHB"), in DirectoryFolder().
        std::string_view directory;
        // The program's source dialog over a header page shown on the grid: true when something
        // was copied. None: nothing is offered.
        bool (*columnsFromSource)(ColumnHeaderPage& page) = nullptr;
        bool (*rowsFromSource)(RowHeaderPage& page) = nullptr;
        const char* interAuditCaption = nullptr;  // none: the caption
        const char* interComputeCaption = nullptr;
        const char* tabName;
        bool autoPaginate = false;
        // A form of fewer pages uses the first pageCount.
        int pageCount = kPageCount;
        // The edit lock's names of each page, {locked, changed} (UTF-8); empty: the eight pages'.
        std::vector<std::array<const char*, 2>> pageNames;
        const char* panelText = "允许编辑";
        // The caption names the table by its number ("%03d.") and not by its letter.
        bool numberedTables = false;
        // The frame's sizes (its tab, captions, panel text and 自动 come from above).
        DefinitionForm::Layout frame;
    };

    ~TableDefinitionForm() override;

    // Shows the form for table n (from 1) with its record (all zero for a new table); returns
    // when it closes, `record` replaced by the form's working copy. The page objects are made
    // by MakePages for the call. A page whose file did not read or is damaged would show
    // nothing to edit, and its save would write that over the file: the form does not open
    // (the file named as the page loaded).
    void EditTable(int n, TableParamRecord& record);

    int CurrentPage() const;
    int PageCount() const { return profile_.pageCount; }
    const PageEditState& EditState() const { return edit_; }
    const TableParamRecord& Record() const { return record_; }

    // Internal operations.
    void ShowPageControls();
    // 'Y', 'N' or 'C' (cancelled, or the save failed).
    int SavePage(int page, bool asked);
    void ShowBlockStatus();
    void FindNextInFormulaBox();
    void ReplaceAllInFormulaBox();

    // Handlers.
    void TabChanging(bool& allowChange);
    void TabChange();
    void ExitClick() override;
    void CheckClick() override;
    void SaveClick() override;
    void CancleClick() override;
    void GetfileClick() override;
    void WriteFileClick() override;
    void BtZbtChange();
    void SzTableModify() override;
    void SzTableAddRow(int lastRow) override;
    void SzTableKeyPress(char& key);
    void SzTableClick() override;
    void GsBoxChange() override;
    void Find1Click() override;
    void Replace1Click() override;
    void FindAgin1Click() override;
    void UpClick() override;
    void DownClick() override;
    void Page_AddClick() override;
    void Page_DecClick() override;
    void Page_UpClick() override;
    void Page_DownClick() override;
    void LKSetClick() override;
    void ArrowClick() override;
    void PHHClick() override;

protected:
    // RefuseBlankTable over this form's pages.
    bool RefuseBlankTable(int messageKind) const;
    TableDefinitionForm(QWidget* parent, const Profile& profile);

    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;
    void FormKeyPress(char& key) override;

    // What a form says.
    virtual void MakePages() = 0;
    // The titles' controls from the working record, and back into a record (all zero when the
    // titles are blank: the table goes when saved).
    virtual void ShowTitles() = 0;
    virtual void ReadTitlesInto(TableParamRecord& record) const = 0;
    // Saves the title page (ReadTitles first); kAnswerYes or kAnswerCancel.
    virtual int WriteTitlePage() = 0;
    std::string_view DirectoryName() const { return profile_.directory; }
    // A header save changes the table's size (`working`: the working record with the new size):
    // the tables renumbered and the compiled formulas seen to in `work`, put in place with the
    // header's files; `working`'s numbers follow. False (after its message) stops the save.
    virtual bool ResizeWith(WorkCopies& /*work*/, TableParamRecord& /*working*/) { return true; }
    // After such a save is in place: what it has to say.
    virtual void AfterResize() {}
    // A header save is refused before anything is written (after its message): true.
    virtual bool RefuseHeaderSave(int /*page*/) { return false; }
    // The header page shown on the form's grid (its key filter bound).
    void ShowHeaderInGrid(int page, int pixelsPerInch);
    // Sources and blocks of a page; true when something was copied.
    virtual bool CopyTitlesFromSource() = 0;
    virtual bool FormulasFromSource(int page) = 0;
    // Compiles the formula page's lines: the failing line (from 1) after its message, or 0.
    virtual int CheckFormulas(int page);
    virtual void WriteBlock(int page) = 0;
    // The grid pages' buttons after the status line, by the editing permission.
    virtual void SetBlockButtons(bool /*allowed*/) {}
    // The form's own controls of the shown page (every page).
    virtual void ShowPageExtras(int /*page*/, bool /*allowed*/) {}
    // The page the form opens on, once the pages are loaded.
    virtual int StartPage() const { return kTitlesPage; }
    // A change of tab refused (after its message): true.
    virtual bool RefusePageChange(int /*from*/, int /*to*/) { return false; }
    // The folder of the table's directory.
    virtual const std::string& DirectoryFolder() const;
    // "%s" of the caption: the table's letter and its expanded title.
    virtual std::string TableCaptionText() const;
    // Row moves keep the horizontal header's label pairs together.
    virtual bool KeepsLabelPairs(int page) const { return page == kColumnsPage; }
    // Writes one page; the answer PageEditState::SavePage expects.
    virtual int WritePage(int page);

    // The grid page of the form's own in place of a standard page, or nullptr.
    virtual OwnGridPage* OwnPage(int /*page*/) const { return nullptr; }
    bool IsOwnGridPage(int page) const { return OwnPage(page) != nullptr; }

    void ReadTitles() { ReadTitlesInto(record_); }
    // What the print button prints of a page, as the pages hold it now (saved or not): on the
    // title page the headers, the titles as typed and the first two formula pages; on another
    // page its own items or lines with the record, the task's inter-table pages under a title
    // of their own. A form adds the parts of its own pages.
    struct PagePrint {
        std::span<const HeaderColumnItem> columns;
        TableParamRecord record;
        std::span<const HeaderRowItem> rows;
        std::array<std::optional<std::vector<std::string>>, 4> formulas;  // by formula page
        const std::vector<std::string>* Formulas(std::size_t i) const { return formulas[i] ? &*formulas[i] : nullptr; }
    };
    // Takes the page's content into its object first.
    PagePrint PrintOfPage(int page);
    // The record read again from the directory and its titles shown as stored (the person kept
    // the table after blanking them).
    void ShowStoredTitles();
    // Record n again from the directory (all zero when it cannot be read).
    virtual void ReloadTableRecord();
    // The inter-table pages belong to the task: they load as table 0.
    virtual bool TaskPage(int page) const { return page >= kInterAuditPage; }
    // The table's own pages loaded again from their files with the working record and parked
    // (after the table was deleted, or its type changed).
    void ReloadTablePages(bool columns, bool rows, bool rest);
    // The working record into every page's copy (`sizes`: only the counts and cell numbers).
    void ShareRecord(bool sizesOnly = false);
    void Modified();
    FormulaPage* FormulaPageAt(int page) const;
    void MakeCaptionText();
    void SetFormCaption(int page);
    // The caption again after the titles changed.
    void RefreshCaption();
    int PixelsPerInch() const;
    // The page's content into its object, which stays on the controls.
    void TakeIntoPage(int page);
    bool IsHeaderPage(int page) const { return (page == kColumnsPage || page == kRowsPage) && !IsOwnGridPage(page); }
    bool IsGridPage(int page) const { return IsHeaderPage(page) || IsOwnGridPage(page); }
    bool IsTextPage(int page) const { return page >= kFootPage && page < PageCount() && !IsOwnGridPage(page); }
    // Every page from its files, and every page but the titles onto its own cells or lines.
    // LoadPages stops at the first page whose file did not read (named): false.
    bool LoadPages();
    void ParkPages();
    // The cells of the grid page shown, or nullptr.
    PageCells* GridCellsOf(int page) const;

    int table_ = 0;
    TableParamRecord record_;
    std::string captionText_;
    PageEditState edit_;

    std::unique_ptr<ColumnHeaderPage> columns_;
    std::unique_ptr<RowHeaderPage> rows_;
    std::unique_ptr<FH_BDSM> foot_;
    std::array<std::unique_ptr<FormulaPage>, 4> formulas_;  // audit, compute, inter-table audit, compute

    // The title rows at their heights `y` (0: the form has no such field), made from the top
    // down; 报表结构 offers `structures` (UTF-8). Every change calls BtZbtChange.
    struct TitleRows {
        int zbt;
        int fbt;
        int bzdw;
        int bbbh;
        int jedw;
        int bbjg;
    };
    void AddTitleFields(const TitleRows& rows, std::span<const char* const> structures);

    TCEOTabControl* Tabs;
    QWidget* FirstTitle = nullptr;  // the focus of the title page
    TitleFields titles_;

private:
    // The page's content into its object, then the object onto cells or lines of its own, so
    // that a later save of that page reads what it held and not what the shared grid or editor
    // shows by then.
    void TakePage(int page);
    void ParkPage(int page);
    void ShowPage(int page);
    // A standard page loaded again from its files and shown.
    void CancelPage(int page);
    int SaveHeader(int page);
    bool HeaderFromSource(int page);
    // An own grid page saved: an answer as WritePage's.
    int SaveOwnPage(int page);
    void BindKeys();

    Profile profile_;
    bool loaded_ = false;  // EditTable loaded the pages before showing the form
    MemoryCells parkedColumns_;
    MemoryCells parkedRows_;
    std::array<MemoryLines, 5> parkedLines_;  // foot text, then the four formula pages
};

}  // namespace qv
