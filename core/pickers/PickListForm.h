#pragma once
// What the file and table pickers share: a list grid with a mark column, a hint line, "确定" and
// "退出 ", and for multiple selection the check box "Ctrl+" (plain clicks toggle marks) and the
// buttons "全选" and "全清". Esc leaves, Enter and a double click confirm.

#include <span>
#include <vector>

#include "controls/lists/MarkPanel.h"
#include "platform/ui/ChoiceForm.h"

class QLabel;
class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace qv {

class PickListForm : public ui::ChoiceForm {
public:
    void SetHint(std::string_view gbHint);

protected:
    // `widths` and `titles` (UTF-8) of the grid's columns, the first being the mark column.
    PickListForm(const char* gridName, std::span<const int> widths, std::span<const char* const> titles,
                 int clientWidth, QWidget* parent);

    // Single or multiple selection; sets the grid and the selection controls.
    void SetMultiSelect(bool on);
    bool MultiSelect() const;
    // Fills the rows (texts from column 1) and makes `select` (from 1) the current row.
    void FillRows(const std::vector<std::vector<std::string>>& rows, int select);
    // The chosen data rows from 0: the marked ones in row order, or the current one.
    std::vector<int> ChosenRows() const;
    int DataRows() const;
    TMyStringGrid& Grid() const { return *grid_; }
    QLabel& HintPanel() const { return *hint_; }

    void FormCreate() override;
    void FormShow() override;

private:
    std::span<const int> widths_;
    std::span<const char* const> titles_;
    TMyStringGrid* grid_;
    QLabel* hint_;
    QPushButton* ok_;
    QPushButton* exit_;
    MarkPanel marks_;
};

}  // namespace qv
