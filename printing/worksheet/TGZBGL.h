#pragma once
// "打印工作表": the worksheet chooser. The user picks a base table, the indicator columns and a
// database of the current period; the table's every cell is summed over all units and the
// worksheet preview shows the total and each unit side by side. The dialog stays open for the
// next worksheet.
//
// Both programs' choosers are this one: the table and indicator lists, blank rows unmarked, 开始
// and 退出. A profile gives each its frame and messages; the aggregation program lists its fixed
// tables and a period in place of the database.

#include <array>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QtCore/QRect>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace orvenda {

struct WorksheetChooserProfile {
    int helpContext = 13200;
    int width = 720;  // the client area's
    int height = 420;
    bool songFont = false;      // 宋体 of 12 pixels
    bool flatButtons = false;
    int okLeft = 560;           // 退出 stands 80 to its right
    QRect tableGrid{8, 44, 348, 368};
    QRect itemGrid{364, 44, 348, 368};
    std::array<int, 2> tableWidths{40, 300};
    std::array<int, 2> itemWidths{40, 300};
    const char* itemTitle = "栏指标名称";
    bool namesLeftAligned = false;  // column 1 of both lists left aligned from creation
    bool databaseList = true;       // 当前数据库 and DbList
    bool enterStarts = false;       // Enter runs 开始
    bool unmarkOnFill = false;      // the indicator marks cleared when the list is filled
    const char* noneChosen = "没有选择栏指标";
    // Shows `gbText` as a stop message.
    std::function<void(const std::string& gbText)> sayStop;
};

// The per-unit program's profile: its coded message box.
WorksheetChooserProfile OrvendaWorksheetProfile();

class TGZBGL : public qv::ui::TForm {
public:
    explicit TGZBGL(QWidget* parent = nullptr, WorksheetChooserProfile profile = OrvendaWorksheetProfile());

    // Fills the lists and shows the dialog; a missing definition is said and nothing is shown.
    void Execute(const std::string& database);
    // Sums the current table over the database and shows the worksheet of the indicators
    // (positions in the indicator list, from 1). Nothing is shown when the summing is stopped.
    virtual void PrintWorksheet(std::span<const int> indicators);

    int CurrentTable() const { return table_; }
    const std::vector<qv::HeaderColumnItem>& Columns() const { return columns_; }

    // Handlers.
    void XZBBClick();
    void DbListChange();
    void OKClick();
    void ExitClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

    // Reads the table of list row `row` (from 1) and its column items; false without items.
    virtual bool LoadTable(int row);
    // The table's column items as printed; false when it has none.
    virtual bool LoadColumns();
    // Before 开始 takes the marks: false stops it.
    virtual bool ReadyToStart();
    void FillIndicators();
    // The table has rows and columns; else "没有横表头" or "没有纵表头" is said, or the read fault
    // of a column header that is there but did not read.
    bool TableHasHeaders() const;
    // Fits the column header `name` of PARA into columns_ (FitHeaderColumns); notes a header
    // that did not read, which is said rather than taken for a missing one.
    bool FitColumns(const std::string& name, int lineWidth);
    // The table directory `name` of PARA: true after the fault is said when it is there but did
    // not open or is cut short of its tables (it would list fewer tables, or none).
    static bool DirectoryUnread(std::string_view name);
    // Table `table`'s record of the directory `name` into record_; a record that did not read is
    // noted as the unread header (no columns are laid out from it).
    bool ReadTableRecord(int kind, std::string_view name, int table);
    void SayStop(const char* utf8Text) const;

    int loadedRow_ = 0;
    int table_ = 1;
    qv::TableParamRecord record_;
    std::vector<qv::HeaderColumnItem> columns_;
    std::string unreadHeader_;  // the column header that did not read, else empty

    QComboBox* DbList = nullptr;  // without a database list, null
    qv::TMyStringGrid* XZBB;
    qv::TMyStringGrid* XZLZB;
    QPushButton* OK;
    QPushButton* Exit;

private:
    // Marks on the blank rows beyond the last indicator are taken away.
    void DropBlankMarks();

    WorksheetChooserProfile profile_;
    std::string database_;
    int indicatorRows_ = 0;
};

// Fills the main window's entry for 工作表打印.
void RegisterWorksheets();

}  // namespace orvenda
