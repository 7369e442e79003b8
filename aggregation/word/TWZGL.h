#pragma once
// 岚冈泰字处理: the small rich-text editor of notes kept with the aggregation work, one document
// at a time from the WORD folder of the install root. A tool bar, a ruler whose three markers
// set the paragraph's indents, and a menu; documents are read as RTF when they are RTF (as plain
// GB2312 text otherwise) and always written as RTF through a work file.

#include <string>

#include "core/helpers/ShownFile.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/TForm.h"

class QAction;
class QLabel;
class QMenuBar;
class QToolButton;
class QWidget;

namespace qv {
class KvlRichEdit;
}

namespace qv::sumbrant {

class TWZGL : public ui::TForm {
public:
    explicit TWZGL(QWidget* parent = nullptr);

    // The current file (Windows path, GB2312; the untitled name "无标题" while there is none).
    const std::string& FileName() const { return fileName_; }
    // Keeps the name and shows "<name without folder> - 岚冈泰字处理" as the caption.
    void SetFileName(const std::string& gbName);
    // Whether the document may be left: yes when not modified; otherwise asked, Yes saving (and
    // giving no when the save did not happen), No giving yes, Cancel no.
    bool AskToSave();
    // The text's left and right margins inside the editor.
    void SetEditRect();
    void SetupRuler();
    // Shows the selection's format: the ruler markers at the paragraph's indents, the style and
    // alignment buttons.
    void SelectionChange();

protected:
    void FormCreate() override;
    void FormCloseQuery(bool& canClose) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildMenu();
    void BuildToolBar();
    void PlaceControls();

    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void AlignClick(int tag);
    void EditFontClick();
    void EditUndoClick();
    void EditCutClick();
    void EditCopyClick();
    void EditPasteClick();
    void FileNewClick();
    void FileOpenClick();
    // False when nothing was written (the save dialog cancelled or the write failed).
    bool FileSaveClick();
    bool FileSaveAsClick();
    void FileCancleClick();
    void FilePrintClick();
    void FileExitClick();
    // The document written to `gbName`; a failure is said and leaves the document modified.
    bool WriteDocument(const std::string& gbName, int heldFd = -1);
    void ClearDocument();
    // Asks `gbQuestion` titled with the file name; the button pressed.
    int Ask(const std::string& gbQuestion) const;

    void RulerItemMouseDown(QLabel& marker, int x);
    void RulerItemMouseMove(QLabel& marker, int x);
    void FirstIndMouseUp();
    void LeftIndMouseUp();
    void RightIndMouseUp();
    void RulerResize();

    QMenuBar* MainMenu;
    QWidget* ToolBar;
    QToolButton* OpenButton;
    QToolButton* SaveButton;
    QToolButton* PrintButton;
    QToolButton* UndoButton;
    QToolButton* CutButton;
    QToolButton* CopyButton;
    QToolButton* PasteButton;
    QToolButton* FontButton;
    QToolButton* BoldButton;
    QToolButton* ItalicButton;
    QToolButton* UnderlineButton;
    QToolButton* LeftAlign;
    QToolButton* CenterAlign;
    QToolButton* RightAlign;
    QToolButton* Exit;
    QLabel* Ruler;
    QLabel* FirstInd;
    QLabel* LeftInd;
    QLabel* RightInd;
    QWidget* RulerLine;
    KvlRichEdit* Edit;

    std::string fileName_;
    // The document opened (or last saved as), as it was: a save refuses over another program's
    // change since.
    ShownFile shown_;
    ui::FileDialogSpec openDialog_;
    ui::FileDialogSpec saveDialog_;
    bool updating_ = false;
    bool dragging_ = false;
    int dragOffset_ = 0;
};

}  // namespace qv::sumbrant
