#pragma once
// The form "基层参数卸出、装入与删除": the current task's parameters (its PARA folder) unloaded to
// a floppy set on A: or a package in any other target, loaded back from either, or deleted.
// The work is done by exchange/transfer. The aggregation program runs the same form with its
// own profile (tab captions, table directory, set prefix, package extension).

#include <array>
#include <string>
#include <vector>

#include "core/helpers/ShownPart.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "exchange/transferform/TransferTabsForm.h"

namespace orvenda {

// What the parameter forms of the two programs do not share.
struct ParameterFormProfile {
    std::array<const char*, 3> tabCaptions;  // UTF-8
    int tableKind;                           // the table list: a kind of core/picklists
    const qv::ParameterCarriers& carriers;
};

class TJCCSZX : public TransferTabsForm {
public:
    explicit TJCCSZX(QWidget* parent = nullptr);
    ~TJCCSZX() override;

    // Fills the targets, lists the tables and shows the form; 1.
    int PrepareAndShow();

    // 0: the task's tables; 1: the packages of the checked folder. Returns the rows.
    int ListTables(int source);

    int UnloadParameters();
    int LoadParameters();
    int PackParameters();
    int LoadPackage();
    int DeleteParameters();

    void TOChange();

protected:
    TJCCSZX(QWidget* parent, const ParameterFormProfile& profile);

    int ListRows(int source) override { return ListTables(source); }
    int TaskRowCount() const override { return tableCount_; }
    int HelpOf(int tab) const override;
    void Unload(int kind) override;
    int Load(int kind) override;
    void AfterLoad() override { ZxCtrlChange(); }
    bool DeleteMarked() override;

private:
    const ParameterFormProfile& profile_;
    std::vector<qv::ParameterPackage> packages_;
    int tableCount_ = 0;
    // The task's rows as last listed: the delete, chosen on them, refuses only where they changed.
    qv::ShownPart listedRows_;

    QComboBox* const TO;
    qv::TMyStringGrid* const XZBB;
};

}  // namespace orvenda
