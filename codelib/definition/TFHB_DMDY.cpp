/*
 * Builds the five-page form that edits a task's code definition and runs the moves between its
 * pages. A tab change goes through DmPageChanging, which takes the shown grid into the page's data
 * and hides the shared controls, and then through ShowPage, which refills the grid for the new
 * page and ends in ShowEditState and AllowEditing. Grid and editor events reach the same handlers
 * whether a person or a fill caused them, so fills run between SetFilling(true) and
 * SetFilling(false) to keep them from counting as edits. The object edit_ knows which page is
 * modified, and Locked combines that with the pages whose file is too large.
 */
#include "codelib/definition/TFHB_DMDY.h"

#include <algorithm>

#include <QtCore/QSignalBlocker>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "codelib/definition/CodeFormulaPage.h"
#include "codelib/definition/CodeMeaningPage.h"
#include "controls/lists/DirectionArrow.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/defpageui/GridCells.h"
#include "core/messages/CodedMessage.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

// Texts of one page, indexed by the Page enum, so the rows of kPages must keep the enum's order;
// the tabs are added in that order too.
struct PageInfo {
    const char* caption;
    int help;  // 0: the page before's stays
    const char* print;
    const char* locked;   // "<locked>正在修改,不能编辑!"
    const char* changed;  // "<changed>被修改,存盘吗?"
};
constexpr PageInfo kPages[TFHB_DMDY::kPageCount] = {
    {"代码结构", 15410, "打印参数", "代码结构", "代码结构"},
    {"含义文字", 15420, "打含义文字", "含义文字", "含义文字"},
    {"审核公式", 15430, "打审核公式", "审核公式", "审核公式"},
    {"打印格式", 15440, "打打印格式", "打印格式", "打印格式"},
    {"单户代码", 0, "打单户代码", "单户代码打印格式", "单户代码打印格式"},
};

// Hands edit_ the two message names of each page in page order. The meanings page's changed name
// is only a start value: SelectMeaningField replaces it with one naming the field.
std::vector<qv::PageEditState::PageNames> PageNames() {
    std::vector<qv::PageEditState::PageNames> names;
    for (const PageInfo& page : kPages) names.push_back({Gb(page.locked), Gb(page.changed)});
    return names;
}

}  // namespace

TFHB_DMDY::TFHB_DMDY(QWidget* parent) : TForm(parent), edit_(PageNames()) {
    SetCaption(Gb("企业代码定义"));
    SetHelpContext(kPages[kStructurePage].help);
    SetKeyPreview(true);
    SetCloseOnEscape(true);
    SetClientSize(630, 384);
    SetPosition(qv::ui::poScreenCenter);
    SetFont(qv::ui::MakeFont("宋体", -12));

    // The widgets are made before the page objects at the end, which take references to the grid
    // and the editor. A handler that can run in between must therefore cope with a page object
    // that is still null, as GsBoxChange does.
    Getfile = qv::ui::AddToolButton(this, "Getfile", Gb("读文件"), Gb("读文件"), QRect(4, 4, 60, 26), this, &TFHB_DMDY::GetfileClick);
    WriteFile = qv::ui::AddToolButton(this, "WriteFile", Gb("写文件"), Gb("写文件"), QRect(66, 4, 60, 26), this, &TFHB_DMDY::WriteFileClick);
    Printfile = qv::ui::AddToolButton(this, "Printfile", Gb(kPages[kStructurePage].print), Gb(kPages[kStructurePage].print), QRect(128, 4, 80, 26), this, &TFHB_DMDY::PrintfileClick);
    DKBB = qv::ui::AddToolButton(this, "DKBB", Gb("打空白表"), Gb("打空白表"), QRect(210, 4, 72, 26), this, &TFHB_DMDY::DKBBClick);
    DKB = qv::ui::AddToolButton(this, "DKB", Gb("打空单户企业表"), Gb("打空单户企业表"), QRect(284, 4, 108, 26), this, &TFHB_DMDY::DKBClick);
    Exit = qv::ui::AddToolButton(this, "Exit", Gb("退出"), Gb("退出"), QRect(562, 4, 64, 26), this, &TFHB_DMDY::ExitClick);

    DmPage = new qv::TCEOTabControl(this);
    DmPage->setObjectName("DmPage");
    DmPage->setGeometry(4, 34, 622, 346);
    for (const PageInfo& page : kPages) DmPage->AddTab(Gb(page.caption));
    DmPage->UseTabMarks();
    DmPage->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { DmPageChanging(allow); }); };
    DmPage->OnChange = [this] { qv::ui::Guarded([this] { DmPageChange(); }); };
    const qv::ui::TRect area = DmPage->DisplayRect();
    const int left = area.Left + 4;
    const int top = area.Top + 4;
    const int width = area.Right - area.Left - 8;
    const int bottom = area.Bottom - 4;

    Panel = new QLabel(ToQString(Gb("←  单击开始编辑")), DmPage);
    Panel->setObjectName("Panel");
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setGeometry(left + 30, top, 200, 24);
    Xzzd = new QComboBox(DmPage);
    Xzzd->setObjectName("Xzzd");
    Xzzd->setGeometry(left + 234, top, 130, 24);
    connect(Xzzd, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { XzzdChange(); }); });
    WriteTxtPanel = qv::ui::AddPanel(DmPage, "WriteTxtPanel", QRect(left + 368, top, 86, 24));
    WriteTxt = qv::ui::AddToolButton(WriteTxtPanel, "WriteTxt", Gb("写TXT文件"), Gb("写TXT文件"), QRect(0, 0, 84, 24), this, &TFHB_DMDY::WriteTxtClick);
    Check = qv::ui::AddToolButton(DmPage, "Check", Gb("检查"), Gb("检查"), QRect(left + width - 150, top, 48, 24), this, &TFHB_DMDY::CheckClick);
    Save = qv::ui::AddToolButton(DmPage, "Save", Gb("存盘"), Gb("存盘"), QRect(left + width - 100, top, 48, 24), this, &TFHB_DMDY::SaveClick);
    Cancle = qv::ui::AddToolButton(DmPage, "Cancle", Gb("放弃"), Gb("放弃"), QRect(left + width - 50, top, 48, 24), this, &TFHB_DMDY::CancleClick);
    Cancle->setEnabled(false);
    Arrow = qv::ui::AddToolButton(DmPage, "Arrow", Gb(""), Gb(""), QRect(left, top, 26, 24), this, &TFHB_DMDY::ArrowClick);
    Arrow->setText(QString());
    Arrow->setToolTip(ToQString(Gb("方向")));
    const int pageTop = top + 28;
    const int statusTop = bottom - 22;

    // The grid and GsBoxPanel start at the same place in the tab area, the panel ending above the
    // status line. ShowEditState shows one and hides the other.
    SzTable = new qv::ParaEditGrid(DmPage);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(left, pageTop, width, bottom - pageTop);
    SzTable->AutoEditNextCell = true;
    SzTable->NextCellEdit = qv::nc_upleft;  // opening turns it once, to the right
    SzTable->SetMaxRow(200);
    SzTable->OnModify = [this] { qv::ui::Guarded([this] { SzTableModify(); }); };
    SzTable->OnAddRow = [this](int lastRow) { qv::ui::Guarded([&] { SzTableAddRow(lastRow); }); };
    SzTable->OnEditClip = [this](qv::TClipValue value, int startRow, int endRow, bool& canClip) {
        qv::ui::Guarded([&] { SzTableEditClip(value, startRow, endRow, canClip); });
    };
    SzTable->OnTopLeftChangeding = [this] { qv::ui::Guarded([this] { SzTableTopLeftChangeding(); }); };
    SzTable->OnTopLeftChanged = [this] { qv::ui::Guarded([this] { SzTableTopLeftChanged(); }); };
    cells_ = std::make_unique<qv::GridCells>(*SzTable);

    GsBoxPanel = qv::ui::AddPanel(DmPage, "GsBoxPanel", QRect(left, pageTop, width, statusTop - pageTop - 2));
    GsBox = new qv::KvlRichEdit(GsBoxPanel);
    GsBox->setObjectName("GsBox");
    GsBox->setGeometry(0, 0, width, statusTop - pageTop - 2);
    GsBox->SetCharCase(qv::ecUpperCase);
    GsBox->setLineWrapMode(QTextEdit::NoWrap);
    GsBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    GsBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    connect(GsBox, &QTextEdit::textChanged, this, [this] { qv::ui::Guarded([this] { GsBoxChange(); }); });
    GsBox->OnLinePosChange = [this](qv::KvlRichEdit&, int line, int pos) { qv::ui::Guarded([&] { GsBoxLinePosChange(line, pos); }); };
    Find = qv::ui::AddShortcutAction(GsBoxPanel, "Find", Gb("查找"), QKeySequence(Qt::CTRL | Qt::Key_F), this, &TFHB_DMDY::Find1Click);
    Replace = qv::ui::AddShortcutAction(GsBoxPanel, "Replace", Gb("替换"), QKeySequence(Qt::CTRL | Qt::Key_R), this, &TFHB_DMDY::Replace1Click);
    FindAgain = qv::ui::AddShortcutAction(GsBoxPanel, "FindAgain", Gb("查找下一个"), QKeySequence(Qt::CTRL | Qt::Key_L), this, &TFHB_DMDY::FindAgin1Click);

    StatusBar = qv::ui::AddPanel(DmPage, "StatusBar", QRect(left, statusTop, width, 22));
    StatusPanels = qv::ui::AddStatusPanels(StatusBar, {80, 80, 80}, 2);

    meanings_ = std::make_unique<qv::CodeMeaningPage>(*SzTable);
    // The page object does not keep its own modified flag; it asks edit_, so the form's rule of
    // one modified page has a single source. StoreMeaningWindow depends on the answer: it reads
    // the cells only while this is true.
    meanings_->IsModified = [this] { return edit_.Modified() == kMeaningPage; };
    meanings_->OnModified = [this] { Modified(); };
    formulas_ = std::make_unique<qv::CodeFormulaPage>(*GsBox);
    HidePageControls();
}

// The grid and the editor are child widgets, deleted by the Qt base class after this class's
// members are gone. Callbacks still set by then could reach a destroyed edit_ or meanings_, so
// they are dropped first.
TFHB_DMDY::~TFHB_DMDY() {
    SzTable->OnModify = nullptr;
    SzTable->OnEditClip = nullptr;
    SzTable->OnTopLeftChangeding = nullptr;
    SzTable->OnTopLeftChanged = nullptr;
    GsBox->OnLinePosChange = nullptr;
}

void TFHB_DMDY::FormCreate() {
    const int ppi = qv::ui::ScreenPixelsPerInch();
    SzTable->ModifyScaled(ppi, qv::ui::ssBoth);
    if (ppi != qv::ui::kPixelsPerInch) {
        QFont font = GsBox->font();
        font.setPointSize(11);
        GsBox->setFont(font);
        QTabBar* bar = DmPage->TabBar();
        // Multiplying before dividing keeps the fraction in whole-number arithmetic: at one and a
        // half times kPixelsPerInch a hint of 20 becomes 30, while dividing first would leave it
        // at 20.
        bar->setFixedHeight(bar->sizeHint().height() * ppi / qv::ui::kPixelsPerInch);
    }
    SzTable->FileName = qv::Context().TempFolder + "HXC.@@@";
}

void TFHB_DMDY::Execute() {
    EnsureCreated();
    // Filling stays on across all the loads, so text set in the editor is not taken for typing.
    // The early return has to switch it off again, or later edits would go unnoticed.
    edit_.SetFilling(true);
    // A structure there but not read (named) is not opened: saving the page would replace it.
    if (LoadStructure() < 0) {
        edit_.SetFilling(false);
        return;
    }
    // Needs the structure loaded: the field numbers in enumerable_ are used as positions in
    // structure_.
    ListEnumerableFields();
    formulas_->LoadAuditFormulas();
    LoadCodePrintFormat();
    LoadUnitPrintFormat();
    edit_.SetFilling(false);
    edit_.ClearModified();
    ShowModal();
}

int TFHB_DMDY::CurrentPage() const { return DmPage->TabIndex(); }

// Turns the chooser's entry into a field number. With enumerable_ holding 2 and 5, selected_ 1
// gives 5; -1, or an entry past the end of a list that has shrunk, gives 0.
int TFHB_DMDY::SelectedField() const {
    return selected_ >= 0 && selected_ < static_cast<int>(enumerable_.size()) ? enumerable_[static_cast<std::size_t>(selected_)] : 0;
}

void TFHB_DMDY::FormShow() {
    // Turns the cursor direction on from the nc_upleft set in the constructor, so this must run
    // once per showing of the form.
    ArrowClick();
    for (int tab = 0; tab < kPageCount; ++tab) DmPage->SetImage(tab, 0);
    edit_.ClearModified();
    DmPage->SetTabIndex(kStructurePage);
    edit_.SetCurrent(kStructurePage);
    edit_.SetFilling(true);
    ShowStructure();
    edit_.SetFilling(false);
    DmPage->SetImage(kStructurePage, 1);
    SzTable->setFocus();
    SzTable->GridINI(SzTable->FixedRows());
    // Clears the grid's own change flag after the fill, separately from edit_, which was cleared
    // above.
    SzTable->SetMyModify(false);
    ShowEditState();
    AllowEditing();
}

void TFHB_DMDY::HidePageControls() {
    for (QWidget* w : {static_cast<QWidget*>(SzTable), static_cast<QWidget*>(Xzzd), static_cast<QWidget*>(WriteTxtPanel),
                       static_cast<QWidget*>(GsBoxPanel), static_cast<QWidget*>(StatusBar)}) {
        w->hide();
    }
    Arrow->show();
}

// Must run while the grid still holds this page's cells, that is before another page is laid out
// in it; otherwise the next page's cells would be read into this page's data.
void TFHB_DMDY::TakePage(int page) {
    switch (page) {
    case kStructurePage: ReadStructureGrid(); break;
    case kMeaningPage: meanings_->StoreMeaningWindow(); break;
    case kFormulaPage: break;  // the editor is the page's data
    default: ReadFormatGrid(page); break;
    }
}

void TFHB_DMDY::DmPageChanging(bool& allowChange) {
    const int page = CurrentPage();
    const int wanted = DmPage->WantedIndex();
    TakePage(page);
    HidePageControls();
    // Without any field in the structure no other page can be opened, and the meanings page also
    // needs an enumerable field. The test comes after TakePage, so fields just typed into the
    // structure grid count. On refusal ShowEditState brings back the controls hidden above, and
    // the tab keeps its mark.
    if (structure_.empty() || (wanted == kMeaningPage && enumerable_.empty())) {
        allowChange = false;
        ShowEditState();
        return;
    }
    DmPage->SetImage(page, 0);
}

void TFHB_DMDY::DmPageChange() { ShowPage(CurrentPage()); }

void TFHB_DMDY::ShowPage(int page) {
    edit_.SetCurrent(page);
    if (kPages[page].help != 0) SetHelpContext(kPages[page].help);
    Printfile->setText(ToQString(Gb(kPages[page].print)));
    Printfile->setToolTip(Printfile->text());
    edit_.SetFilling(true);
    switch (page) {
    case kStructurePage: ShowStructure(); break;
    case kMeaningPage:
        // Shown before it is filled, because the scroll handlers ignore a hidden grid and the
        // meanings page would miss a scroll made during ShowMeanings.
        SzTable->show();
        meanings_->ShowMeanings();
        break;
    // Nothing to fill: the editor keeps its text while hidden, and ShowEditState makes it visible.
    case kFormulaPage: break;
    default: ShowFormat(page); break;
    }
    edit_.SetFilling(false);
    DmPage->SetImage(page, 1);
    ShowEditState();
    AllowEditing();
}

bool TFHB_DMDY::ReadOnlyPage(int page) const {
    // The meanings page reports a file it cannot hold whole itself.
    return page == kMeaningPage ? meanings_->TooLarge() : tooLarge_[static_cast<std::size_t>(page)];
}

// A page is locked for either of two reasons: edit_ does not allow editing it, or its file exceeds
// what the page holds. The second lasts even when no page is modified.
bool TFHB_DMDY::Locked() const {
    const int page = CurrentPage();
    return !edit_.EditAllowed(page) || ReadOnlyPage(page);
}

// Sets the visible controls, the edit option and the panel text from the current page and its
// lock. Call it after anything that changes the page, the modified page or a too-large flag, since
// nothing here follows those by itself.
void TFHB_DMDY::ShowEditState() {
    const int page = CurrentPage();
    edit_.SetCurrent(page);
    const bool locked = Locked();
    Panel->setText(ToQString(Gb(locked ? "←  单击开始编辑" : "允许编辑")));
    Cancle->setEnabled(edit_.CancelEnabled());
    Xzzd->setVisible(page == kMeaningPage);
    WriteTxtPanel->setVisible(page == kMeaningPage);
    if (page == kFormulaPage) {
        Arrow->hide();
        SzTable->hide();
        GsBoxPanel->show();
        StatusBar->show();
        // Refreshes the position and line count at once; otherwise the status line would show old
        // values until the caret next moved.
        GsBoxLinePosChange(GsBox->GetCurrentLine(), GsBox->GetCurrentPosition());
        SetStatus(2, {});
        GsBox->setReadOnly(locked);
    } else {
        Arrow->show();
        GsBoxPanel->hide();
        StatusBar->hide();
        SzTable->show();
        SzTable->setFocus();
        qv::TGridOptions options = SzTable->Options();
        if (locked) {
            options >> qv::goEditing;
        } else {
            options << qv::goEditing;
        }
        SzTable->SetOptions(options);
        SzTable->GridINI(SzTable->Row());
    }
    // A locked page's panel gives the reason instead. When both reasons hold, the one from edit_
    // is shown, as the capacity text appears only if edit_ would allow editing.
    if (!locked) return;
    if (!edit_.EditAllowed(page)) {
        Panel->setText(ToQString(edit_.PanelText()));
    } else {
        Panel->setText(ToQString(Gb("文件超过本页的容量,只能查看")));
    }
}

// Does nothing on a locked page, so callers may run it after ShowEditState without testing first.
void TFHB_DMDY::AllowEditing() {
    if (Locked()) return;
    if (CurrentPage() == kFormulaPage) {
        GsBox->setReadOnly(false);
        GsBox->setFocus();
    } else {
        qv::TGridOptions options = SzTable->Options();
        options << qv::goEditing;
        SzTable->SetOptions(options);
        SzTable->setFocus();
    }
    Panel->setText(ToQString(Gb("允许编辑")));
}

void TFHB_DMDY::Modified() {
    edit_.MarkModified();
    Cancle->setEnabled(true);
}

void TFHB_DMDY::SzTableModify() {
    // A change made by a fill, or on a locked page, must not make this page the modified one,
    // which would bar editing on the others.
    if (edit_.Filling() || Locked()) return;
    Modified();
}

void TFHB_DMDY::SzTableAddRow(int lastRow) {
    if (CurrentPage() == kMeaningPage) {
        meanings_->AddRow(lastRow);
    } else {
        // The header is grid row 0, so a data row's number equals its grid row: row 12 gets "12".
        SzTable->SetCells(0, lastRow, std::to_string(lastRow));
    }
}

// On the other pages canClip keeps the value the grid passed in.
void TFHB_DMDY::SzTableEditClip(qv::TClipValue value, int startRow, int endRow, bool& canClip) {
    if (CurrentPage() == kMeaningPage) meanings_->EditClip(value, startRow, endRow, canClip);
}

void TFHB_DMDY::SzTableTopLeftChangeding() {
    if (CurrentPage() == kMeaningPage && SzTable->isVisible()) meanings_->TopLeftChanging();
}

void TFHB_DMDY::SzTableTopLeftChanged() {
    if (CurrentPage() == kMeaningPage && SzTable->isVisible()) meanings_->TopLeftChanged();
}

void TFHB_DMDY::GsBoxChange() {
    // The editor's signal is connected before formulas_ is created, hence the null test. Text put
    // in by a load or a fill is not an edit.
    if (formulas_ == nullptr || formulas_->Loading() || edit_.Filling()) return;
    if (edit_.NoteEdit()) Cancle->setEnabled(true);
}

// Panels are numbered from 1 to 3: panel 3 is StatusPanels[2]. There is no range check, so 0 or 4
// would index outside the array.
void TFHB_DMDY::SetStatus(int panel, const std::string& gbText) {
    StatusPanels[static_cast<std::size_t>(panel - 1)]->setText(ToQString(gbText));
}

void TFHB_DMDY::GsBoxLinePosChange(int line, int pos) {
    SetStatus(1, formulas_->PositionText(line, pos));
    SetStatus(3, formulas_->LineCountText());
}

void TFHB_DMDY::Find1Click() {
    if (CurrentPage() == kFormulaPage) formulas_->Find();
}

void TFHB_DMDY::Replace1Click() {
    // Replacing can change the text, so unlike the two searches it is told whether the page is
    // locked.
    if (CurrentPage() == kFormulaPage) formulas_->Replace(Locked());
}

void TFHB_DMDY::FindAgin1Click() {
    if (CurrentPage() == kFormulaPage) formulas_->FindAgain();
}

void TFHB_DMDY::ArrowClick() { qv::TurnDirection(*SzTable, *Arrow); }

void TFHB_DMDY::ExitClick() { Close(); }

void TFHB_DMDY::FormCloseQuery(bool& canClose) {
    canClose = edit_.MayClose([this](int page) { return WritePage(page); });
    // Refreshed whichever way the question ended, because the form may stay open with its changes
    // saved, dropped or kept.
    Cancle->setEnabled(edit_.CancelEnabled());
}

// ------------------------------------------------------------------ the grid pages

void TFHB_DMDY::LayOutGrid(const std::vector<qv::PageColumn>& columns, int maxRows, int clipKind, int clipCol, int rows) {
    SzTable->SetFileGrid(false);
    cells_->LayOut(columns, 1, maxRows, qv::ui::ScreenPixelsPerInch());
    cells_->SetClip(clipKind, clipCol);
    // The extra row is the header. With maxRows 200, 250 rows give a count of 201, and 0 rows
    // leave the header alone.
    cells_->SetRowCount(std::min(rows, maxRows) + 1);
}

void TFHB_DMDY::RememberPlace(int page) {
    GridPlace& place = places_[static_cast<std::size_t>(page)];
    place.TopRow = SzTable->TopRow();
    place.Row = SzTable->Row();
    place.Col = SzTable->Col();
}

// Expects the grid already laid out with this page's row count. The saved numbers are grid
// coordinates, so the default 1/1/1 is the first data cell below the header and right of the row
// numbers.
void TFHB_DMDY::RestorePlace(int page) {
    const GridPlace& place = places_[static_cast<std::size_t>(page)];
    cells_->SetTopRow(place.TopRow);
    cells_->SetRow(place.Row);
    cells_->SetCol(place.Col);
}

void TFHB_DMDY::MoveToRow(int row) {
    cells_->SetRow(row);
    cells_->SetCol(1);
    SzTable->GridINI(SzTable->Row());
}

// ------------------------------------------------------------------ the meanings' field chooser

void TFHB_DMDY::SelectMeaningField(int index) {
    selected_ = index;
    const int field = SelectedField();
    const int digits = field > 0 ? structure_[static_cast<std::size_t>(field - 1)].EnumerableDigits : 0;
    meanings_->SelectField(field, digits);
    meanings_->LoadMeanings();
    edit_.SetChangedName(kMeaningPage, qv::FormatText(Gb("(Z%d)的含义文字").c_str(), field));
}

void TFHB_DMDY::ReselectMeaningField() {
    // Puts the chooser back on the field still loaded; the blocker keeps this from running
    // XzzdChange again while it is refusing a change.
    const QSignalBlocker block(Xzzd);
    Xzzd->setCurrentIndex(selected_);
}

void TFHB_DMDY::XzzdChange() {
    SzTable->setFocus();
    const int index = Xzzd->currentIndex();
    // An index of -1 comes from an emptied list, and an equal one means the field is loaded
    // already; reloading it would throw away unsaved meanings.
    if (index < 0 || index == selected_) return;
    if (edit_.Modified() == kMeaningPage) {
        // The cells are taken into the list first, so that the check and the save see what was
        // typed last. An empty list skips the check and may be saved as it is.
        meanings_->StoreMeaningWindow();
        if (meanings_->Count() > 0 && meanings_->CheckMeanings() != 0) {
            ReselectMeaningField();
            return;
        }
        const int answer = qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNoCancel, "%s", Gb("确实要存盘吗?").c_str());
        // Cancel and a failed save both keep the old field and its changes. After No the code goes
        // on, and the load below replaces the unsaved list.
        if (answer == qv::kAnswerCancel || (answer == qv::kAnswerYes && !meanings_->SaveMeanings(false))) {
            ReselectMeaningField();
            return;
        }
        edit_.ClearModified();
        SzTable->SetMyModify(false);
        Cancle->setEnabled(false);
    }
    edit_.SetFilling(true);
    SelectMeaningField(index);
    // The remembered place belongs to the former field's list, which may have been longer.
    places_[kMeaningPage] = {};
    if (CurrentPage() == kMeaningPage) meanings_->ShowMeanings();
    edit_.SetFilling(false);
    // Run after filling has ended. The new field's file may be too large where the former was not,
    // or the reverse, so the lock state is worked out again.
    if (CurrentPage() == kMeaningPage) {
        SzTable->SetTopRow(SzTable->FixedRows());
        MoveToRow(1);
        ShowEditState();
        AllowEditing();
    }
}

QV_REGISTER_FORM(TFHB_DMDY)

}  // namespace orvenda
