/*
 * Runs a rich-text editor form for one document: menu items, tool buttons and ruler markers lead
 * to handlers that act on the KvlRichEdit. SelectionChange goes the other way and copies the
 * editor's format to the buttons and markers, with updating_ set so that the style and alignment
 * handlers stay quiet meanwhile. Saving rests on fileName_, shown_ and the editor's modified flag,
 * which have to change together. Closing, opening and 新文件 pass AskToSave before the text is given
 * up, and a save that did not happen stops them.
 */
#include "aggregation/word/TWZGL.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>

#include <QtGui/QMouseEvent>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

#include "controls/richedit/KvlRichEdit.h"
#include "core/context/TaskContext.h"
#include "platform/files/FileInfo.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace {

// The texts the program keeps as string resources 101 to 104.
constexpr const char* kWordUntitled = "无标题";
constexpr const char* kWordCaptionFormat = "%s - %s";
constexpr const char* kWordSaveQuestion = "文件已修改,存盘吗?";
constexpr const char* kWordDiscardQuestion = "放弃所做的修改吗?";
constexpr const char* kWordTitle = "岚冈泰字处理";
// Both dialogs list RTF first, so that a document saved under the default extension is listed
// when opening.
constexpr const char* kWordFilter = "(*.RTF)|*.RTF|(*.TXT)|*.TXT|(*.DOC)|*.DOC";

constexpr int kWordMenuHeight = 22;
constexpr int kWordToolBarHeight = 28;
constexpr int kWordRulerHeight = 26;
// The ruler: text starts this far into the editor, 4/3 pixels to the point.
constexpr int kWordGutter = 6;
constexpr double kWordRulerScale = 4.0 / 3.0;

// Cuts after the last separator of either kind: C:\QV3\WORD\NOTE.RTF gives NOTE.RTF. A name
// without one, such as the untitled name, comes back whole.
std::string FileNameOnly(const std::string& path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The controls are made first and the form is sized last, because resizeEvent uses the menu, the
// bars, the ruler and the editor. The name starts as untitled, which makes FileSaveClick ask for
// one.
TWZGL::TWZGL(QWidget* parent) : TForm(parent), fileName_(Gb(kWordUntitled)) {
    SetCaption(Gb(kWordTitle));
    SetPosition(ui::poScreenCenter);
    SetBorderStyle(ui::bsSizeable);
    setSizeGripEnabled(false);  // the editor's scroll bars reach the corner
    SetFont(ui::MakeFont("宋体", -12));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName("MainMenu");
    MainMenu->setNativeMenuBar(false);
    BuildMenu();

    ToolBar = ui::AddPanel(this, "ToolBar", QRect(0, kWordMenuHeight, 632, kWordToolBarHeight));
    BuildToolBar();

    Ruler = new QLabel(this);
    Ruler->setObjectName("Ruler");
    Ruler->setFrameShape(QFrame::Panel);
    Ruler->setFrameShadow(QFrame::Raised);
    Ruler->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    RulerLine = new QFrame(Ruler);
    RulerLine->setObjectName("RulerLine");
    static_cast<QFrame*>(RulerLine)->setFrameShape(QFrame::HLine);
    static_cast<QFrame*>(RulerLine)->setFrameShadow(QFrame::Sunken);
    auto marker = [this](const char* name, const char* caption, int top) {
        auto* label = new QLabel(QString::fromLatin1(caption), Ruler);
        label->setObjectName(name);
        label->setFont(ui::MakeFont("Wingdings", -11).ToQFont());
        label->setAlignment(Qt::AlignCenter);
        label->setGeometry(2, top, 10, 11);
        label->installEventFilter(this);
        return label;
    };
    FirstInd = marker("FirstInd", "\xEA", 1);
    LeftInd = marker("LeftInd", "\xE9", 14);
    RightInd = marker("RightInd", "\xF1", 14);

    Edit = new KvlRichEdit(this);
    Edit->setObjectName("Edit");
    Edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Edit->setLineWrapMode(QTextEdit::WidgetWidth);
    Edit->setAttribute(Qt::WA_InputMethodEnabled, true);
    // The buttons and the ruler follow the caret, so that they never show another paragraph's format.
    connect(Edit, &QTextEdit::cursorPositionChanged, this, [this] { ui::Guarded([this] { SelectionChange(); }); });

    SetClientSize(632, kWordMenuHeight + 400);
    PlaceControls();
}

void TWZGL::BuildMenu() {
    struct Item {
        const char* name;
        const char* caption;  // empty: a separator
        const char* keys;
        std::function<void()> handler;
    };
    auto add = [this](const char* name, const char* title, std::initializer_list<Item> items) {
        QMenu* menu = MainMenu->addMenu(ui::ToQString(Gb(title)));
        menu->setObjectName(name);
        for (const Item& item : items) {
            // F5 and F6 come this way: they share the handlers of Ctrl+C and Ctrl+V, whose own
            // menu actions already carry a key.
            if (*item.caption == '\0') {
                menu->addSeparator();
                // A separator that still answers its key, as the menu was designed.
                ui::AddShortcutAction(this, item.name, {}, QKeySequence(QString::fromLatin1(item.keys)), item.handler);
                continue;
            }
            QAction* action = menu->addAction(ui::ToQString(Gb(item.caption)));
            action->setObjectName(item.name);
            if (*item.keys != '\0') action->setShortcut(QKeySequence(QString::fromLatin1(item.keys)));
            if (item.handler) {
                // The handler is copied into the connection, because the table it comes from is
                // gone once add has returned while the action lives on.
                connect(action, &QAction::triggered, this, [handler = item.handler] { ui::Guarded(handler); });
            }
        }
    };
    add("FileMenu", "文件[&F]", {{"FileNew", "&1.新文件", "Ctrl+N", [this] { FileNewClick(); }},
                    {"FileOpen", "&2.打开文件", "Ctrl+O", [this] { FileOpenClick(); }},
                    {"FileSave", "&3.存盘", "Ctrl+S", [this] { FileSaveClick(); }},
                    {"FileSaveAs", "&4.另存为...", "", [this] { FileSaveAsClick(); }},
                    {"FileCancle", "&5.放弃", "", [this] { FileCancleClick(); }},
                    {"FilePrint", "&6.打印", "F9", [this] { FilePrintClick(); }},
                    {"FileExit", "&7.退出", "Esc", [this] { FileExitClick(); }}});
    add("EditMenu", "编辑[E]", {{"EditUndo", "&1.撤消", "Ctrl+Z", [this] { EditUndoClick(); }},
                   {"EditCopyKey", "", "F5", [this] { EditCopyClick(); }},
                   {"EditCut", "&2.剪切", "Ctrl+X", [this] { EditCutClick(); }},
                   {"EditCopy", "&3.复制", "Ctrl+C", [this] { EditCopyClick(); }},
                   {"EditPaste", "&4.粘贴", "Ctrl+V", [this] { EditPasteClick(); }},
                   {"EditSelectAll", "&5.全选", "Ctrl+A", {}},
                   {"EditPasteKey", "", "F6", [this] { EditPasteClick(); }},
                   {"EditFind", "&7.查找", "Ctrl+F", {}},
                   {"EditReplace", "&8.替换", "Ctrl+R", {}},
                   {"EditFont", "&9.字体...", "Ctrl+W", [this] { EditFontClick(); }}});
    add("HelpMenu", "帮助[&H]", {{"HelpContents", "内容", "", {}}, {"HelpIndex", "索引", "", {}}, {"HelpAbout", "版本信息", "", {}}});
}

void TWZGL::BuildToolBar() {
    int x = 4;
    // Puts a button at x and moves x on by its width and one pixel: 打开文件 takes 4 to 64 and 存盘
    // starts at 65. The caption is the hint without its closing bar.
    auto button = [this, &x](const char* name, const char* hint, int width, std::function<void()> handler) {
        std::string caption = hint;
        if (!caption.empty() && caption.back() == '|') caption.pop_back();
        QToolButton* b = ui::AddToolButton(ToolBar, name, Gb(caption), Gb(hint), QRect(x, 2, width, 24), std::move(handler));
        x += width + 1;
        return b;
    };
    auto gap = [&x] { x += 6; };
    OpenButton = button("OpenButton", "打开文件|", 60, [this] { FileOpenClick(); });
    SaveButton = button("SaveButton", "存盘|", 36, [this] { FileSaveClick(); });
    PrintButton = button("PrintButton", "打印|", 36, [this] { FilePrintClick(); });
    gap();
    UndoButton = button("UndoButton", "撤消|", 36, [this] { EditUndoClick(); });
    CutButton = button("CutButton", "剪切|", 36, [this] { EditCutClick(); });
    CopyButton = button("CopyButton", "复制|", 36, [this] { EditCopyClick(); });
    PasteButton = button("PasteButton", "粘贴|", 36, [this] { EditPasteClick(); });
    gap();
    FontButton = button("FontButton", "字体|", 36, [this] { EditFontClick(); });
    gap();
    BoldButton = button("BoldButton", "粗体", 36, [this] { BoldButtonClick(); });
    ItalicButton = button("ItalicButton", "斜体", 36, [this] { ItalicButtonClick(); });
    UnderlineButton = button("UnderlineButton", "下画线", 48, [this] { UnderlineButtonClick(); });
    // Qt flips a checkable button before it reports the click, so the handlers can read isChecked
    // as the wanted new state.
    for (QToolButton* b : {BoldButton, ItalicButton, UnderlineButton}) b->setCheckable(true);
    gap();
    LeftAlign = button("LeftAlign", "居左", 36, [this] { AlignClick(taLeftJustify); });
    CenterAlign = button("CenterAlign", "居中", 36, [this] { AlignClick(taCenter); });
    RightAlign = button("RightAlign", "居右", 36, [this] { AlignClick(taRightJustify); });
    auto* alignGroup = new QButtonGroup(ToolBar);
    // Exclusive, so SelectionChange checks the one button that applies and Qt releases the other
    // two.
    alignGroup->setExclusive(true);
    for (QToolButton* b : {LeftAlign, CenterAlign, RightAlign}) {
        b->setCheckable(true);
        alignGroup->addButton(b);
    }
    gap();
    Exit = button("Exit", "退出", 36, [this] { FileExitClick(); });
    Exit->setToolTip({});
}

void TWZGL::PlaceControls() {
    const int w = width();
    MainMenu->setGeometry(0, 0, w, kWordMenuHeight);
    ToolBar->setGeometry(0, kWordMenuHeight, w, kWordToolBarHeight);
    const int rulerTop = kWordMenuHeight + kWordToolBarHeight;
    Ruler->setGeometry(0, rulerTop, w, kWordRulerHeight);
    // At the first height of 422 the editor gets 422 - 50 - 26 = 346 pixels. A form lower than 76
    // gives it 0, not a negative height.
    Edit->setGeometry(0, rulerTop + kWordRulerHeight, w, std::max(0, height() - rulerTop - kWordRulerHeight));
}

void TWZGL::FormCreate() {
    const std::string folder = Context().InstallRoot + "WORD\\";
    (void)files::MakeFolder(folder);  // an existing folder stays; a failure shows at the first save
    SetFileName(Gb(kWordUntitled));
    for (ui::FileDialogSpec* spec : {&openDialog_, &saveDialog_}) {
        spec->folder = folder;
        spec->filter = kWordFilter;
    }
    saveDialog_.defaultExt = "rtf";
    SetupRuler();
    Edit->SetPlainTextMode(false);
    SetEditRect();
    SelectionChange();
}

void TWZGL::SetFileName(const std::string& gbName) {
    fileName_ = gbName;
    char caption[600];
    std::snprintf(caption, sizeof caption, kWordCaptionFormat, FileNameOnly(gbName).c_str(), Gb(kWordTitle).c_str());
    SetCaption(caption);
}

void TWZGL::SetupRuler() {
    QString text;
    for (int i = 0; i < 100; ++i) text += QStringLiteral("\t|");
    Ruler->setText(text);
    // More marks than the widest window shows: the ruler is cut at its edge on purpose.
    Ruler->setProperty("clipsText", true);
    RulerResize();
}

void TWZGL::RulerResize() {
    const int left = 4;
    RulerLine->setGeometry(left, 12, std::max(0, Ruler->contentsRect().width() - 2 * left), 2);
}

void TWZGL::SetEditRect() { Edit->SetFormattingMargins(kWordGutter, kWordGutter); }

// Besides following the caret, it has to be called after a format change that leaves the caret in
// place, since cursorPositionChanged is not sent for that.
void TWZGL::SelectionChange() {
    updating_ = true;
    // Clears the flag on every way out, an exception included; left set, it would make the style
    // and alignment buttons do nothing.
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{updating_};
    const int first = Edit->ParaFirstIndent();
    const int left = Edit->ParaLeftIndent();
    const int right = Edit->ParaRightIndent();
    const int rulerWidth = Ruler->contentsRect().width();
    FirstInd->move(static_cast<int>(std::trunc(first * kWordRulerScale)) + 2, FirstInd->y());
    // The left indent is counted from the first line's, so the two are added: first 30 and left
    // -30 put FirstInd at 42 and LeftInd at 2.
    LeftInd->move(static_cast<int>(std::trunc((left + first) * kWordRulerScale)) + 2, LeftInd->y());
    // Measured back from the ruler's right edge: a right indent of 0 gives 6 + 8 = 14 pixels, a
    // place that RightIndMouseUp turns into 0 again.
    RightInd->move(rulerWidth - 6 - static_cast<int>(std::trunc((right + 6) * kWordRulerScale)), RightInd->y());
    BoldButton->setChecked(Edit->SelStyle(ui::fsBold));
    ItalicButton->setChecked(Edit->SelStyle(ui::fsItalic));
    UnderlineButton->setChecked(Edit->SelStyle(ui::fsUnderline));
    switch (Edit->ParaAlignment()) {
    case taLeftJustify: LeftAlign->setChecked(true); break;
    case taRightJustify: RightAlign->setChecked(true); break;
    case taCenter: CenterAlign->setChecked(true); break;
    }
}

void TWZGL::FormCloseQuery(bool& canClose) { canClose = AskToSave(); }

// The order matters: RulerResize reads the ruler's width that PlaceControls has just set, and
// SelectionChange comes last because the right marker is placed from that width.
void TWZGL::resizeEvent(QResizeEvent* event) {
    TForm::resizeEvent(event);
    PlaceControls();
    RulerResize();
    SetEditRect();
    SelectionChange();
}

// Hands a marker's press, move and release to the drag handlers and swallows them; other events go
// to TForm. The x passed on counts from the marker's own left edge, so the handlers add marker.x()
// to get a place on the ruler.
bool TWZGL::eventFilter(QObject* watched, QEvent* event) {
    auto* marker = qobject_cast<QLabel*>(watched);
    if (marker != nullptr && (marker == FirstInd || marker == LeftInd || marker == RightInd)) {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease) {
            const int x = static_cast<int>(static_cast<QMouseEvent*>(event)->position().x());
            ui::Guarded([&] {
                if (type == QEvent::MouseButtonPress) {
                    RulerItemMouseDown(*marker, x);
                } else if (type == QEvent::MouseMove) {
                    RulerItemMouseMove(*marker, x);
                } else if (marker == FirstInd) {
                    FirstIndMouseUp();
                } else if (marker == LeftInd) {
                    LeftIndMouseUp();
                } else {
                    RightIndMouseUp();
                }
            });
            return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

// Centres the marker under the pointer. Half of its 10 pixels, 5, is the offset that the moves and
// the release go on using, so a press at x = 5 leaves it in place.
void TWZGL::RulerItemMouseDown(QLabel& marker, int x) {
    dragOffset_ = marker.width() / 2;
    marker.move(x + marker.x() - dragOffset_, marker.y());
    dragging_ = true;
}

void TWZGL::RulerItemMouseMove(QLabel& marker, int x) {
    if (dragging_) marker.move(x + marker.x() - dragOffset_, marker.y());
}

// Turns the marker's middle into points: dropped at 42 it gives trunc((42 + 5 - 6) / (4/3)) = 30.
// LeftIndMouseUp must follow, because the left indent is relative to the first and has to be
// worked out anew for the later lines to keep their place.
void TWZGL::FirstIndMouseUp() {
    dragging_ = false;
    Edit->SetParaFirstIndent(static_cast<int>(std::trunc((FirstInd->x() + dragOffset_ - kWordGutter) / kWordRulerScale)));
    LeftIndMouseUp();
}

// With the marker at 2 and a first indent of 30 this gives 0 - 30 = -30. SelectionChange then
// moves the marker to where the whole-point indent belongs.
void TWZGL::LeftIndMouseUp() {
    dragging_ = false;
    Edit->SetParaLeftIndent(static_cast<int>(std::trunc((LeftInd->x() + dragOffset_ - kWordGutter) / kWordRulerScale)) -
                            Edit->ParaFirstIndent());
    SelectionChange();
}

// Reverses SelectionChange's sum for the right side: a marker 14 pixels before the edge gives
// trunc(17 / (4/3)) - 12 = 0, and one 44 pixels before it gives 35 - 12 = 23 points.
void TWZGL::RightIndMouseUp() {
    dragging_ = false;
    Edit->SetParaRightIndent(static_cast<int>(std::trunc(
                                 (Ruler->contentsRect().width() + dragOffset_ - RightInd->x() - 2) / kWordRulerScale)) -
                             2 * kWordGutter);
    SelectionChange();
}

void TWZGL::BoldButtonClick() {
    // Ignored while SelectionChange sets the button, or showing a format would apply it to the
    // selection.
    if (!updating_) Edit->SetSelStyle(ui::fsBold, BoldButton->isChecked());
}

void TWZGL::ItalicButtonClick() {
    if (!updating_) Edit->SetSelStyle(ui::fsItalic, ItalicButton->isChecked());
}

void TWZGL::UnderlineButtonClick() {
    if (!updating_) Edit->SetSelStyle(ui::fsUnderline, UnderlineButton->isChecked());
}

void TWZGL::AlignClick(int tag) {
    if (!updating_) Edit->SetParaAlignment(static_cast<TAlignment>(tag));
}

// A cancelled dialog leaves the text as it was. A new font moves no caret, so the buttons are
// refreshed here, and the focus returns to the editor either way.
void TWZGL::EditFontClick() {
    ui::TFont font = Edit->SelFont();
    if (ui::FontDialog(font)) {
        Edit->SetSelFont(font);
        SelectionChange();
    }
    Edit->setFocus();
}

void TWZGL::EditUndoClick() { Edit->undo(); }
void TWZGL::EditCutClick() { Edit->cut(); }
void TWZGL::EditCopyClick() { Edit->copy(); }
void TWZGL::EditPasteClick() { Edit->paste(); }

// Throws the text away without asking, so callers must have settled that first. It also lifts the
// read-only state of the last file. The modified flag is cleared after the text is replaced,
// because replacing it may set the flag.
void TWZGL::ClearDocument() {
    SetFileName(Gb(kWordUntitled));
    shown_ = ShownFile();
    Edit->SetRichDocument({});
    Edit->setReadOnly(false);
    Edit->SetModified(false);
    SelectionChange();
}

void TWZGL::FileNewClick() {
    if (AskToSave()) ClearDocument();
}

void TWZGL::FileOpenClick() {
    bool readOnly = false;
    // The copy takes the pointer to the local flag, so the member is not left pointing at it after
    // the return.
    ui::FileDialogSpec spec = openDialog_;
    spec.readOnly = &readOnly;
    const std::optional<std::string> chosen = ui::OpenDialog(spec);
    // Asked after the choice, so that cancelling the dialog asks nothing, and before the note, so
    // that reopening the very document just saved reads its saved state.
    if (!chosen || !AskToSave()) return;
    // Noted before it is read: a change another program makes after the read is found at 存盘.
    ShownFile shown;
    if (!shown.Note(*chosen)) return;
    if (!Edit->LoadFromFile(*chosen)) {
        ui::MessageBox(Gb("文件读不出来,打不开"), *chosen, ui::MessageButtons::Ok, ui::MessageIcon::Stop);
        return;
    }
    SetFileName(*chosen);
    // Taken over after a successful read, so that a failed open leaves the name and noted state of
    // the current document.
    shown_ = std::move(shown);
    Edit->setReadOnly(readOnly);
    Edit->setFocus();
    Edit->SetModified(false);
    SelectionChange();
}

// The callers update the name, the noted state and the modified flag when this returns true.
// FileSaveClick passes its hold on the known file; a save as uses the default.
bool TWZGL::WriteDocument(const std::string& gbName, int heldFd) {
    if (Edit->SaveToFile(gbName, heldFd)) return true;
    ui::MessageBox(Gb("文件写入失败,原文件未动"), gbName, ui::MessageButtons::Ok, ui::MessageIcon::Stop);
    return false;
}

// Holds the file, writes, then ends the hold with Saved or Release; a new way out after the hold
// must do one of the two. A false result leaves the modified flag set and makes AskToSave keep the
// document.
bool TWZGL::FileSaveClick() {
    if (fileName_ == Gb(kWordUntitled)) return FileSaveAsClick();
    if (!shown_.HoldUnchanged()) return false;
    if (!WriteDocument(fileName_, shown_.Hold())) {
        shown_.Release();
        return false;
    }
    shown_.Saved();
    Edit->SetModified(false);
    return true;
}

// The noted state, the name and the modified flag change after the write has succeeded, so a
// cancel or a failure leaves the document tied to its old file.
bool TWZGL::FileSaveAsClick() {
    const std::optional<std::string> chosen = ui::SaveDialog(saveDialog_);
    if (!chosen || !WriteDocument(*chosen)) return false;
    shown_.SavedAs(*chosen);
    SetFileName(*chosen);
    Edit->SetModified(false);
    return true;
}

int TWZGL::Ask(const std::string& gbQuestion) const {
    return ui::MessageBox(gbQuestion, fileName_, ui::MessageButtons::YesNoCancel, ui::MessageIcon::Question);
}

bool TWZGL::AskToSave() {
    if (!Edit->Modified()) return true;
    switch (Ask(Gb(kWordSaveQuestion))) {
    case ui::mrYes: return FileSaveClick();
    case ui::mrNo: return true;
    default: return false;
    }
}

void TWZGL::FileCancleClick() {
    // No and Cancel both keep the text, and an unmodified document is cleared without a question.
    if (Edit->Modified() && Ask(Gb(kWordDiscardQuestion)) != ui::mrYes) return;
    ClearDocument();
}

void TWZGL::FilePrintClick() {
    ui::PrintRange range;
    if (!ui::PrintDialog(print::SharedPrinter(), range)) return;
    if (!Edit->Print(fileName_)) {
        ui::MessageBox(Gb("打印没有完成"), fileName_, ui::MessageButtons::Ok, ui::MessageIcon::Stop);
    }
}

void TWZGL::FileExitClick() { Close(); }

QV_REGISTER_FORM(TWZGL)

}  // namespace qv::sumbrant
