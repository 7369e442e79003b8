#pragma once
// What both programs' table pickers share: one column of entries (报表名称), a starting row, and
// the rows (from 1) confirmed with 确定.

#include <string>
#include <string_view>
#include <vector>

#include "core/pickers/PickListForm.h"

namespace qv {

class ReportPickForm : public PickListForm {
public:
    // The entries to list and the row (from 1) to start on; row 1 when the list is shorter and
    // under multiple selection.
    void SetEntries(std::vector<std::string> entries, int initialRow);
    // The rows (from 1) chosen by the last confirmation, in row order; empty when left.
    const std::vector<int>& Chosen() const { return chosen_; }
    // Whether the last showing ended with 确定 (with or without a row marked), not left.
    bool Confirmed() const { return confirmed_; }

protected:
    // Single selection, under `gbCaption`.
    ReportPickForm(QWidget* parent, std::string_view gbCaption);

    void FormCreate() override;
    void FormShow() override;
    void OKClick() override;

private:
    std::vector<std::string> entries_;
    int initialRow_ = 1;
    std::vector<int> chosen_;
    bool confirmed_ = false;
};

}  // namespace qv
