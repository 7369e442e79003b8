#pragma once
// What the three source dialogs share: the per-unit and aggregation task lists, the tab control
// of source kinds over the list of sources, and OK and cancel. Each dialog fills the list for
// its tab and reads the chosen source itself.

#include <string>
#include <vector>

#include "core/blocks/SourceTasks.h"
#include "core/context/TaskRecord.h"
#include "platform/ui/TForm.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace qv {

class TCEOTabControl;
class TMyStringGrid;

class SourceDialog : public ui::TForm {
public:
    // `kinds` are the SourceKinds of the tabs, in tab order, with their captions (UTF-8).
    SourceDialog(QWidget* parent, const std::vector<std::pair<int, const char*>>& tabs, int listWidth);

    QLabel* Label1;
    QLabel* Label2;
    QComboBox* FHRW;
    QComboBox* HZRW;
    TCEOTabControl* BlockRead;
    TMyStringGrid* XZBB;
    QPushButton* OK;
    QPushButton* Exit;

    void FHRWChange();
    void HZRWChange();
    virtual void OKClick();
    void ExitClick();

protected:
    void FormCreate() override;
    void FormShow() override;
    // Esc cancels.
    void FormKeyPress(char& key) override;

    // The list for the current kind code.
    virtual void FillSourceList() = 0;
    // After the tab changed: the kind code is set; the default fills the list.
    virtual void BlockReadChange();
    // Before the tab changes, with the old tab still current.
    virtual void BlockReadChanging() {}

    // Lays the list out with the given columns (widths at 96 dots per inch, UTF-8 titles).
    void SetListColumns(const std::vector<int>& widths, const std::vector<const char*>& titles, bool firstLeft);
    // Fills the list, one row of texts per entry from column 1, the first row marked and current.
    void FillList(const std::vector<std::vector<std::string>>& rows);
    // The list's current row, from 1; 0 when it lists nothing.
    int ChosenRow() const;
    // The tab of a kind code; -1 when no tab has it.
    int TabOfKind(int kind) const;
    void SelectTabOfKind(int kind);

    // Makes the form `width` wide when it is narrower, its controls placed across it again.
    void Widen(int width);

    // The dialogs of the aggregation program (kAggTaskList) start on its current task and on the
    // per-unit program's current task of CONFIG.QVF; see SourceTasks::Program.
    void SetProgram(int program) { program_ = program; }

    int kindCode_ = 0;
    bool okFlag_ = false;
    SourceTasks tasks_;

private:
    // Places the controls across a form `width` wide (its height kept).
    void PlaceAcross(int width);

    int program_ = kUnitTaskList;
    std::vector<int> tabKinds_;
    std::vector<TaskRecord> unitTasks_;
    std::vector<TaskRecord> aggTasks_;
};

}  // namespace qv
