#pragma once
// "统计表编辑": a statistics result shown one base table at a time, laid out as the unit table
// editor lays out the table, its cells filled with the result's totals. Figures may be typed,
// pasted as a block or changed by a row/column command; saving writes the result whole with the
// shown table's cells replaced. Tables and results are switched from the two lists, each switch
// asking first about unsaved figures.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/statistics/StatisticsTotalsFile.h"
#include "core/helpers/WriteBackFile.h"
#include "core/tablegrid/BaseTableLayout.h"
#include "core/tablegrid/FixedTableEditor.h"

class QComboBox;
class QLineEdit;

namespace orvenda {

class TTJBBJ : public qv::FixedTableEditor {
public:
    explicit TTJBBJ(QWidget* parent = nullptr);
    ~TTJBBJ() override;

    // Opens JSTJ\<resultName> (mode 60, statistics results) and shows table `table` modally; a
    // result that cannot be read or counts no unit shows nothing.
    void EditStatisticsResult(int mode, int table, std::string_view resultName);
    // The table, or 0 when it cannot be shown (the one shown before stays).
    int ShowStatisticsTable(int n);
    // 0 when saved or nothing was to be saved; 'N' or 'C' as answered (a failed write gives 'C').
    int SaveStatisticsTable(int n, bool ask);

    int ShownTable() const { return shownTable_; }
    const std::string& ResultName() const { return resultName_; }

    void PRNClick();
    void BBListChange();
    void JGListChange();

protected:
    int SaveShown(bool ask) override;
    bool TableShown() const override { return shownTable_ != 0; }
    void SpreadOver(int width, int height) override;

private:
    // Reads `name` into the totals; false (nothing changed) when it cannot be read or is empty.
    [[nodiscard]] bool ReadResult(const std::string& name);
    bool FillResultList();  // false when JSTJ did not list (said)

    std::string resultName_;
    qv::StatisticsTotals totals_;
    // The result shown, held from its read to each save (and on after it).
    qv::WriteBackFile shown_;
    int shownTable_ = 0;
    int tablePosition_ = 0;
    int resultPosition_ = 0;
    std::vector<std::string> resultNames_;
    qv::BaseTableLayout layout_;

    QComboBox* BBList;
    QComboBox* JGList;
    QLineEdit* Tjhs;
    QToolButton* PRN;
    QToolButton* OK;
    QToolButton* Exit;
};

}  // namespace orvenda
