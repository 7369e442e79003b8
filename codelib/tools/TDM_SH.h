#pragma once
// The code library audit form "代码库审核": the units of one code library of the task listed
// forty rows at a time, another library chosen from the list above them, and 审核 auditing every
// unit against the code audit rules and enumeration ranges into TEMP\SHERR.PRN, shown in the
// error-list window and deleted after. The audit itself is codelib/CodeLibraryAudit.

#include <string>
#include <vector>

#include "core/progress/ProgressForm.h"
#include "core/store/r_open.h"

class QComboBox;
class QPushButton;

namespace qv {
class TKvlStringGrid;
}

namespace orvenda {

class TDM_SH : public qv::ProgressForm {
public:
    static constexpr int kListRows = 40;

    explicit TDM_SH(QWidget* parent = nullptr);
    ~TDM_SH() override;

    // Shows the form over `library` (a name in CODE) modally; "没有代码库" when the task has none.
    // A library that does not open, or whose first page does not read, is named and the form
    // does not open.
    void Execute(const std::string& library);
    // False after naming the library when a unit of the page did not read.
    bool ShowPage();

    const std::string& LibraryName() const { return libraryName_; }

    void OKClick();
    void ExitClick();
    void DmListChange();
    void SzTableTopLeftChanged();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    [[nodiscard]] bool OpenLibrary(const std::string& name);

    qv::r_open library_;
    std::string libraryName_;
    std::vector<qv::FieldDescriptor> fields_;  // the open library's
    int listedTop_ = -1;

    QComboBox* DmList;
    qv::TKvlStringGrid* SzTable;
    QPushButton* OK;
    QPushButton* Exit;
};

// Fills the main window's entries of the code library forms.
void RegisterCodeLibraryTools();

}  // namespace orvenda
