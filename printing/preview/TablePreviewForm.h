#pragma once
// The print preview "打印预览" both programs print their report tables through: lays one table
// out on pages, shows one page at a time with zoom, shifts and paging, and prints a range of
// pages with copies. A caller makes a program's form, may apply print settings, calls one entry
// and frees the form; with the preview flag the entry shows the form modally, without it every
// page is printed at once. What the programs' forms do differently is their profile and the
// printed-header editor each runs (改横表头).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/store/r_open.h"
#include "printing/pagelayout/PrintSettings.h"
#include "printing/pagelayout/TablePages.h"
#include "printing/preview/PagePreviewForm.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace qv {

// Where the programs' previews differ.
struct PreviewProfile {
    bool enterPrints = false;  // Enter prints the range like 打印 (Esc always closes)
    bool shiftByLine = false;  // 左移 and 右移 move by a line height, else by a character width
};

class TablePreviewForm : public PagePreviewForm {
public:
    using ValueRows = std::vector<std::vector<double>>;

    // Data files of more records are refused.
    static constexpr int kMaxRecords = 32700;

    TablePreviewForm(QWidget* parent, PreviewProfile profile);
    ~TablePreviewForm() override;

    // Entries: 1 when the table was shown or printed, 0 when refused. `values` absent: a blank
    // form. The arrays live until the entry returns.
    int PrintTableFromMemory(const qv::TableParamRecord& record, std::span<const qv::HeaderColumnItem> columns,
                             bool preview, std::string_view footPath, const ValueRows* values,
                             std::span<const qv::HeaderRowItem> rows);
    // The data file (a full path; empty: 15 blank rows) holds value row n in record n, or table
    // row n when there are no row items; refused when it has no records or more than 32700.
    int PrintTableFromFile(const qv::TableParamRecord& record, std::span<const qv::HeaderColumnItem> columns,
                           bool preview, std::span<const qv::FieldDescriptor> fields, std::string_view dataPath,
                           std::string_view footPath, std::span<const qv::HeaderRowItem> rows);
    // The next entry prints the records of a floating table whose first `count` data fields
    // label them (name, ordinal): its number row numbers the value columns from 1.
    void SetLabelFields(int count) { labelFields_ = count; }
    // Takes the settings into the controls; draws nothing.
    void ApplyPrintSettings(const PrintSettings& settings);

    // The page of the current column page and row block, on the open canvas.
    int DrawPage();
    // The body values of the page being drawn.
    virtual int DrawPageBody();
    // Draws pages first..last (from 1) on the canvas.
    virtual void RenderPages(int first, int last);
    // The geometry for the table and fonts; with `reset` the paging controls start over.
    void PreparePrintJob(bool reset);

    int TotalPages() const { return totalPages_; }
    // Whether the last entry stopped because the values it was to show did not read (said, and
    // nothing shown or printed).
    bool Unread() const { return unread_; }
    int CurrentPage() const { return currentPage_; }
    int RowsPerPage() const;
    // The page layout, for descendants and tests.
    TablePages& Pages();
    // The fonts of the three ellipsis edits (主标题, 副标题, 表体), for callers that set them
    // before an entry.
    qv::ui::TFont& TitleFont() { return zFont_; }
    qv::ui::TFont& SubtitleFont() { return fFont_; }
    qv::ui::TFont& BodyFont() { return bFont_; }

    // Handlers.
    virtual void XG_btClick();
    // 改横表头: the program's printed-header editor on the form's copy of the column items.
    virtual void XG_hbtClick() {}
    void OKClick() override;
    void OneOKClick();
    void C_PageClick();
    void En_PageClick();
    virtual void PLNum_UDClick();
    void ZBFSChange();

protected:
    void FormCreate() override;
    PageGeometry& Geometry() override;

    // After the printed-header editor changed the column items (confirmed): the columns are
    // laid out again and the paging follows.
    void ColumnsEdited();

    // The page spins follow a new page count: first, last and current page get it as their
    // maximum, the last page is set to it and a current page beyond it comes back to it.
    void FollowTotalPages();

    // Tables of unit pages (worksheets, C-type tables): the page layout takes the record, the
    // row blocks of `rows` (a structure letter that lays out no rows counts as `fallback`) and
    // the foot text, with values from memory only.
    void BeginUnitPages(const qv::TableParamRecord& record, std::span<const qv::HeaderRowItem> rows, char fallback,
                        std::string_view footPath);
    // The unit pages' columns (laid out into column pages), their value rows and page count.
    void AttachUnitPages(std::span<qv::HeaderColumnItem> columns, std::span<const std::vector<double>> values,
                         int unitPages);
    // After the unit pages were attached again: the spins follow, the job is laid out again
    // and the current page drawn.
    void UnitPagesChanged(int unitsPerPage);
    // The rows-per-page spin counting units per page ("页单位数"): 1 .. most, at `position`.
    void ShowUnitsPerPage(int most, int position);

    // What the descendants that lay out their own pages (worksheets, C-type tables) share.
    class FormPages;
    enum class Source { Memory, File, Unit };
    struct EntryArgs {
        Source source = Source::Memory;
        const qv::TableParamRecord* record = nullptr;
        std::span<const qv::HeaderColumnItem> columns;
        bool preview = false;
        std::string_view footPath;
        const ValueRows* values = nullptr;
        std::span<const qv::HeaderRowItem> rows;
        std::span<const qv::FieldDescriptor> fields;
        std::string_view dataPath;
        std::span<const std::uint8_t> unitRecord;
        std::span<const qv::FieldDescriptor> unitFields;
    };
    int Entry(const EntryArgs& args);
    void SyncOptions();
    void Redraw() override;
    void Relay() override;
    // Prints pages first..last with the copies of COPYS.
    void PrintPages(int first, int last);
    // The file whose values the pages show (a Windows path), named when they did not read: the
    // data file by default.
    virtual std::string ValuesPath() const { return dataFile_.Path(); }
    // After a render that stopped at values that did not read: the canvas is cleared, the file
    // named ("<file>读文件错!") and the form closed; Unread() is true from then on.
    void StopUnread();
    void SetPagingMaxima(int total);
    void BuildControls();

    PreviewProfile profile_;
    std::unique_ptr<FormPages> pages_;
    qv::r_open dataFile_;
    std::vector<qv::HeaderColumnItem> columns_;
    std::vector<qv::FieldDescriptor> fields_;
    std::string footPath_;
    int totalPages_ = 0;
    int currentPage_ = 1;
    bool valuesPresent_ = true;
    int labelFields_ = 0;
    bool unread_ = false;

    QComboBox* RQDYWZ;
    QComboBox* YMDYWZ;
    QComboBox* ZBFS;
    QComboBox* JMTS;
    QComboBox* JMWZ;
    qv::TMultiBaseEdit* CPage;
    qv::TUpDown* C_Page;
    QLabel* PLNumLabel;
    qv::TMultiBaseEdit* PLNum;
    qv::TUpDown* PLNum_UD;
    qv::TMultiBaseEdit* BePage;
    qv::TUpDown* Be_Page;
    qv::TMultiBaseEdit* EnPage;
    qv::TUpDown* En_Page;
    qv::TMultiBaseEdit* BEGINNO;
    qv::TUpDown* BEGINNO_UD;
    QToolButton* OneOK;
    QToolButton* XG_bt;
    QToolButton* XG_hbt;
};

}  // namespace qv
