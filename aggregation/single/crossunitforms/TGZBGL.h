#pragma once
// Sumbrant's "打印工作表": the worksheet chooser. The user picks a fixed (X) table, its
// indicators and the period's data (the current period or a period result); 开始 checks the
// table, its value file, its vertical header and the running units and previews the worksheet.
// The dialog stays open for the next worksheet.

#include <span>
#include <string>
#include <vector>

#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "platform/ui/TForm.h"

class QPushButton;
class QWidget;

namespace qv {
class TMyStringGrid;
}

namespace qv::sumbrant {

class AggPeriodBox;

class TGZBGL : public ui::TForm {
public:
    explicit TGZBGL(QWidget* parent = nullptr);

    // Fills the lists and shows the dialog; without tables ("没有报表参数") or without a header
    // of the first table ("没有横表头") nothing is shown.
    void ShowWorksheetPrint();
    // The checks before the preview, each said: "没有横表头", "没有纵表头", "汇总表没有数据",
    // "没有运行单位"; then the preview of the chosen indicators (ordinals from 1).
    void PrintWorksheet(std::span<const int> chosen);

    int CurrentTable() const { return table_; }
    // The chosen period result's name; empty for the current period.
    std::string ResultName() const;

    // Handlers.
    void XZBBClick();
    void YFXZChange();
    void OKClick();
    void ExitClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    // Reads table `row` (from 1 in the list) and its header items; false without items.
    bool LoadTable(int row);
    bool LoadItems();
    void FillItems();
    void DropBlankMarks();

    std::vector<int> tables_;  // the table number of each listed row
    int loadedRow_ = 0;
    int table_ = 0;
    TableParamRecord record_;
    std::vector<HeaderColumnItem> items_;
    int itemRows_ = 0;

    AggPeriodBox* YFXZ;
    TMyStringGrid* XZBB;
    TMyStringGrid* XZLZB;
    QPushButton* OK;
    QPushButton* Exit;
    QWidget* HiddenPanel;
    QPushButton* XZQY;
    QPushButton* XZHZB;
};

}  // namespace qv::sumbrant
