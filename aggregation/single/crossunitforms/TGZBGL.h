#pragma once
// Sumbrant's "打印工作表": the worksheet chooser. The user picks a fixed (X) table, its
// indicators and the period's data (the current period or a period result); 开始 checks the
// table, its value file, its vertical header and the running units and previews the worksheet.
// The dialog stays open for the next worksheet. The shared chooser with the aggregation
// program's profile, its fixed tables and period box in place of the database list.

#include <span>
#include <string>
#include <vector>

#include "printing/worksheet/TGZBGL.h"

class QPushButton;
class QWidget;

namespace qv::sumbrant {

class AggPeriodBox;

::orvenda::WorksheetChooserProfile SumbrantWorksheetProfile();

class TGZBGL : public ::orvenda::TGZBGL {
public:
    explicit TGZBGL(QWidget* parent = nullptr);

    // Fills the lists and shows the dialog; without tables ("没有报表参数") or without a header
    // of the first table ("没有横表头") nothing is shown.
    void ShowWorksheetPrint();
    // The checks before the preview, each said: "没有横表头", "没有纵表头", "汇总表没有数据",
    // "没有运行单位"; then the preview of the chosen indicators (ordinals from 1).
    void PrintWorksheet(std::span<const int> chosen) override;

    // The chosen period result's name; empty for the current period.
    std::string ResultName() const;

    void YFXZChange();

protected:
    bool LoadTable(int row) override;
    bool LoadColumns() override;
    bool ReadyToStart() override;

private:
    std::vector<int> tables_;  // the table number of each listed row

    AggPeriodBox* YFXZ;
    QWidget* HiddenPanel;
    QPushButton* XZQY;
    QPushButton* XZHZB;
};

}  // namespace qv::sumbrant
