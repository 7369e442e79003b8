#pragma once
// The frame the table definition forms share: the tool bar's buttons, the page tabs with the
// edit panel (its text, 检查, 存盘, 放弃), the title page's panel, the header pages' tools and
// grid, the text pages' editor with its search keys, and the status bar. Each form lays its own
// title controls (through the title helpers) and extra buttons on it, connects its tabs and
// answers the handlers.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/defpages/HeaderFiles.h"
#include "platform/ui/TForm.h"

class QAction;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QToolButton;

namespace qv {

class EditorLines;
class FormulaSearch;
class GbEditRule;
class KvlRichEdit;
class ParaEditGrid;
class TCEOTabControl;
class TMultiBaseEdit;
class TUpDown;

class DefinitionForm : public ui::TForm {
public:
    // What differs between the forms' frames.
    struct Layout {
        int width = 640;  // client size
        int height = 500;
        const char* tabName = "";
        std::vector<std::string> tabCaptions;  // GB2312
        std::string panelText;                 // GB2312, the edit panel's first text
        int exitLeft = 572;
        int commandWidth = 52;  // the header pages' row of commands, at most (a longer row narrows them)
        int commandStep = 54;
        bool autoPaginate = false;  // 自动 among the commands and the 每页栏数 panel before 设数据栏宽
        int titleLabelLeft = 40;    // title page rows: label, then the field
        int titleFieldLeft = 120;
        int titleFieldWidth = 400;
    };

    ~DefinitionForm() override;

    // Handlers every definition form answers.
    virtual void ExitClick() = 0;
    virtual void CheckClick() = 0;
    virtual void SaveClick() = 0;
    virtual void CancleClick() = 0;
    virtual void GetfileClick() = 0;
    virtual void WriteFileClick() = 0;
    virtual void PrintfileClick() = 0;
    virtual void DKBBClick() = 0;
    virtual void SzTableModify() = 0;
    virtual void SzTableAddRow(int lastRow) = 0;
    virtual void SzTableClick() = 0;
    virtual void GsBoxChange() = 0;
    // The caret's place in panel 1 ("%5d: %d") and the line count in panel 3.
    virtual void GsBoxLinePosChange(int line, int pos);
    virtual void Find1Click() = 0;
    virtual void Replace1Click() = 0;
    virtual void FindAgin1Click() = 0;
    virtual void UpClick() = 0;
    virtual void DownClick() = 0;
    virtual void Page_AutoClick() {}
    virtual void Page_AddClick() = 0;
    virtual void Page_DecClick() = 0;
    virtual void Page_UpClick() = 0;
    virtual void Page_DownClick() = 0;
    virtual void LKSetClick() = 0;
    virtual void ArrowClick() = 0;
    virtual void PHHClick() = 0;

protected:
    DefinitionForm(QWidget* parent, const Layout& layout);

    // Title page rows at `y`: a right-aligned label and a field of the layout's width, edits
    // limited to `limit` bytes through `rule`; `changed` is called on every change.
    QLabel* AddTitleLabel(const char* gbText, int y);
    QLineEdit* AddTitleEdit(const char* name, const char* gbText, int limit, int y, GbEditRule*& rule,
                            std::function<void()> changed);
    QComboBox* AddTitleCombo(const char* name, const char* gbText, int y);
    // 金额单位 at `y` (BtJedw): the units offered, anything else typed up to 20 bytes.
    QComboBox* AddMoneyUnitCombo(int y, GbEditRule*& rule, std::function<void()> changed);
    // The grid's and editor's sizes for the screen's resolution, and the grid's clip file.
    void ScaleToScreen(int pixelsPerInch);

    // What the pages share on the frame: every page's controls hidden before the shown page
    // puts up its own; a status panel's text (panels from 1); the grid of a header page taking
    // the focus, editable only when `allowed`, its current row marked; the text pages' editor
    // and status bar, read-only unless `allowed`; Esc closing, Enter on the title page going on
    // to the next control.
    void HidePageControls();
    void SetStatus(int panel, const std::string& gbText);
    void ShowEditorStatus();
    void ShowGridEditing(bool allowed);
    void ShowTextPageControls(bool allowed);
    void DefinitionKeyPress(char& key, bool titlePage);
    // 打空白表 refused while a page holds changes, a header file did not read (named as it read,
    // HeaderFileRead) or a header has no items, said in a box of `messageKind` (CodedMessage.h);
    // true when refused.
    static bool RefuseBlankTable(bool modified, int columnItems, const HeaderFileRead& columnsRead, int rowItems,
                                 const HeaderFileRead& rowsRead, int messageKind);

    std::unique_ptr<EditorLines> editorLines_;
    std::unique_ptr<FormulaSearch> search_;

    QToolButton* Getfile;
    QToolButton* WriteFile;
    QToolButton* Printfile;
    QToolButton* DKBB;
    QToolButton* Exit;
    TCEOTabControl* PageTab;
    QLabel* Panel;
    QToolButton* Check;
    QToolButton* Save;
    QToolButton* Cancle;
    QFrame* BtPanel;
    ParaEditGrid* SzTable;
    QToolButton* Arrow;
    QFrame* Ctrl_Panel;
    QToolButton* Up;
    QToolButton* Down;
    QToolButton* Page_Auto = nullptr;
    QToolButton* Page_Add;
    QToolButton* Page_Dec;
    QToolButton* Page_Up;
    QToolButton* Page_Down;
    QFrame* LS_Panel = nullptr;
    TMultiBaseEdit* LS_Edit = nullptr;
    TUpDown* LS_UpDown = nullptr;
    QFrame* LK_Panel;
    QToolButton* LKSet;
    TMultiBaseEdit* LK_Edit;
    TUpDown* LK_UpDown;
    QFrame* PhPanel;
    QToolButton* PHH;
    QFrame* GsBoxPanel;
    KvlRichEdit* GsBox;
    QAction* Find;
    QAction* Replace;
    QAction* FindAgain;
    QFrame* StatusBar;
    std::array<QLabel*, 3> StatusPanels{};

private:
    Layout layout_;
};

}  // namespace qv
