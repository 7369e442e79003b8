#pragma once
// 测算表编辑 of a type-C estimation table: one enterprise (or group head) per grid column, the
// rows from the table's vertical header (text rows take no values). The grid keeps a window of
// 10 columns.

#include "analysis/estimationfloat/FloatingEstimationEditor.h"

namespace orvenda {

class TCSCBJ : public FloatingEstimationEditor {
public:
    static constexpr int kWindowColumns = 10;

    explicit TCSCBJ(QWidget* parent = nullptr);

    void PRNClick() override;

protected:
    bool BuildGrid() override;
    void ShapeForRecords() override;
    void ShapeForNoResult() override;
    int WindowStart() const override;
    void ShowWindow() override;
    void CommitWindow() override;
    int CurrentRecord() const override;
    int CurrentValue() const override;
    void SelectedBlock(std::vector<int>& lines, std::vector<int>& across) const override;
    void RecordsChanged(int record) override;

private:
    std::vector<int> valueRows_;  // the grid rows of the value rows, in order
    int enterpriseWidth_ = 16;    // characters
};

}  // namespace orvenda
