#pragma once
// The code editor "代码编辑": one code library of the current task edited in bulk, one unit a
// row, one code field a column. All editing goes to the work copy CODE\DAT.$$$; the grid holds
// 40 rows at a time (paged file mode), loaded from and stored to the work copy, so a library of
// any size is edited without being held in memory. The library itself changes only at a save,
// which refuses duplicate main codes and replaces the library only once its copy is whole.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "codelib/CodeLibraryLayout.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/helpers/WriteBackFile.h"
#include "core/progress/ProgressForm.h"
#include "core/store/r_open.h"

class QComboBox;
class QFrame;
class QPushButton;
class QToolButton;

namespace orvenda {

class TDMBJ : public qv::ProgressForm {
public:
    static constexpr int kPageRows = 40;
    static constexpr int kMaxLibraries = 100;
    static constexpr const char* kWorkCopy = "DAT.$$$";

    explicit TDMBJ(QWidget* parent = nullptr);
    ~TDMBJ() override;

    // Edits `library` (a name in CODE; it need not exist yet) modally; returns when the form
    // closes, the work copy deleted. A library that did not read or is damaged is named and the
    // form does not open.
    void Execute(std::string_view library);

    void LayoutColumns();
    // Copies the library into the work copy and shows it; false when a file it needed did not
    // read or is damaged, or the work copy could not be made (said, naming the file): the editor
    // then holds nothing to edit. A library of another layout is said and shown empty.
    bool OpenWorkCopy();
    bool ListLibraries();  // false when CODE did not list (said)
    void ShowPage();
    // Writes the loaded page into the work copy; the work copy's record count (a blank last row
    // of the grid is not kept). 0 without a work copy.
    std::int32_t StorePage();
    // 0 when saved or nothing to save; 'N' or 'C' as answered; 'C' when refused.
    int SaveLibrary(bool ask);
    // 0 when no two main codes are equal ignoring case; else a record number (the duplicate, or
    // the current row when stopped or failed).
    std::int32_t CheckDuplicates();

    void OKClick();
    void ExitClick();
    void CheckClick();
    void DHBJClick();
    void ReadDMClick();
    void ArrowClick();
    void JGListChange();
    void SzTableTopLeftChangeding();
    void SzTableTopLeftChanged();
    void SzTableAddRow(int row);
    void SzTableEditClip(qv::TClipValue value, int startRow, int endRow, bool& canClip);

    // State the handlers keep.
    bool HasWorkCopy() const { return work_.IsOpen(); }
    qv::r_open& WorkCopy() { return work_; }
    const std::string& LibraryName() const { return library_; }
    qv::ParaEditGrid& Grid() { return *SzTable; }

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    [[nodiscard]] bool OpenWork();
    void CloseWork();
    void AfterWorkCopyOpened();
    void ShowLibraryInList();
    int DataRows() const;
    std::int32_t RecordOfRow(int row) const { return row - SzTable->FixedRows() + 1; }
    void SetRows(std::int32_t records);

    std::string library_;
    // The library shown, held from its copy's making to each save (and on after it).
    qv::WriteBackFile libraryHeld_;
    qv::CodeLibraryLayout layout_;
    std::vector<int> positions_;  // per column from 1: the field's first byte
    std::vector<int> widths_;
    qv::r_open work_;
    int loadedTop_ = 1;
    // Records of the page shown that did not read: their empty cells are no record to store.
    std::vector<std::int32_t> unreadRecords_;
    bool shown_ = false;
    bool structureUnread_ = false;  // DMJG.QVF did not read at the last layout (said then)
    int listIndex_ = 0;
    std::vector<std::string> libraries_;

    QComboBox* JGList;
    qv::ParaEditGrid* SzTable;
    QPushButton* Check;
    QPushButton* DHBJ;
    QPushButton* ReadDM;
    QToolButton* Arrow;
    QFrame* Panel1;
    QPushButton* OK;
    QPushButton* Exit;
};

// Fills the main window's entry for 代码修改 with this form.
void RegisterCodeEditor();

}  // namespace orvenda
