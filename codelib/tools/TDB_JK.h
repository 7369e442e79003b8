#pragma once
// The empty-database form "建立空数据库": a code library that passed the code audit listed forty
// rows at a time, and the period's empty databases built from it: 匹配建库 (the units whose main
// code begins with a typed text), 挑选建库 (the marked units under a typed name) and 按位建库 (one
// database per group of equal leading main-code characters). The work is done by
// codelib/EmptyDatabases.

#include <cstdint>
#include <string>
#include <vector>

#include "controls/lists/MarkPanel.h"
#include "core/progress/ProgressForm.h"
#include "core/store/r_open.h"

class QLineEdit;
class QPushButton;

namespace qv {
class TMyStringGrid;
}

namespace orvenda {

class TDB_JK : public qv::ProgressForm {
public:
    static constexpr int kListRows = 40;

    explicit TDB_JK(QWidget* parent = nullptr);
    ~TDB_JK() override;

    // Audits `library` (a name in CODE) and, when every unit passes, shows the form over it
    // modally.
    void Execute(const std::string& library);
    // Fills the page of the list from its top row.
    void ShowPage();
    // 1 when the build ran (kBuildMatching, kBuildChosen, kBuildByDigits).
    int BuildDatabases(int mode);


    void ExitClick();
    void PpjkClick();
    void TxjkClick();
    void AwjkClick();
    void SzTableChangeXzNum(int marked);
    void SzTableTopLeftChanged();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    void BuildAndClear(int mode);

    qv::r_open library_;
    std::string libraryName_;
    std::vector<qv::FieldDescriptor> fields_;  // the open library's
    int listedTop_ = -1;

    qv::TMyStringGrid* SzTable;
    QLineEdit* Edit;
    qv::MarkPanel Marks;  // "Ctrl+", 全选, 全清
    QPushButton* Ppjk;
    QPushButton* Txjk;
    QPushButton* Awjk;
    QPushButton* Exit;
};

}  // namespace orvenda
