/*
 * Builds the window of a definition form from a `Layout` and switches its page area between title
 * fields, a header grid and a text editor. The constructor creates the controls for these kinds of
 * page on top of one another in the tab's area. `HidePageControls` clears that area, after which
 * the controls of the wanted page are shown; `ShowTextPageControls` does this for the editor, and
 * `ShowGridEditing` sets whether the grid may be edited. Widget events reach the form's handlers
 * through `ui::Guarded`. The remaining functions add title fields, write the status line, handle
 * Enter and Escape, refuse a blank print and fit the form to the screen's resolution.
 */
#include "core/defpageui/DefinitionForm.h"

#include <algorithm>
#include <cstdio>

#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QToolButton>

#include "controls/lists/ParaEditGrid.h"
#include "controls/richedit/KvlRichEdit.h"
#include "controls/small/GbEditRule.h"
#include "controls/small/TCEOTabControl.h"
#include "controls/small/TMultiBaseEdit.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/defpageui/EditorLines.h"
#include "core/defpageui/FormulaSearch.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using ui::ToQString;

DefinitionForm::DefinitionForm(QWidget* parent, const Layout& layout) : ui::TForm(parent), layout_(layout) {
    SetKeyPreview(true);
    SetClientSize(layout.width, layout.height);
    SetFont(ui::MakeFont("宋体", -12));

    Getfile = ui::AddToolButton(this, "Getfile", Gb("读文件"), Gb("读文件"), QRect(4, 4, 64, 26), this, &DefinitionForm::GetfileClick);
    WriteFile = ui::AddToolButton(this, "WriteFile", Gb("写文件"), Gb("写文件"), QRect(70, 4, 64, 26), this, &DefinitionForm::WriteFileClick);
    Printfile = ui::AddToolButton(this, "Printfile", Gb("打全部参数"), Gb("打全部参数"), QRect(136, 4, 84, 26), this, &DefinitionForm::PrintfileClick);
    DKBB = ui::AddToolButton(this, "DKBB", Gb("打空白表"), Gb("打空白表"), QRect(222, 4, 72, 26), this, &DefinitionForm::DKBBClick);
    Exit = ui::AddToolButton(this, "Exit", Gb("退出"), Gb("退出"), QRect(layout.exitLeft, 4, 64, 26), this, &DefinitionForm::ExitClick);

    PageTab = new TCEOTabControl(this);
    PageTab->setObjectName(layout.tabName);
    PageTab->setGeometry(4, 34, layout.width - 8, layout.height - 38);
    for (const std::string& caption : layout.tabCaptions) PageTab->AddTab(caption);
    PageTab->UseTabMarks();
    // The area is read after the captions and tab marks are in place, and the positions below are
    // worked out from it with a margin of 4 on each side.
    const ui::TRect area = PageTab->DisplayRect();
    const int left = area.Left + 4;
    const int top = area.Top + 4;
    const int width = area.Right - area.Left - 8;
    const int bottom = area.Bottom - 4;

    Panel = new QLabel(ToQString(layout.panelText), PageTab);
    Panel->setObjectName("Panel");
    Panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Panel->setGeometry(left, top, width - 200, 24);
    // The three buttons fill the last 196 pixels: 64 wide, starting 196, 130 and 64 from the right
    // edge, so 2 pixels lie between them. `Panel` ends 4 pixels before the first.
    Check = ui::AddToolButton(PageTab, "Check", Gb("检查"), Gb("检查"), QRect(left + width - 196, top, 64, 24), this, &DefinitionForm::CheckClick);
    Save = ui::AddToolButton(PageTab, "Save", Gb("存盘"), Gb("存盘"), QRect(left + width - 130, top, 64, 24), this, &DefinitionForm::SaveClick);
    Cancle = ui::AddToolButton(PageTab, "Cancle", Gb("放弃"), Gb("放弃"), QRect(left + width - 64, top, 64, 24), this, &DefinitionForm::CancleClick);
    // There is nothing to abandon until a page has been changed.
    Cancle->setEnabled(false);
    const int pageTop = top + 30;

    // The title page has no status line, so this panel runs to the bottom of the area, over the
    // place where `StatusBar` lies.
    BtPanel = ui::AddPanel(PageTab, "BtPanel", QRect(left, pageTop, width, bottom - pageTop));

    // The header pages.
    const int statusTop = bottom - 22;
    Arrow = ui::AddToolButton(PageTab, "Arrow", Gb(""), Gb(""), QRect(left, pageTop, 26, 26), this, &DefinitionForm::ArrowClick);
    Arrow->setText(QString());
    Arrow->setToolTip(ToQString(Gb("方向")));
    constexpr int kCommandsWidth = 330;
    Ctrl_Panel = ui::AddPanel(PageTab, "Ctrl_Panel", QRect(left + 30, pageTop, kCommandsWidth, 26));
    // 自动 makes the row one command longer: the commands narrow so that 下页 still shows.
    const int commands = layout.autoPaginate ? 7 : 6;
    // The layout's step is used unless it is too wide. Seven commands allow 330 / 7 = 47, so the
    // last starts at 282 and ends by 328; six allow 55.
    const int step = std::min(layout.commandStep, kCommandsWidth / commands);
    // At least one pixel stays free between two neighbouring buttons.
    const int commandWidth = std::min(layout.commandWidth, step - 1);
    int x = 0;
    // Each call moves `x` on by one step, so the order of the calls below is the order of the
    // buttons from left to right.
    auto command = [&](const char* name, const char* hint, const char* glyph, void (DefinitionForm::*handler)()) {
        QToolButton* b = ui::AddToolButton(Ctrl_Panel, name, Gb(glyph), Gb(glyph), QRect(x, 0, commandWidth, 26), this, handler);
        b->setToolTip(ToQString(Gb(hint)));
        x += step;
        return b;
    };
    Up = command("Up", "上移一行", "上移", &DefinitionForm::UpClick);
    Down = command("Down", "下移一行", "下移", &DefinitionForm::DownClick);
    if (layout.autoPaginate) Page_Auto = command("Page_Auto", "自动分页", "自动", &DefinitionForm::Page_AutoClick);
    Page_Add = command("Page_Add", "增加一页", "加页", &DefinitionForm::Page_AddClick);
    Page_Dec = command("Page_Dec", "减少一页", "减页", &DefinitionForm::Page_DecClick);
    Page_Up = command("Page_Up", "到上一页", "上页", &DefinitionForm::Page_UpClick);
    Page_Down = command("Page_Down", "到下一页", "下页", &DefinitionForm::Page_DownClick);
    // A number edited beside its up-down buttons, from 10 up.
    auto counter = [](QFrame* panel, const char* editName, const char* upDownName, int editLeft, TMultiBaseEdit*& edit,
                      TUpDown*& upDown) {
        // `edit` and `upDown` are references to the form's own pointers, which are set here, while
        // the panel owns the two widgets.
        edit = new TMultiBaseEdit(panel);
        edit->setObjectName(editName);
        edit->setGeometry(editLeft, 2, 32, 22);
        upDown = new TUpDown(panel);
        upDown->setObjectName(upDownName);
        upDown->setGeometry(editLeft + 32, 2, 16, 22);
        upDown->SetAssociate(edit);
        // The number starts at 10 but the buttons may take it down to 0.
        upDown->SetMin(0);
        upDown->SetPosition(10);
    };
    // 364 is the 30 before the commands, their 330 and a gap of 4. With automatic paging,
    // `LS_Panel` takes that place and `LK_Panel` moves on by its 116 and another gap of 4.
    int lkLeft = left + 364;
    if (layout.autoPaginate) {
        LS_Panel = ui::AddPanel(PageTab, "LS_Panel", QRect(left + 364, pageTop, 116, 26));
        auto* lsLabel = new QLabel(ToQString(Gb(" 每页栏数")), LS_Panel);
        lsLabel->setGeometry(0, 2, 62, 22);
        counter(LS_Panel, "LS_Edit", "LS_UpDown", 64, LS_Edit, LS_UpDown);
        lkLeft += 120;
    }
    LK_Panel = ui::AddPanel(PageTab, "LK_Panel", QRect(lkLeft, pageTop, 140, 26));
    LKSet = ui::AddToolButton(LK_Panel, "LKSet", Gb("设数据栏宽"), Gb("设数据栏宽"), QRect(0, 0, 84, 26), this, &DefinitionForm::LKSetClick);
    counter(LK_Panel, "LK_Edit", "LK_UpDown", 88, LK_Edit, LK_UpDown);
    // This lies where `LS_Panel` or `LK_Panel` begins, so it cannot be shown together with them.
    PhPanel = ui::AddPanel(PageTab, "PhPanel", QRect(left + 364, pageTop, 90, 26));
    PHH = ui::AddToolButton(PhPanel, "PHH", Gb("排行号"), Gb("排行号"), QRect(0, 0, 84, 26), this, &DefinitionForm::PHHClick);
    SzTable = new ParaEditGrid(PageTab);
    SzTable->setObjectName("SzTable");
    // Starts 30 below the page top, under the command row, and ends 4 pixels above the status
    // line.
    SzTable->setGeometry(left, pageTop + 30, width, statusTop - pageTop - 34);
    SzTable->AutoEditNextCell = true;
    SzTable->NextCellEdit = nc_upleft;  // opening turns it once, to the right
    SzTable->OnModify = [this] { ui::Guarded([this] { SzTableModify(); }); };
    SzTable->OnAddRow = [this](int lastRow) { ui::Guarded([&] { SzTableAddRow(lastRow); }); };
    SzTable->OnClick = [this] { ui::Guarded([this] { SzTableClick(); }); };

    // The text pages.
    GsBoxPanel = ui::AddPanel(PageTab, "GsBoxPanel", QRect(left, pageTop, width, statusTop - pageTop - 4));
    GsBox = new KvlRichEdit(GsBoxPanel);
    GsBox->setObjectName("GsBox");
    GsBox->setGeometry(0, 0, width, statusTop - pageTop - 4);
    GsBox->SetCharCase(ecUpperCase);
    // Without wrapping, one line of text stays one line on the screen, so the line numbers and the
    // total in the status line agree with what is seen.
    GsBox->setLineWrapMode(QTextEdit::NoWrap);
    connect(GsBox, &QTextEdit::textChanged, this, [this] { ui::Guarded([this] { GsBoxChange(); }); });
    GsBox->OnLinePosChange = [this](KvlRichEdit&, int line, int pos) { ui::Guarded([&] { GsBoxLinePosChange(line, pos); }); };
    Find = ui::AddShortcutAction(GsBoxPanel, "Find", Gb("查找"), QKeySequence(Qt::CTRL | Qt::Key_F), this, &DefinitionForm::Find1Click);
    Replace = ui::AddShortcutAction(GsBoxPanel, "Replace", Gb("替换"), QKeySequence(Qt::CTRL | Qt::Key_R), this, &DefinitionForm::Replace1Click);
    FindAgain = ui::AddShortcutAction(GsBoxPanel, "FindAgain", Gb("查找下一个"), QKeySequence(Qt::CTRL | Qt::Key_L), this, &DefinitionForm::FindAgin1Click);
    // Both helpers work on `GsBox`, so they are made after it.
    editorLines_ = std::make_unique<EditorLines>(*GsBox);
    search_ = std::make_unique<FormulaSearch>(*GsBox);

    StatusBar = ui::AddPanel(PageTab, "StatusBar", QRect(left, statusTop, width, 22));
    // The widths and the two gaps fill the bar: 100 + 2 + 100 + 2 + (width - 204) = width. A
    // change to one of them has to be made up in the last.
    StatusPanels = ui::AddStatusPanels(StatusBar, {100, 100, width - 204}, 2);
}

// The grid is a child widget, deleted by the base class after this class's members are gone.
// Dropping the handler first keeps a late key event from calling into a form that is partly
// destroyed.
DefinitionForm::~DefinitionForm() { SzTable->OnKeyPress = nullptr; }

// The label is aligned right, so captions of different lengths end beside their fields. It takes
// the same `y` as the field.
QLabel* DefinitionForm::AddTitleLabel(const char* gbText, int y) {
    auto* label = new QLabel(ToQString(gbText), BtPanel);
    label->setGeometry(layout_.titleLabelLeft, y, 72, 22);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

// Hands the new rule back through `rule`, so the caller can keep it; it is created for this edit
// and holds the length limit.
QLineEdit* DefinitionForm::AddTitleEdit(const char* name, const char* gbText, int limit, int y, GbEditRule*& rule,
                                        std::function<void()> changed) {
    AddTitleLabel(gbText, y);
    auto* edit = new QLineEdit(BtPanel);
    edit->setObjectName(name);
    edit->setGeometry(layout_.titleFieldLeft, y, layout_.titleFieldWidth, 22);
    rule = new GbEditRule(*edit);
    rule->SetMaxLength(limit);
    // `textChanged` also fires when the program sets the text, so `changed` runs while a page is
    // being filled and not just when someone types.
    connect(edit, &QLineEdit::textChanged, this, [changed = std::move(changed)] { ui::Guarded(changed); });
    return edit;
}

QComboBox* DefinitionForm::AddTitleCombo(const char* name, const char* gbText, int y) {
    AddTitleLabel(gbText, y);
    auto* combo = new QComboBox(BtPanel);
    combo->setObjectName(name);
    combo->setGeometry(layout_.titleFieldLeft, y, layout_.titleFieldWidth, 22);
    return combo;
}

// The listed units are suggestions: the combo is editable, and the rule limits what is typed to
// 20.
QComboBox* DefinitionForm::AddMoneyUnitCombo(int y, GbEditRule*& rule, std::function<void()> changed) {
    QComboBox* combo = AddTitleCombo("BtJedw", Gb("金额单位").c_str(), y);
    // A combo has no line edit until it is editable, and the rule below needs one.
    combo->setEditable(true);
    for (const char* unit : {"元", "百元", "千元", "万元", "十万元", "百万元", "千万元", "亿元"}) combo->addItem(ui::ToQString(Gb(unit)));
    rule = new GbEditRule(*combo->lineEdit());
    rule->SetMaxLength(20);
    // Connected after the units are added: the first item put into an empty combo becomes its
    // text, which would otherwise run `changed` before anyone has edited.
    connect(combo, &QComboBox::editTextChanged, this, [changed = std::move(changed)] { ui::Guarded(changed); });
    return combo;
}

// Clears the page area before another page is shown. `Panel` and the buttons for checking, saving
// and abandoning are not in the list, so they stay on every tab.
void DefinitionForm::HidePageControls() {
    for (QWidget* w : {static_cast<QWidget*>(BtPanel), static_cast<QWidget*>(SzTable), static_cast<QWidget*>(Arrow),
                       static_cast<QWidget*>(Ctrl_Panel), static_cast<QWidget*>(LS_Panel), static_cast<QWidget*>(LK_Panel),
                       static_cast<QWidget*>(PhPanel), static_cast<QWidget*>(GsBoxPanel), static_cast<QWidget*>(StatusBar)}) {
        // `LS_Panel` is created only for a layout with automatic paging, so it may be null here.
        if (w != nullptr) w->hide();
    }
}

// Panels are numbered from 1, while the vector starts at 0; 1 to 3 are the valid numbers.
void DefinitionForm::SetStatus(int panel, const std::string& gbText) {
    StatusPanels[static_cast<std::size_t>(panel - 1)]->setText(ToQString(gbText));
}

void DefinitionForm::GsBoxLinePosChange(int line, int pos) {
    char text[64];
    std::snprintf(text, sizeof text, "%5d: %d", std::max(line, 0) + 1, std::max(pos, 0) + 1);
    SetStatus(1, text);
    std::snprintf(text, sizeof text, "%s%d", Gb("总行数: ").c_str(), static_cast<int>(GsBox->blockCount()));
    SetStatus(3, text);
}

// Fills the same panels without waiting for the caret to move, as is needed when the page has just
// come up.
void DefinitionForm::ShowEditorStatus() { GsBoxLinePosChange(GsBox->GetCurrentLine(), GsBox->GetCurrentPosition()); }

void DefinitionForm::ShowGridEditing(bool allowed) {
    SzTable->setFocus();
    // This is a copy of the options, so the change takes effect only with `SetOptions` below.
    TGridOptions options = SzTable->Options();
    if (allowed) {
        options << goEditing;
    } else {
        options >> goEditing;
    }
    SzTable->SetOptions(options);
    // The mark counts data rows from 0, so the fixed heading rows are taken off: with one of them,
    // grid row 3 is marked as 2.
    SzTable->SetXzMark(SzTable->Row() - SzTable->FixedRows(), true);
}

void DefinitionForm::ShowTextPageControls(bool allowed) {
    GsBoxPanel->show();
    StatusBar->show();
    ShowEditorStatus();
    // Panel 2 has no text on these pages, so what a header page left there is cleared.
    SetStatus(2, {});
    GsBox->setFocus();
    // A locked page is made read-only, not disabled, so its text can still be read and selected.
    GsBox->setReadOnly(!allowed);
}

// Setting `key` to 0 tells the caller that the key is used up. Enter moves to the next field on
// the title page; elsewhere it passes through untouched, so that the grid or editor can use it.
void DefinitionForm::DefinitionKeyPress(char& key, bool titlePage) {
    constexpr char kFormEnter = '\r';
    constexpr char kFormEscape = 27;
    if (key == kFormEscape) {
        key = 0;
        Close();
    } else if (key == kFormEnter && titlePage) {
        key = 0;
        focusNextChild();
    }
}

// Returns true when the print must not go on, after telling the person why. The first reason found
// is the one given: changes not yet saved, then a header file that did not read, columns before
// rows, then an empty column header, then an empty row header.
bool DefinitionForm::RefuseBlankTable(bool modified, int columnItems, const HeaderFileRead& columnsRead, int rowItems,
                                      const HeaderFileRead& rowsRead, int messageKind) {
    // A header that did not read has no items to show, which is not a table without a header.
    for (const HeaderFileRead* read : {&columnsRead, &rowsRead}) {
        // A result of 1 means the file was read. The check is passed over while the page is
        // modified, because the message about unsaved changes comes first.
        if (!modified && read->Result != 1) {
            ShowFileOpenFault(read->Path, read->Result);
            return true;
        }
    }
    // Stays null when no reason applies, and then nothing is said and the print may go on.
    const char* refusal = modified            ? "参数正在修改,不能打印空白表"
                          : columnItems == 0 ? "没有横表头,不能打印空白表"
                          : rowItems == 0    ? "没有纵表头,不能打印空白表"
                                             : nullptr;
    // The text goes in as an argument to "%s", not as the format itself, so a percent sign in it
    // would do no harm.
    if (refusal != nullptr) ShowCodedMessage(kMsgNone, messageKind, "%s", Gb(refusal).c_str());
    return refusal != nullptr;
}

void DefinitionForm::ScaleToScreen(int pixelsPerInch) {
    SzTable->ModifyScaled(pixelsPerInch, ui::ssBoth);
    if (pixelsPerInch != ui::kPixelsPerInch) {
        QFont font = GsBox->font();
        // The size is given in points, so the font follows the resolution by itself; at the base
        // resolution the editor's font is left alone.
        font.setPointSize(11);
        GsBox->setFont(font);
        QTabBar* bar = PageTab->TabBar();
        // Works from the size hint, not the current height, so a second call does not enlarge the
        // bar again. It multiplies before dividing to keep the fraction: a hint of 24 at 120
        // against a base of 96 gives 30.
        bar->setFixedHeight(bar->sizeHint().height() * pixelsPerInch / ui::kPixelsPerInch);
    }
    // Set at any resolution. The path comes from the current task's temporary folder, so the task
    // has to be current when this runs.
    SzTable->FileName = Context().TempFolder + "HXC.@@@";
}

}  // namespace qv
