#pragma once
// 测算表编辑 of a type-F estimation table: one enterprise (or group head) per grid row, the
// columns from the table's horizontal header. The grid keeps a window of 40 rows.

#include "analysis/estimationfloat/FloatingEstimationEditor.h"

namespace orvenda {

class TCSFBJ : public FloatingEstimationEditor {
public:
    static constexpr int kWindowRows = 40;

    explicit TCSFBJ(QWidget* parent = nullptr);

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
    bool rowNumbers_ = false;
};

}  // namespace orvenda
