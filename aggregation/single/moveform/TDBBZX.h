#pragma once
// "单表卸出、装入与删除": the single tables of the current aggregation task unloaded to a floppy
// set under new numbers 1..k, loaded after the task's own tables, or deleted (whole tables with
// the rest renumbered, or chosen results of one table). It is the analysis tables' form in the
// single-table mode; after a load or a delete the tables' cell positions in BT.DBB follow their
// new order.

#include <string>
#include <vector>

#include "analysis/tablemoveform/TCSBZX.h"

namespace qv::sumbrant {

class TDBBZX : public orvenda::TCSBZX {
public:
    explicit TDBBZX(QWidget* parent = nullptr);

    // Fills the drives, lists the tables and shows the form.
    void ShowSingleTableLoadUnload();
    int ListSingleTables() { return ListTables(); }
    int UnloadSingleTables() { return UnloadTables(); }
    int LoadSingleTables();
    int DeleteSingleTableResults() { return DeleteResults(); }

protected:
    int PickResults(int table, std::vector<std::string>& names, const std::string& caption) override;
    int Load(int kind) override;
    bool FollowNumbers(const std::string& directoryWork, int from, std::string& fault) override;
};

// Fills Sumbrant's main-window entry 单表装卸.
void RegisterSingleTableMoveForm();

}  // namespace qv::sumbrant
