#pragma once
// The empty-database form "建立空数据库": a code library that passed the code audit listed forty
// rows at a time, and the period's empty databases built from it: 匹配建库 (the units whose main
// code begins with a typed text), 挑选建库 (the marked units under a typed name) and 按位建库 (one
// database per group of equal leading main-code characters). The work is done by
// codelib/EmptyDatabases.

#include <cstdint>
#include <string>
#include <vector>

#include "core/store/r_open.h"
#include "tables/unitlist/MarkedListForm.h"

class QPushButton;

namespace orvenda {

class TDB_JK : public qv::MarkedListForm {
public:
    explicit TDB_JK(QWidget* parent = nullptr);
    ~TDB_JK() override;

    // Audits `library` (a name in CODE) and, when every unit passes, shows the form over it
    // modally.
    void Execute(const std::string& library);
    void ShowPage() override;
    // 1 when the build ran (kBuildMatching, kBuildChosen, kBuildByDigits).
    int BuildDatabases(int mode);


    void PpjkClick();
    void TxjkClick();
    void AwjkClick();

protected:
    void FormCreate() override;

private:
    void BuildAndClear(int mode);

    qv::r_open library_;
    std::string libraryName_;
    std::vector<qv::FieldDescriptor> fields_;  // the open library's
    bool pageUnread_ = false;                  // a row of the page shown last did not read

    QPushButton* Ppjk;
    QPushButton* Txjk;
    QPushButton* Awjk;
    QPushButton* Exit;
};

}  // namespace orvenda
