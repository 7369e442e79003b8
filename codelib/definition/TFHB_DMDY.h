#pragma once
// "企业代码定义": the enterprise code library of the current task defined on five pages: the code
// structure (DMJG.QVF), the meanings of the enumerable fields' values (DMJG.nnn), the code audit
// formulas (DMJG.RLT, DMJGJG.RLT) and the two print formats of code data (DMJG.PRN, DHDM.PRN).
// One grid serves the four grid pages and is set up anew for each; the formulas live in one
// editor. At most one page holds unsaved changes (PageEditState); a page left is taken into the
// form's data, so that a later save of it writes what it held. The meanings and the formulas are
// page objects of their own over the grid and the editor; the structure page is in
// TFHB_DMDYStructure.cpp, the print-format pages in TFHB_DMDYFormats.cpp and the tool-bar
// commands in TFHB_DMDYCommands.cpp.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/layout/PrintLayoutItem.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/defpages/PageEditState.h"
#include "core/helpers/WriteBackFile.h"
#include "core/layout/CodeStructure.h"
#include "platform/ui/TForm.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QToolButton;

namespace qv {
class CodeFormulaPage;
class CodeMeaningPage;
class GridCells;
class KvlRichEdit;
class TCEOTabControl;
struct PageColumn;
}  // namespace qv

namespace orvenda {

class TFHB_DMDY : public qv::ui::TForm {
public:
    enum Page : int { kStructurePage = 0, kMeaningPage, kFormulaPage, kCodeFormatPage, kUnitFormatPage, kPageCount };

    explicit TFHB_DMDY(QWidget* parent = nullptr);
    ~TFHB_DMDY() override;

    // Loads every page's data and shows the form modally.
    void Execute();

    int CurrentPage() const;
    const qv::PageEditState& EditState() const { return edit_; }
    const std::vector<qv::CodeStructureRecord>& Structure() const { return structure_; }
    const std::vector<qv::PrintLayoutItem>& CodeFormat() const { return codeFormat_; }
    const std::vector<qv::PrintLayoutItem>& UnitFormat() const { return unitFormat_; }
    // The numbers of the enumerable fields, as `Xzzd` lists them; the selected one (0: none).
    const std::vector<int>& EnumerableList() const { return enumerable_; }
    int SelectedField() const;
    // The page's file holds more than the page can (written elsewhere): shown, never saved.
    bool ReadOnlyPage(int page) const;
    qv::CodeMeaningPage& Meanings() { return *meanings_; }
    qv::CodeFormulaPage& Formulas() { return *formulas_; }

    // The structure page. LoadStructure: the number of fields, or -1 after naming a DMJG.QVF
    // that is there but did not read (the page then read-only).
    int LoadStructure();
    void ShowStructure();
    int ReadStructureGrid();
    // 0, or the row at fault after its message.
    int CheckStructure();
    // To the task (DMJG.QVF and BT.FHB's first field numbers) or to the work block; false after
    // a message when nothing was written.
    bool SaveStructure(bool toBlock);
    int ListEnumerableFields();

    // The print-format pages.
    int LoadCodePrintFormat();
    int LoadUnitPrintFormat();
    void ShowCodePrintFormat();
    void ShowUnitPrintFormat();
    int ReadCodePrintFormatGrid();
    int ReadUnitPrintFormatGrid();
    int CheckCodePrintFormat();
    int CheckUnitPrintFormat();
    bool SaveCodePrintFormat(bool toBlock);
    bool SaveUnitPrintFormat(bool toBlock);

    // The form's rule of one modified page. SavePage returns kAnswerYes, kAnswerNo or
    // kAnswerCancel (also for a failed check or write).
    int SavePage(int page, bool asked);
    void ShowEditState();
    void AllowEditing();

    // Handlers.
    void DmPageChanging(bool& allowChange);
    void DmPageChange();
    void SzTableModify();
    void SzTableAddRow(int lastRow);
    void SzTableEditClip(qv::TClipValue value, int startRow, int endRow, bool& canClip);
    void SzTableTopLeftChangeding();
    void SzTableTopLeftChanged();
    void GsBoxChange();
    void GsBoxLinePosChange(int line, int pos);
    void XzzdChange();
    void ExitClick();
    void GetfileClick();
    void WriteFileClick();
    void PrintfileClick();
    void DKBBClick();
    void DKBClick();
    void CheckClick();
    void SaveClick();
    void CancleClick();
    void ArrowClick();
    void WriteTxtClick();
    void Find1Click();
    void Replace1Click();
    void FindAgin1Click();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormCloseQuery(bool& canClose) override;

private:
    struct GridPlace {
        int TopRow = 1;
        int Row = 1;
        int Col = 1;
    };

    // The page's data from its grid or editor into the form's data.
    void TakePage(int page);
    void ShowPage(int page);
    void HidePageControls();
    // Checks and writes page p; the answer PageEditState::SavePage expects.
    int WritePage(int page);
    // The page's check on the form's data: 0, or the row (editor line) at fault.
    int CheckPage(int page);
    void Modified();
    bool Locked() const;

    // The grid set up with `columns` (column 0 the row numbers), `maxRows` data rows and the clip
    // kind and column; `rows` data rows filled by the caller afterwards.
    void LayOutGrid(const std::vector<qv::PageColumn>& columns, int maxRows, int clipKind, int clipCol, int rows);
    void RememberPlace(int page);
    void RestorePlace(int page);
    void MoveToRow(int row);

    int LoadFormat(int page);
    // Whether a page 打印参数 prints from `page` holds nothing of a file that did not load (said
    // again then): it would print that part empty. A page the person has changed since prints
    // what was typed.
    bool PrintedPageUnread(int page);
    void ShowFormat(int page);
    int ReadFormatGrid(int page);
    int CheckFormat(int page);
    bool SaveFormat(int page, bool toBlock);
    std::vector<qv::PrintLayoutItem>& FormatItems(int page) { return page == kCodeFormatPage ? codeFormat_ : unitFormat_; }

    // Selects entry `index` of the enumerable-field list for the meanings page and loads them.
    void SelectMeaningField(int index);
    void ReselectMeaningField();
    void SetStatus(int panel, const std::string& gbText);

    qv::PageEditState edit_;
    std::vector<qv::CodeStructureRecord> structure_;
    std::vector<int> enumerable_;
    int selected_ = -1;  // entry of enumerable_, -1 none
    std::vector<qv::PrintLayoutItem> codeFormat_;
    std::vector<qv::PrintLayoutItem> unitFormat_;
    std::array<bool, kPageCount> tooLarge_{};
    // What was said when a format page loaded without its file (it did not read, or is damaged
    // and nothing of it shows), GB2312; empty when it loaded.
    std::array<std::string, kPageCount> formatFault_{};
    std::array<GridPlace, kPageCount> places_{};
    // The structure's and the print formats' files as their load read them: a save finds what
    // another program saved meanwhile and refuses rather than write over it.
    std::array<qv::WriteBackFile, kPageCount> shown_{};
    std::unique_ptr<qv::CodeMeaningPage> meanings_;
    std::unique_ptr<qv::CodeFormulaPage> formulas_;
    std::unique_ptr<qv::GridCells> cells_;

    QToolButton* Getfile;
    QToolButton* WriteFile;
    QToolButton* Printfile;
    QToolButton* DKBB;
    QToolButton* DKB;
    QToolButton* Exit;
    qv::TCEOTabControl* DmPage;
    QLabel* Panel;
    QComboBox* Xzzd;
    QToolButton* Check;
    QToolButton* Save;
    QToolButton* Cancle;
    QFrame* WriteTxtPanel;
    QToolButton* WriteTxt;
    QToolButton* Arrow;
    qv::ParaEditGrid* SzTable;
    QFrame* GsBoxPanel;
    qv::KvlRichEdit* GsBox;
    QAction* Find;
    QAction* Replace;
    QAction* FindAgain;
    QFrame* StatusBar;
    std::array<QLabel*, 3> StatusPanels{};
};

// Fills the main window's entry for 企业代码定义 with this form.
void RegisterCodeDefinition();

}  // namespace orvenda
