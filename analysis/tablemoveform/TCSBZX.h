#pragma once
// The form that moves whole tables of the current task: estimation tables (mode 30), simple
// tables (mode 20) or, in the aggregation program, single tables (mode 50) unloaded to a floppy set on A: or B: under new numbers 1..k, loaded
// after the task's own tables, or deleted (whole tables with the rest renumbered, or only the
// results of one table). The work is done by analysis/tablemove.

#include <string>
#include <vector>

#include "analysis/tablemove/TableMoveMode.h"
#include "controls/lists/MarkPanel.h"
#include "exchange/transferform/TransferTabsForm.h"

namespace orvenda {

class TCSBZX : public TransferTabsForm {
public:
    explicit TCSBZX(QWidget* parent = nullptr);
    ~TCSBZX() override;

    // Sets the mode's tabs, caption and help, fills the drives, lists the tables and shows the
    // form; 1.
    int SetModeAndShow(int mode);

    // The files of table n in `folder`: all of them while 结果同时卸出 is ticked, else its
    // definition files. Returns their number; -1 (none) when the folder did not list.
    int ListTableFiles(const std::string& folder, int table, std::vector<std::string>& names) const;
    // Lists the task's tables; returns their number.
    int ListTables();

    int UnloadTables();
    int LoadTables();
    // The results of the grid's current table chosen and deleted.
    int DeleteResults();
    void JgMarkClick();

protected:
    // Chooses results of table n to delete; their number (0: none).
    virtual int PickResults(int table, std::vector<std::string>& names, const std::string& caption);
    const qv::TableMoveMode& Mode() const { return mode_; }

    int ListRows(int /*source*/) override { return ListTables(); }
    int TaskRowCount() const override { return rows_; }
    int HelpOf(int tab) const override;
    void Unload(int kind) override;
    int Load(int kind) override;
    bool DeleteMarked() override;
    // What follows the tables' numbers in the directory, written into `directoryWork` (the whole
    // new directory of a delete or load, put in place in its commit) from table `from` on (the
    // first whose place may have changed): true when written, else false with `fault` (GB2312).
    // Nothing by default.
    virtual bool FollowNumbers(const std::string& /*directoryWork*/, int /*from*/, std::string& /*fault*/) { return true; }
    void GridStateChanged() override;
    bool NothingMarked() const override { return MarkedTables().empty(); }
    void TabEntered(int tab) override;

private:
    // The drive the chosen entry names: 1 A:, 2 B:; 0 none.
    int Drive() const;
    std::vector<int> MarkedTables() const;

    qv::TableMoveMode mode_;
    int rows_ = 0;

    QComboBox* const TO;
    qv::TMyStringGrid* const XZBB;
    QCheckBox* JgMark;
    qv::MarkPanel marks_;
};

// Fills the main window's entry of the form (测算分析装卸, 简表装卸).
void RegisterTableMoveForm();

}  // namespace orvenda
