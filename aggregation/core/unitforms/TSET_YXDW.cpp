/*
 * Edits the current task's running units in a grid, one unit a row. ShowRunningUnits loads the
 * list and opens the form only when it could be held and read; FormShow fills the grid from
 * units_. From then on the grid leads: saving, writing a block and printing go through ReadGrid,
 * which rebuilds units_ from the rows. A failed load leaves its message in unread_, and while that
 * is set saving and printing repeat it and stop. holds_ keeps the list file from the read across
 * the saves, and the grid's modified flag decides whether closing asks.
 */
#include "aggregation/core/unitforms/TSET_YXDW.h"

#include <algorithm>

#include <QtWidgets/QToolButton>

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/print/SumbrantParameterPrint.h"
#include "aggregation/core/unitforms/TViewYXDW.h"
#include "aggregation/core/unitforms/WriteAggTempBlockFile.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/core/units/RunningUnitRules.h"
#include "controls/lists/DirectionArrow.h"
#include "controls/lists/ParaEditGrid.h"
#include "core/blocks/BlockFile.h"
#include "core/context/TaskContext.h"
#include "core/defpageui/GridCells.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/TableParamRecord.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace {

constexpr int kUnitsClipKind = 11;
constexpr std::string_view kUnitsClipFile = "HXC.@@@";

}  // namespace

TSET_YXDW::TSET_YXDW(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("运行单位设置"));
    SetHelpContext(26400);
    SetKeyPreview(true);
    SetCloseOnEscape(true);
    SetPosition(ui::poScreenCenter);
    SetFont(ui::MakeFont("宋体", -12));
    SetClientSize(540, 440);

    const int top = 4;
    Getfile = ui::AddToolButton(this, "Getfile", Gb("读文件"), Gb("读文件"), QRect(4, top, 64, 30), this,
                                &TSET_YXDW::GetfileClick);
    WriteFile = ui::AddToolButton(this, "WriteFile", Gb("写文件"), Gb("写文件"), QRect(70, top, 64, 30), this,
                                  &TSET_YXDW::WriteFileClick);
    Printfile = ui::AddToolButton(this, "Printfile", Gb("打印"), Gb("打印"), QRect(136, top, 64, 30), this,
                                  &TSET_YXDW::PrintfileClick);
    Save = ui::AddToolButton(this, "Save", Gb("存盘"), Gb("存盘"), QRect(202, top, 64, 30), this, &TSET_YXDW::SaveClick);
    Arrow = ui::AddToolButton(this, "Arrow", "", Gb("方向"), QRect(268, top, 30, 30), this, &TSET_YXDW::ArrowClick);
    Exit = ui::AddToolButton(this, "Exit", Gb("退出"), Gb("退出"), QRect(300, top, 64, 30), this, &TSET_YXDW::ExitClick);

    SzTable = new ParaEditGrid(this);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(4, 40, 532, 396);
    SzTable->SetOptions(SzTable->Options() << goEditing);
    SzTable->AutoEditNextCell = true;
    SzTable->NextCellEdit = nc_upleft;  // opening turns it once, to the right
    SzTable->OnAddRow = [this](int row) { ui::Guarded([&] { SzTableAddRow(row); }); };
}

void TSET_YXDW::FormCreate() {
    GridCells cells(*SzTable);
    cells.LayOut({{Gb("序号"), 40, CellAlign::Center},
                  {Gb("  名    称"), 335, CellAlign::Left, RunningUnitRecord::kNameWidth - 1},
                  {Gb("  编    码"), 121, CellAlign::Left, RunningUnitRecord::kCodeWidth - 1}},
                 1, 0, ui::ScreenPixelsPerInch());
    cells.SetClip(kUnitsClipKind, kNameColumn);
    SzTable->FileName = Context().TempFolder + std::string(kUnitsClipFile);
}

int TSET_YXDW::DataRows() const { return SzTable->RowCount() - SzTable->FixedRows(); }

bool TSET_YXDW::LoadUnits() {
    units_.clear();
    unread_.clear();
    // Set whatever the outcome: FormShow reads only while this is false, so a list
    // ShowRunningUnits has read is not read again.
    loaded_ = true;
    const std::string file = JoinPath(kRunningUnitFile, Context().ParaFolder);
    // The hold is taken before the read. The other way round, another program could change the
    // file between the two, and units_ would be older than the file held.
    holds_.Discard();
    if (holds_.Keep(file) == WorkCopies::Made::Held) {
        unread_ = FileInUseOpenText(file);
    } else if (const RunningUnitList list = ReadRunningUnitFile(Context().ParaFolder); list.State == UnitFileState::Refused) {
        unread_ = UnitListFaultText(list, file);
    } else {
        units_ = list.Units;
        return true;
    }
    ShowPrompt(kPromptPlain, kMessageError, "%s", unread_.c_str());
    return false;
}

void TSET_YXDW::ShowRunningUnits() {
    EnsureCreated();
    // An empty list over units that did not read would look like none, and be saved as none.
    if (!LoadUnits()) {
        // The file may be held already although its content was refused, and no form will stand to
        // need it.
        holds_.Discard();
        return;
    }
    ShowModal();
}

void TSET_YXDW::FormShow() {
    // Shown without ShowRunningUnits (a layout walk), the list is read here; one that did not
    // read shows empty and refuses every save.
    if (!loaded_) (void)LoadUnits();
    SzTable->XzMarkClear();
    // At least one data row is kept for typing: no units still give the fixed row and one empty
    // row.
    SzTable->SetRowCount(SzTable->FixedRows() + std::max<int>(static_cast<int>(units_.size()), 1));
    for (int r = 1; r < SzTable->RowCount(); ++r) {
        // Here held means that the row has a unit. With no units, row 1 tests 1 <= 0 and gets
        // empty cells. Row r shows units_[r - 1], which counts on a single fixed row.
        const bool held = r <= static_cast<int>(units_.size());
        SzTable->SetCells(0, r, std::to_string(r));
        SzTable->SetCells(kNameColumn, r, held ? units_[static_cast<std::size_t>(r - 1)].Name : "");
        SzTable->SetCells(kCodeColumn, r, held ? units_[static_cast<std::size_t>(r - 1)].Code : "");
    }
    SzTable->SetRow(1);
    SzTable->SetCol(kNameColumn);
    SzTable->SetMyModify(false);
    SzTable->setFocus();
    SzTable->GridINI(1);
    // Also gives the button, created without a caption, its picture.
    ArrowClick();
}

void TSET_YXDW::SzTableAddRow(int row) { SzTable->SetCells(0, row, std::to_string(row)); }

void TSET_YXDW::ArrowClick() { TurnDirection(*SzTable, *Arrow); }

void TSET_YXDW::ReadGrid() {
    SzTable->HideEdit(false);
    units_.clear();
    for (int r = SzTable->FixedRows(); r < SzTable->RowCount(); ++r) {
        // The 0 is the combination order, which has no column here, so a list saved from the grid
        // loses the orders set before.
        units_.push_back({SzTable->GetCells(kNameColumn, r), SzTable->GetCells(kCodeColumn, r), 0});
    }
}

// The current row moves before the grid shrinks, so it never points past the end: with 5 rows and
// row 4 current, row 3 becomes current and 4 rows stay. Callers come here only when the empty row
// was not the only one; otherwise the selection would land on the header.
void TSET_YXDW::DropLastGridRow() {
    const int last = SzTable->RowCount() - 1;
    if (SzTable->Row() == last) SzTable->SetRow(last - 1);
    SzTable->SetRowCount(last);
}

int TSET_YXDW::SaveRunningUnits() {
    if (!unread_.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", unread_.c_str());
        return kAnswerCancel;
    }
    ReadGrid();
    const std::string file = JoinPath(kRunningUnitFile, Context().ParaFolder);
    const UnitSave save = SaveRunningUnitList(Context().ParaFolder, units_, holds_.HoldOf(file));
    // Looked at before the answer, so the empty row leaves the grid even when the save itself was
    // refused.
    if (save.DroppedLastRow) DropLastGridRow();
    if (save.Answer == kAnswerYes) {
        SzTable->SetMyModify(false);
        // The commit carried the hold over to the file saved: held on for the next save.
        if (holds_.KeepAgain(file) == WorkCopies::Made::Held) unread_ = FileWriteFaultText(file);
    }
    // The answer is still yes when the file could not be held again; unread_ then makes the next
    // save refuse with that message.
    return save.Answer;
}

void TSET_YXDW::SaveClick() { SaveRunningUnits(); }

// A single empty row ends this silently, before any block is written or a name asked for.
// Otherwise the units go into the work block in TEMP first, and only if that succeeded is it saved
// under a typed name.
void TSET_YXDW::WriteFileClick() {
    ReadGrid();
    const TrailingRow trailing = DropTrailingEmptyUnit(units_);
    if (trailing == TrailingRow::OnlyRow) return;
    if (trailing == TrailingRow::Dropped) DropLastGridRow();
    if (!WriteRunningUnitWorkBlock(Context().TempFolder, units_)) return;
    WriteAggTempBlockFile(kRecordBlockExtension);
}

void TSET_YXDW::PrintfileClick() {
    // The list that did not read shows empty: said again, and no empty list printed.
    if (!unread_.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", unread_.c_str());
        return;
    }
    TableParamRecord title;
    title.MainTitle = Gb("汇总运行单位");
    ReadGrid();
    auto preview = ui::NewForm<TCSPreForm>();
    preview->PreviewRunningUnitList(units_, title);
}

void TSET_YXDW::GetfileClick() {
    ReadGrid();
    auto source = ui::NewForm<TViewYXDW>();
    // TakeUnits changes the grid itself and returns its new number of data rows, or 0 with the
    // grid untouched, which must not mark the list as modified. units_ is stale afterwards until
    // the next ReadGrid.
    const int rows = source->TakeUnits(DataRows(), SzTable);
    source.reset();
    if (rows <= 0) return;
    SzTable->SetMyModify(true);
    SzTable->setFocus();
    SzTable->SetRow(1);
    SzTable->SetCol(kNameColumn);
}

void TSET_YXDW::ExitClick() { Close(); }

// An unchanged list closes without a question. Answering yes closes only if the save went in: with
// twin codes SaveRunningUnits returns kAnswerCancel and the form stays open with its changes.
// Answering no leaves canClose as it came.
void TSET_YXDW::FormCloseQuery(bool& canClose) {
    if (!SzTable->MyModify()) return;
    const int answer = ShowPrompt(kPromptPlain, kMessageYesNoCancel, "%s", Gb("数据被修改,是否存盘?").c_str());
    if (answer == kAnswerCancel) canClose = false;
    if (answer == kAnswerYes && SaveRunningUnits() == kAnswerCancel) canClose = false;
}

QV_REGISTER_FORM(TSET_YXDW)

}  // namespace qv::sumbrant
