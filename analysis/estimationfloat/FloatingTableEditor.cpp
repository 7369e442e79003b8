/*
 * Shows records held in work files through a grid that carries values for ten columns (type C) or
 * forty rows (type F) at a time. Scrolling drives a cycle: the handler before the move writes a
 * modified window back through CommitWindow, and the one after it refills the cells through
 * ShowWindow, with windowStart_ recording which grid line the cells belong to. Add, delete and the
 * menu commands commit first, then change the model, then show the window again. The layout
 * members (fixedRows_, fixedCols_, valueRows_, decimals_) must be set before a window is shown,
 * because grid positions are turned into record and value indices through them.
 */
#include "analysis/estimationfloat/FloatingTableEditor.h"

#include <algorithm>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "controls/lists/DirectionArrow.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/clipfiles/ExchangeFile.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/CaptionLines.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/tablegrid/TableEditorFrame.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CloseOnEscape.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/TApplication.h"

namespace qv {

namespace {

// The text is passed as an argument of "%s", so a percent sign inside an enterprise or file name
// is shown and not taken for a format.
void FloatEditorStop(const std::string& gb) { ShowCodedMessage(kMsgNone, kMessageError, "%s", gb.c_str()); }

}  // namespace

// profile_ is kept as a reference, so the profile must outlive the form, and its Work pointer is
// dereferenced here and must not be null.
FloatingTableEditor::FloatingTableEditor(char type, const FloatingEditorProfile& profile, QWidget* parent)
    : TForm(parent), type_(type), profile_(profile), model_(type, *profile.Work) {
    SetCaption(Gb(profile.Caption));
    SetHelpContext(profile.HelpContext);
    SetKeyPreview(true);
    SetClientSize(632, 427);
    SetFont(ui::MakeFont("宋体", -12));

    auto label = [this](const char* name, const QRect& where) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        if (profile_.FramedTitles) {
            l->setFrameShape(QFrame::Panel);
            l->setFrameShadow(QFrame::Sunken);
        }
        l->setGeometry(where);
        return l;
    };
    Zbt = label("Zbt", QRect(160, 4, 300, 24));
    Zbt->setAlignment(Qt::AlignCenter);
    if (!profile.FramedTitles) {
        QFont bold = Zbt->font();
        bold.setBold(true);
        bold.setPixelSize(16);
        Zbt->setFont(bold);
        Zbt->setStyleSheet("color: teal");
    }
    Je = label("Je", QRect(470, 4, 130, 24));
    Je->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BBList = new QLineEdit(this);
    BBList->setObjectName("BBList");
    BBList->setReadOnly(true);
    BBList->setGeometry(profile.ListOnLeft ? 330 : 4, 32, 300, 24);
    List = new QComboBox(this);
    List->setObjectName(profile.ListName);
    List->setGeometry(profile.ListOnLeft ? 4 : 330, 32, profile.ListOnLeft ? 320 : 300, 24);
    // QComboBox::activated fires for a user's choice and not for an index set from code, so a
    // derived editor can fill or position the list without running ListChange.
    connect(List, &QComboBox::activated, this, [this] { ui::Guarded([this] { ListChange(); }); });

    // The handler is a member pointer, so a virtual one such as CMPClick still reaches the derived
    // editor's override. Null captions and hints become empty strings before they are passed on.
    auto button = [this](const char* name, const char* caption, const char* hint, int x, void (FloatingTableEditor::*handler)()) {
        const std::string gbHint = hint != nullptr ? Gb(hint) : std::string();
        return ui::AddToolButton(this, name, caption != nullptr ? Gb(caption) : std::string(), gbHint, QRect(x, 60, 52, 26),
                                 this, handler);
    };
    // This is the one button whose position is tested: a negative AuditX leaves RLT null, so code
    // that uses it has to check the pointer.
    if (profile.AuditX >= 0) RLT = button("RLT", "审核", nullptr, profile.AuditX, &FloatingTableEditor::RLTClick);
    CMP = button("CMP", "运算", nullptr, profile.ComputeX, &FloatingTableEditor::CMPClick);
    PRN = button("PRN", "打印", nullptr, profile.PrintX, &FloatingTableEditor::PRNClick);
    Add = button("Add", "增加", "增加一户企业", profile.AddX, &FloatingTableEditor::AddClick);
    Del = button("Del", "删除", "删除一户企业", profile.DelX, &FloatingTableEditor::DelClick);
    OK = button(profile.SaveName, "存盘", nullptr, profile.SaveX, &FloatingTableEditor::OKClick);
    Exit = button("Exit", "退出", nullptr, profile.ExitX, &FloatingTableEditor::ExitClick);
    Arrow = button("Arrow", nullptr, "方向", 606, &FloatingTableEditor::ArrowClick);
    // The helper places buttons on the tool row at y 60; this one belongs on the title line and is
    // moved there.
    Arrow->setGeometry(606, 4, 24, 24);

    SzTable = new TKvlDataGrid(this);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(1, 90, 630, 333);
    SzTable->SetFixedGrid(true);
    SzTable->SetDefaultEditMask(myFloat);
    SzTable->SetAlignment(myRight);
    SzTable->SetRowsPastEnd(false);
    SzTable->AutoEditNextCell = true;
    SzTable->AfterLastCellEdit = lc_stop;
    SzTable->Bbfd = true;
    SzTable->SetOptions(SzTable->Options() << goRangeSelect << goColSizing << goEditing);
    if (type_ == 'F') SzTable->SetFileGrid(true);
    SzTable->OnMenuClick = [this](TMenuValue value, int, int, bool& canClip) {
        ui::Guarded([&] { SzTableMenuClick(value, canClip); });
    };
    SzTable->OnTopLeftChangeding = [this] { ui::Guarded([this] { SzTableTopLeftChangeding(); }); };
    SzTable->OnTopLeftChanged = [this] { ui::Guarded([this] { SzTableTopLeftChanged(); }); };
    // The grid gets a callback and not a fixed list of cells, so the answer follows the layout and
    // decimals in force when it is asked.
    ShowTypedCellsAsSaved(*SzTable, [this](int col, int row) { return TypedCellAt(col, row); });
}

FloatingTableEditor::~FloatingTableEditor() = default;

void FloatingTableEditor::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int ppi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : ui::kPixelsPerInch;
    // When FillScreen returns false the constructor's positions stay. With the list on the left,
    // BBList starts at x 330, so a client width of 1000 makes it 1000 - 2 - 330 = 668 wide.
    if (ui::FillScreen(*this, 480)) {
        const int w = ClientWidth();
        const int h = ClientHeight();
        TableEditorFrame{Zbt, Arrow, Je}.Spread(w, h, {SzTable});
        if (profile_.ListOnLeft) {
            BBList->setGeometry(BBList->x(), BBList->y(), w - 2 - BBList->x(), BBList->height());
        } else {
            // The list moves first because the width of BBList is measured to its new left edge.
            // At a width of 1000 the list goes to x 698 and BBList becomes 698 - 4 - 4 = 690 wide;
            // 40 is the least it gets in a narrow window.
            List->move(w - List->width() - 2, List->y());
            BBList->setGeometry(BBList->x(), BBList->y(), std::max(40, List->x() - 4 - BBList->x()), BBList->height());
        }
    }
    SzTable->ModifyScaled(ppi, type_ == 'F' || profile_.ScaleColumnRows ? ui::ssBoth : ui::ssHorizontal);
    // Copy and Paste in SzTableMenuClick both use this path, so a copied block passes through a
    // file in the temporary folder and not through a member of this form.
    SzTable->FileName = Context().TempFolder + kDataGridClipFileName;
}

void FloatingTableEditor::FormShow() {
    ArrowClick();
    SzTable->setFocus();
}

void FloatingTableEditor::FormKeyPress(char& key) { ui::CloseOnEscape(*this, key); }

void FloatingTableEditor::FormCloseQuery(bool& canClose) {
    // Only the cancel answer keeps the form open. A failed save returns the same answer, so
    // closing does not throw the edits away.
    if (SaveShown(true) == kAnswerCancel) canClose = false;
}

bool FloatingTableEditor::Modified() const { return SzTable->MyModify(); }
void FloatingTableEditor::SetModified(bool on) { SzTable->SetMyModify(on); }
void FloatingTableEditor::ExitClick() { Close(); }
void FloatingTableEditor::OKClick() { SaveShown(false); }
void FloatingTableEditor::ArrowClick() { TurnDirection(*SzTable, *Arrow); }

int FloatingTableEditor::DecimalsOf(int k) const {
    // An index outside decimals_ counts as no decimals, so callers may pass -1 or a value that has
    // no entry.
    return k >= 0 && static_cast<std::size_t>(k) < decimals_.size() ? decimals_[static_cast<std::size_t>(k)] : 0;
}

// For F the value index is the column less the fixed ones: with fixedCols_ 2, column 4 is value 2.
// For C it is the row's position in valueRows_: with {1, 3, 4}, row 3 is value 1, while row 2 is a
// caption row and stays text.
TypedCell FloatingTableEditor::TypedCellAt(int col, int row) const {
    if (!model_.IsLoaded() || col < fixedCols_ || row < fixedRows_) return TypedCell::Text();
    if (type_ == 'F') {
        const int v = col - fixedCols_;
        return v < model_.ValueCount() ? TypedCell::Number(DecimalsOf(v)) : TypedCell::Text();
    }
    const auto at = std::find(valueRows_.begin(), valueRows_.end(), row);
    const int v = at == valueRows_.end() ? -1 : static_cast<int>(at - valueRows_.begin());
    return v >= 0 && v < model_.ValueCount() ? TypedCell::Number(DecimalsOf(v)) : TypedCell::Text();
}

std::string FloatingTableEditor::ValueText(double value, int k) const { return FixedTableCellText(value, DecimalsOf(k)); }

void FloatingTableEditor::ShowTitles(const std::string& money) {
    std::string title;
    ExpandTitleMacros(record_.MainTitle.empty() ? record_.Subtitle : record_.MainTitle, title, Context().CurrentYearText,
                      Context().CurrentPeriod);
    // Without a '[' the search gives npos and substr keeps the whole title.
    Zbt->setText(ui::ToQString(title.substr(0, title.find('['))));
    Je->setText(money.empty() ? QString() : ui::ToQString(Gb("金额单位: ") + money + " "));
}

void FloatingTableEditor::LayOutValueRows(const std::vector<HeaderRowItem>& rows, char structure, int columns) {
    TKvlDataGrid& grid = *SzTable;
    fixedRows_ = structure == 'Y' ? 2 : 1;
    fixedCols_ = 2;
    grid.SetRowCount(fixedRows_ + static_cast<int>(rows.size()));
    grid.SetColCount(columns);
    grid.SetFixedRows(fixedRows_);
    grid.SetFixedCols(fixedCols_);
    grid.SetColWidths(0, 38 * charWidth_);
    grid.SetColWidths(1, 4 * charWidth_);
    grid.SetEditCol(0, false);
    grid.SetEditCol(1, false);
    grid.SetAlignCol(0, myLeft);
    grid.SetAlignCol(1, myCenter);
    valueRows_.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = fixedRows_ + static_cast<int>(i);
        std::string caption = rows[i].Caption;
        // One leading '#' or '@' is a mark and is dropped; a second one stays, so "##A" shows as
        // "#A".
        if (!caption.empty() && (caption[0] == '#' || caption[0] == '@')) caption.erase(0, 1);
        const bool text = rows[i].IsCaptionRow();
        grid.SetCells(0, row, caption);
        grid.SetCells(1, row, text ? std::string() : rows[i].Number);
        // Caption rows are closed to editing because they get no entry in valueRows_: CommitWindow
        // would never pick up what was typed there.
        grid.SetEditRow(row, !text);
        if (!text) valueRows_.push_back(row);
    }
}

int FloatingTableEditor::WindowStart() const { return type_ == 'C' ? SzTable->LeftCol() : SzTable->TopRow(); }

void FloatingTableEditor::ShowWindow() {
    if (!model_.IsLoaded() || showing_) return;
    // Filling the window can move it (a column's new width past the grid's end): the move
    // commits nothing half shown, and the window is shown again where it came to rest.
    showing_ = true;
    // Clears showing_ on every way out, an exception included. Left set, it would turn both scroll
    // handlers and later calls of ShowWindow into no-ops.
    const struct Done {
        bool& showing;
        ~Done() { showing = false; }
    } done{showing_};
    bool read = true;
    // If filling from column 20 makes the grid come to rest at column 18, windowStart_ is 20 and
    // WindowStart() 18, so another pass fills from 18. Three passes are the limit, so a grid that
    // keeps moving cannot loop for ever.
    for (int pass = 0; pass < 3; ++pass) {
        read = type_ == 'C' ? ShowColumnWindow() : ShowRowWindow();
        if (WindowStart() == windowStart_) break;
    }
    // The outcome of the last pass is what counts. The file name is stored with it so that
    // CommitWindow can name the file later, whatever the model has done in between.
    windowUnread_ = !read;
    windowUnreadFile_ = read ? std::string() : model_.UnreadFile();
    if (!read) TellModelFault(kMsgNone);
}

bool FloatingTableEditor::ShowColumnWindow() {
    TKvlDataGrid& grid = *SzTable;
    // The cells of the window left behind are emptied: only the window shown holds values.
    for (int col = windowStart_; col < windowStart_ + kWindowColumns && col < grid.ColCount(); ++col) {
        // This runs before windowStart_ is changed below, as the old start is what tells which
        // columns to empty.
        for (const int row : valueRows_) grid.SetCells(col, row, "");
    }
    const int left = grid.LeftCol();
    const int n = model_.ValueCount();
    // The buffer holds one record after another with n values each, so value v of column col lies
    // at (col - left) * n + v. With n = 5, value 1 of the third column shown is at 2 * 5 + 1 = 11.
    std::vector<double> values(static_cast<std::size_t>(kWindowColumns) * static_cast<std::size_t>(n));
    // Names are counted from this clamped start, values from left itself. The two differ when left
    // lies within the fixed columns, so each needs its own index below.
    const int first = std::max(left - fixedCols_, 0);
    std::vector<std::string> names;
    bool read = model_.ReadValues(left - fixedCols_, kWindowColumns, values);
    if (read) {
        names = model_.Names(first, kWindowColumns);
        // Fewer names than records in the window counts as a failed read. With 13 records and
        // first at 8, min(10, 5) asks for five names.
        read = static_cast<int>(names.size()) >= std::min(kWindowColumns, model_.Count() - first);
    }
    for (int col = left; col < left + kWindowColumns && col < grid.ColCount(); ++col) {
        const int k = col - fixedCols_;
        // A table without records still has one spare column after the fixed ones; it belongs to
        // no record and is passed over.
        if (k < 0 || k >= model_.Count()) continue;
        grid.SetColWidths(col, enterpriseWidth_ * charWidth_);
        std::string lines;
        const auto name = static_cast<std::size_t>(k - first);
        SplitCaptionLines(name < names.size() ? names[name] : std::string(), lines, 3, enterpriseWidth_);
        grid.SetCells(col, 0, lines);
        if (fixedRows_ == 2) grid.SetCells(col, 1, std::to_string(k + 1));
        for (std::size_t v = 0; v < valueRows_.size() && v < static_cast<std::size_t>(n); ++v) {
            // After a failed read the cells are blank, so that nothing left in the buffer can be
            // taken for a figure.
            grid.SetCells(col, valueRows_[v],
                          read ? ValueText(values[static_cast<std::size_t>(col - left) * n + v], static_cast<int>(v)) : "");
        }
    }
    windowStart_ = left;
    return read;
}

// The row counterpart of ShowColumnWindow. It does not empty the rows left behind: they keep their
// old text until a later window covers them, and CommitWindow does not look at rows outside the
// current window.
bool FloatingTableEditor::ShowRowWindow() {
    TKvlDataGrid& grid = *SzTable;
    const int top = grid.TopRow();
    const int first = top - fixedRows_;
    const int n = model_.ValueCount();
    std::vector<double> values(static_cast<std::size_t>(kWindowRows) * static_cast<std::size_t>(n));
    std::vector<std::string> names;
    bool read = model_.ReadValues(first, kWindowRows, values);
    if (read) {
        names = model_.Names(std::max(first, 0), kWindowRows);
        read = static_cast<int>(names.size()) >= std::min(kWindowRows, model_.Count() - std::max(first, 0));
    }
    for (int row = top; row < top + kWindowRows && row < grid.RowCount(); ++row) {
        const int k = row - fixedRows_;
        if (k < 0 || k >= model_.Count()) continue;
        const auto name = static_cast<std::size_t>(k - std::max(first, 0));
        grid.SetCells(0, row, name < names.size() ? names[name] : std::string());
        // Head records show no ordinal; the others show their group number and not their grid
        // position.
        if (rowNumbers_) grid.SetCells(1, row, model_.IsHead(k) ? std::string() : std::to_string(model_.Group(k)));
        for (int c = 0; c < n && fixedCols_ + c < grid.ColCount(); ++c) {
            grid.SetCells(fixedCols_ + c, row, read ? ValueText(values[static_cast<std::size_t>((row - top) * n + c)], c) : "");
        }
    }
    // CommitWindow maps cells back to records from this line, so it must be the top the cells were
    // filled from.
    windowStart_ = top;
    return read;
}

bool FloatingTableEditor::CommitWindow() {
    // With nothing loaded there is nothing to lose, so the caller is told to go on.
    if (!model_.IsLoaded()) return true;
    if (windowUnread_) {
        // Its cells are empty where the records did not read: put back, they would empty them.
        ShowFileReadFault(model_.Folder() + windowUnreadFile_);
        return false;
    }
    const TKvlDataGrid& grid = *SzTable;
    const bool c = type_ == 'C';
    const int n = model_.ValueCount();
    const int fixed = c ? fixedCols_ : fixedRows_;
    const int window = c ? kWindowColumns : kWindowRows;
    // The window's records lie together: they are written in one go.
    const int from = std::max(windowStart_, fixed);
    // The window is cut at the grid's end and at the last record. For C with fixedCols_ 2,
    // windowStart_ 9 and 15 records in 17 columns, from is 9 and end is min(19, 17, 17) = 17, so
    // eight records are written, beginning with record 7.
    const int end = std::min({windowStart_ + window, c ? grid.ColCount() : grid.RowCount(), fixed + model_.Count()});
    if (end <= from) return true;
    std::vector<double> values(static_cast<std::size_t>(end - from) * static_cast<std::size_t>(n), 0.0);
    for (int line = from; line < end; ++line) {
        double* record = values.data() + static_cast<std::size_t>(line - from) * n;
        if (c) {
            for (std::size_t v = 0; v < valueRows_.size() && v < static_cast<std::size_t>(n); ++v) {
                record[v] = CellLeadingNumber(grid.GetCells(line, valueRows_[v]));
            }
        } else {
            for (int v = 0; v < n; ++v) record[v] = CellLeadingNumber(grid.GetCells(fixedCols_ + v, line));
        }
    }
    if (model_.WriteValues(from - fixed, end - from, values)) return true;
    FloatEditorStop(model_.Folder() + profile_.Work->ValuesName + Gb("写文件错!"));
    return false;
}

void FloatingTableEditor::TellModelFault(int otherwise) {
    if (!model_.UnreadFile().empty()) {
        ShowFileReadFault(model_.Folder() + model_.UnreadFile());
    } else if (otherwise != kMsgNone) {
        ShowCodedMessage(otherwise, kMessageError);
    }
}

int FloatingTableEditor::CurrentRecord() const {
    const int k = type_ == 'C' ? SzTable->Col() - fixedCols_ : SzTable->Row() - fixedRows_;
    // The cursor can stand on a fixed line or on the spare line of an empty table; both give -1.
    return k >= 0 && k < model_.Count() ? k : -1;
}

int FloatingTableEditor::CurrentValue() const {
    if (type_ == 'F') {
        const int k = SzTable->Col() - fixedCols_;
        return k >= 0 && k < model_.ValueCount() ? k : -1;
    }
    const auto at = std::find(valueRows_.begin(), valueRows_.end(), SzTable->Row());
    const int v = at == valueRows_.end() ? -1 : static_cast<int>(at - valueRows_.begin());
    // On a caption row v is already -1, which passes this test and is returned as it is.
    return v < model_.ValueCount() ? v : -1;
}

// Lines run down and across runs sideways, so for C lines are values and across are records, and
// for F the reverse. With valueRows_ {2, 4, 5}, a selection of rows 2 to 4 gives lines {0, 1}.
// Indices are appended, so both vectors must come in empty.
void FloatingTableEditor::SelectedBlock(std::vector<int>& lines, std::vector<int>& across) const {
    const TGridRect selection = SzTable->GetSelection();
    if (type_ == 'C') {
        for (std::size_t v = 0; v < valueRows_.size() && static_cast<int>(v) < model_.ValueCount(); ++v) {
            if (valueRows_[v] >= selection.Top && valueRows_[v] <= selection.Bottom) lines.push_back(static_cast<int>(v));
        }
        for (int c = std::max(selection.Left, fixedCols_); c <= selection.Right && c - fixedCols_ < model_.Count(); ++c) {
            across.push_back(c - fixedCols_);
        }
        return;
    }
    for (int r = std::max(selection.Top, fixedRows_); r <= selection.Bottom && r - fixedRows_ < model_.Count(); ++r) {
        lines.push_back(r - fixedRows_);
    }
    for (int c = std::max(selection.Left, fixedCols_); c <= selection.Right && c - fixedCols_ < model_.ValueCount(); ++c) {
        across.push_back(c - fixedCols_);
    }
}

void FloatingTableEditor::RecordsChanged(int record) {
    if (type_ == 'C') {
        // The count is set before the cursor so that the target line exists, and at least one line
        // is kept beyond the fixed ones when no record is left.
        SzTable->SetColCount(fixedCols_ + std::max(1, model_.Count()));
        SzTable->SetCol(fixedCols_ + std::max(record, 0));
    } else {
        SzTable->SetRowCount(fixedRows_ + std::max(1, model_.Count()));
        SzTable->SetRow(fixedRows_ + std::max(record, 0));
    }
    ReturnToGrid();
}

void FloatingTableEditor::ReturnToGrid() {
    // A question has just closed: the window may not be active again yet, and the control it
    // would give the keys back to can be the cell editor the cursor move hid, which hands them
    // on to a button. The grid is made the window's control now, so figures typed at once go
    // into the cell under the cursor whenever the window comes back.
    if (!isVisible()) return;
    activateWindow();
    SzTable->setFocus(Qt::OtherFocusReason);
}

void FloatingTableEditor::SzTableTopLeftChangeding() {
    // The cells still belong to the old windowStart_ at this point, which is why the write has to
    // happen before the move. An unmodified window is not written.
    if (!showing_ && Modified()) static_cast<void>(CommitWindow());  // a fault is said; the move goes on
}

void FloatingTableEditor::SzTableTopLeftChanged() {
    // A move along the other axis leaves WindowStart() as it was, such as a C grid scrolled down,
    // and then nothing is read again.
    if (!showing_ && WindowStart() != windowStart_) ShowWindow();
}

void FloatingTableEditor::AddClick() {
    // Inserting renumbers the records behind the window, so typed figures must reach their own
    // records first.
    if (!model_.IsLoaded() || !CommitWindow()) return;
    const std::string name = AskBlankFreeText(Gb(profile_.AddTitle), Gb("请输入企业名称"), model_.EnterpriseNameLimit());
    if (name.empty()) {
        ReturnToGrid();
        return;
    }
    // The new record goes after the current one and never ahead of record 0. With eight records, a
    // cursor on record 3 gives 4, one on the heading (-1) gives 1 and one on the last gives 8,
    // which appends.
    const int at = std::clamp(CurrentRecord() + 1, 1, model_.Count());
    if (!model_.InsertEnterprise(at, name)) return;
    RecordsChanged(at);
    // The explicit call is needed: if the window start has not moved, the scroll handler does not
    // refill, though other records now lie behind the same cells.
    ShowWindow();
    SetModified(true);
}

void FloatingTableEditor::DelClick() {
    if (!model_.IsLoaded() || !CommitWindow()) return;
    const int k = CurrentRecord();
    if (k < 0 || k >= model_.Count()) return;
    // Taken before anything is deleted, as both the refusal and the question show it.
    const std::string name = model_.Name(k);
    if (model_.IsHead(k)) {
        FloatEditorStop("(" + name + ")" + Gb("是小计行,不能删除!"));
        ReturnToGrid();
        return;
    }
    if (ShowCodedMessage(kMsgNone, kMessageYesNo, "%s\n\n%-50s", name.c_str(), Gb("该企业是否删除").c_str()) != kAnswerYes) {
        ReturnToGrid();
        return;
    }
    if (!model_.DeleteEnterprise(k)) return;
    // The record after the deleted one moves into index k and becomes current. Deleting the last
    // of five steps back to 3; deleting the only one gives -1, which RecordsChanged raises to 0.
    RecordsChanged(std::min(k, model_.Count() - 1));
    ShowWindow();
    SetModified(true);
}

// Commits, runs one command on the model, then ends in common steps that show the window, mark the
// table and return the keys. canClip comes back false on every path.
void FloatingTableEditor::SzTableMenuClick(int code, bool& canClip) {
    canClip = false;
    if (!model_.IsLoaded() || !CommitWindow()) return;
    // False when the work files were left as they were (said): nothing became modified.
    bool changed = true;
    switch (FloatingMenuStepOf(type_, code)) {
    // AddClick and DelClick show the window and set the flag themselves, so these two cases return
    // and skip the common ending.
    case FloatingMenuStep::AddEnterprise: AddClick(); return;
    case FloatingMenuStep::DeleteEnterprise: DelClick(); return;
    case FloatingMenuStep::Shift:
        if (!model_.Shift(code, CurrentRecord(), CurrentValue())) {
            // A shift refused for a reason other than a file fault says nothing and only leaves
            // the modified flag alone.
            TellModelFault(kMsgNone);
            changed = false;
        }
        break;
    case FloatingMenuStep::Copy: {
        std::vector<int> lines;
        std::vector<int> across;
        SelectedBlock(lines, across);
        // The block is read from the records and not from the cells, so a selection may reach past
        // the window; the commit above has already put typed figures there.
        const std::optional<DataGridClip> clip = model_.CopyBlock(lines, across);
        if (clip) {
            WriteExchangeFile(SzTable->FileName, EncodeDataGridClip(*clip));
        } else {
            TellModelFault(kMsgNoMemory);
        }
        changed = false;
        break;
    }
    case FloatingMenuStep::Paste: {
        const std::optional<DataGridClip> clip = ReadDataGridClip(SzTable->FileName);
        // No clip file means nothing was copied yet and is passed over in silence; a file that is
        // there but gives no clip is reported.
        if (!clip && files::FileExists(SzTable->FileName)) ShowFileReadFault(SzTable->FileName);
        // Pasting needs both a record and a value under the cursor; on a heading or a caption row
        // nothing happens.
        changed = clip && CurrentRecord() >= 0 && CurrentValue() >= 0;
        if (changed && !model_.PasteBlock(*clip, CurrentRecord(), CurrentValue())) {
            TellModelFault(kMsgNoMemory);
            changed = false;
        }
        break;
    }
    case FloatingMenuStep::Clear:
        if (!model_.ClearValues()) {
            TellModelFault(kMsgNoMemory);
            changed = false;
        }
        break;
    case FloatingMenuStep::RowColCommand: {
        std::string command = FixedTableGrid::AskRowColCommand();
        NormaliseBlanks(command, kBlanksRemoveAll);
        if (command.empty()) break;
        // The limits follow the grid as seen. With 6 values and 200 records, F gives 6 columns and
        // 200 rows, C gives 200 columns and 6 rows.
        const int columns = type_ == 'F' ? model_.ValueCount() : model_.Count();
        const int rows = type_ == 'F' ? model_.Count() : model_.ValueCount();
        THLYS operation(profile_.Dialect);
        std::string prepared;
        if (!operation.PrepareOperation(command, prepared, columns, rows, kRowColAssign)) {
            FloatEditorStop(Gb("命令错"));
            break;
        }
        std::vector<std::int8_t> decimals;
        for (const int d : decimals_) decimals.push_back(static_cast<std::int8_t>(d));
        if (!model_.RunRowCol(operation, decimals)) {
            TellModelFault(kMsgNoMemory);
            changed = false;
        }
        break;
    }
    case FloatingMenuStep::None: return;
    }
    // Runs after a failed command too, so the cells show what the work files now hold.
    ShowWindow();
    if (changed) SetModified(true);
    ReturnToGrid();
}

}  // namespace qv
