/*
 * Lets the user pair the fields of the current task's code structure with those of a source task,
 * then converts a chosen source library along those pairs. Execute loads both structures and fills
 * the two grids before the form is shown. The pairs live as texts in the left grid, where typing,
 * a click on the right grid and the button for pairing everything in order all write. OKClick
 * reads them back, checks them, has a library picked and runs the conversion, leaving the form
 * open for another.
 */
#include "codelib/tools/TDM_DYGX.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "codelib/BaseCodeMapping.h"
#include "controls/grid/TKvlStringGrid.h"
#include "controls/lists/TKvlAutoStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/pickers/TPICK_DB.h"
#include "core/picklists/FilePickList.h"
#include "core/tasks/ScopedTaskFolders.h"
#include "core/text/FormatText.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/Keys.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

// The one column of the left grid the user types in; handlers and MappingTexts address it by this
// number.
constexpr int kMappingCol = 2;

// A field of width 6 is shown as its name followed by [6位].
std::string FieldCaption(const qv::CodeStructureRecord& field) {
    return qv::FormatText(Gb("%s[%d位]").c_str(), field.Name.c_str(), static_cast<int>(field.Width));
}

}  // namespace

TDM_DYGX::TDM_DYGX(QWidget* parent) : ProgressForm(parent) {
    SetCaption(Gb("设置当前代码与来源代码的对应关系"));
    SetKeyPreview(true);
    SetClientSize(620, 470);
    SetFont(qv::ui::MakeFont("宋体", -12));

    HintPanel = new QLabel(this);
    HintPanel->setObjectName("HintPanel");
    HintPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    HintPanel->setGeometry(4, 4, 612, 24);

    auto label = [this](const char* name, const char* caption, int x) {
        auto* l = new QLabel(ToQString(Gb(caption)), this);
        l->setObjectName(name);
        l->setGeometry(x, 34, 200, 20);
        return l;
    };
    Label1 = label("Label1", "当前任务代码结构", 8);
    Label2 = label("Label2", "来源任务代码结构", 340);

    DQ_DMJG = new qv::TKvlAutoStringGrid(this);
    DQ_DMJG->setObjectName("DQ_DMJG");
    DQ_DMJG->setGeometry(4, 56, 324, 366);
    DQ_DMJG->SetFixedGrid(true);
    DQ_DMJG->SetColCount(3);
    DQ_DMJG->SetRowCount(2);
    DQ_DMJG->SetFixedRows(1);
    DQ_DMJG->SetFixedCols(1);
    const int leftWidths[] = {40, 200, 60};
    for (int col = 0; col < 3; ++col) DQ_DMJG->SetColWidths(col, leftWidths[col]);
    DQ_DMJG->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine, qv::goEditing});
    DQ_DMJG->SetDefaultEditMask(qv::myFloat);
    // After an entry the editor moves on to the next cell, so a column of mappings can be typed
    // without the mouse, and it stops at the last one.
    DQ_DMJG->AutoEditNextCell = true;
    DQ_DMJG->NextCellEdit = qv::nc_downright;
    DQ_DMJG->AfterLastCellEdit = qv::lc_stop;

    LY_DMJG = new qv::TKvlStringGrid(this);
    LY_DMJG->setObjectName("LY_DMJG");
    LY_DMJG->setGeometry(336, 56, 280, 366);
    LY_DMJG->SetColCount(2);
    LY_DMJG->SetRowCount(2);
    LY_DMJG->SetFixedRows(1);
    LY_DMJG->SetFixedCols(1);
    LY_DMJG->SetColWidths(0, 40);
    LY_DMJG->SetColWidths(1, 216);
    LY_DMJG->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine, qv::goRowSelect,
                         qv::goDrawFocusSelected});
    LY_DMJG->OnClick = [this] { qv::ui::Guarded([this] { LY_DMJGClick(); }); };

    SXDY = qv::ui::AddButton(this, "SXDY", Gb("全部对应"), QRect(8, 432, 100, 28), [this] { SXDYClick(); });
    SXDY->setToolTip(ToQString(Gb("全部对应(F7)")));
    OK = qv::ui::AddButton(this, "OK", Gb("确定"), QRect(420, 432, 90, 28), [this] { OKClick(); });
    Exit = qv::ui::AddButton(this, "Exit", Gb("退出"), QRect(522, 432, 90, 28), [this] { ExitClick(); });
}

TDM_DYGX::~TDM_DYGX() = default;

void TDM_DYGX::FormCreate() {
    const int ppi = qv::ui::ScreenPixelsPerInch();
    DQ_DMJG->ModifyScaled(ppi, qv::ui::ssBoth);
    LY_DMJG->ModifyScaled(ppi, qv::ui::ssBoth);
    // Titles go into the fixed row 0, which FillGrids does not touch, so setting them once is
    // enough.
    DQ_DMJG->SetCells(0, 0, Gb("序号"));
    DQ_DMJG->SetCells(1, 0, Gb("当前代码"));
    DQ_DMJG->SetCells(kMappingCol, 0, Gb("对应"));
    LY_DMJG->SetCells(0, 0, Gb("序号"));
    LY_DMJG->SetCells(1, 0, Gb("来源代码"));
}

void TDM_DYGX::FormShow() {
    DQ_DMJG->SetAlignCol(0, qv::myCenter);
    LY_DMJG->SetAlignCol(0, qv::myCenter);
    DQ_DMJG->SetAlignCol(1, qv::myLeft);
    LY_DMJG->SetAlignCol(1, qv::myLeft);
    // The field names are locked and the cursor starts in the mapping column, so typing goes
    // straight into a mapping.
    DQ_DMJG->SetEditCol(1, false);
    DQ_DMJG->SetEditCol(kMappingCol, true);
    DQ_DMJG->SetCol(kMappingCol);
    DQ_DMJG->setFocus();
}

void TDM_DYGX::FormKeyPress(char& key) {
    // 27 is Escape. The key is set to 0 to mark it as used before the form closes.
    if (key == 27) {
        key = 0;
        ExitClick();
    }
}

void TDM_DYGX::FormKeyDown(qv::ui::Word& key, qv::ui::TShiftState) {
    if (key == qv::ui::VK_F7) {
        key = 0;
        SXDYClick();
    }
}

// Returns 1 on each path, also when a structure is missing and the form is not shown, so the
// result does not tell whether anything was converted.
int TDM_DYGX::Execute(const qv::TaskRecord& source) {
    EnsureCreated();
    source_ = source;
    // Either structure there but not read (named) would offer mappings to fields it does not know.
    std::optional<qv::CodeLibraryLayout> current = qv::CodeLibraryLayout::OfCurrentTaskOrSay();
    if (!current) return 1;
    current_ = std::move(*current);
    // A structure that was read but holds no fields is a separate case from one that could not be
    // read, and gets its own message.
    if (current_.Count() == 0) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("当前任务没有代码库结构").c_str());
        return 1;
    }
    std::optional<qv::CodeLibraryLayout> sourceLayout = qv::SourceCodeLayout(source_);
    if (!sourceLayout) return 1;
    sourceLayout_ = std::move(*sourceLayout);
    HintPanel->setText(ToQString(Gb("当前任务:") + qv::Context().CurrentTask.Name + Gb(" <- 来源任务:") + source_.Name));
    FillGrids();
    ShowModal();
    return 1;
}

void TDM_DYGX::FillGrids() {
    const int n = current_.Count();
    // One title row plus at least one body row: 5 fields give 6 rows, and none still gives 2, so
    // the fixed row is not left alone in the grid.
    DQ_DMJG->SetRowCount(std::max(n, 1) + 1);
    for (int i = 1; i <= n; ++i) {
        DQ_DMJG->SetCells(0, i, std::to_string(i));
        DQ_DMJG->SetCells(1, i, FieldCaption(current_.Fields[static_cast<std::size_t>(i - 1)]));
        // 0 leaves the field empty. Writing it here also wipes mappings left from an earlier
        // Execute on the same form.
        DQ_DMJG->SetCells(kMappingCol, i, "0");
    }
    const int m = sourceLayout_.Count();
    LY_DMJG->SetRowCount(std::max(m, 1) + 1);
    for (int k = 1; k <= m; ++k) {
        LY_DMJG->SetCells(0, k, std::to_string(k));
        LY_DMJG->SetCells(1, k, FieldCaption(sourceLayout_.Fields[static_cast<std::size_t>(k - 1)]));
    }
    DQ_DMJG->SetRow(1);
    LY_DMJG->SetRow(1);
}

// Entry i - 1 belongs to current field i; blank cells are kept as entries so the positions hold.
std::vector<std::string> TDM_DYGX::MappingTexts() const {
    std::vector<std::string> texts;
    for (int i = 1; i <= current_.Count(); ++i) texts.push_back(DQ_DMJG->GetCells(kMappingCol, i));
    return texts;
}

void TDM_DYGX::FocusMappings() {
    DQ_DMJG->SetCol(kMappingCol);
    DQ_DMJG->setFocus();
}

void TDM_DYGX::LY_DMJGClick() {
    // With one title row, grid row 1 gives source field 1.
    const int k = LY_DMJG->Row() - LY_DMJG->FixedRows() + 1;
    const int row = DQ_DMJG->Row();
    // An empty structure still shows one blank row, and a click there must not write a number for
    // a field that does not exist.
    if (k < 1 || k > sourceLayout_.Count() || row < 1 || row > current_.Count()) return;
    DQ_DMJG->SetCells(kMappingCol, row, std::to_string(k));
}

void TDM_DYGX::SXDYClick() {
    // Pairs by position as far as both sides reach. With 5 current and 3 source fields, rows 1 to
    // 3 receive 1 to 3, and rows 4 and 5 keep what they had.
    const int common = std::min(current_.Count(), sourceLayout_.Count());
    for (int i = 1; i <= common; ++i) DQ_DMJG->SetCells(kMappingCol, i, std::to_string(i));
}

void TDM_DYGX::ExitClick() { Close(); }

void TDM_DYGX::OKClick() {
    const std::vector<std::string> texts = MappingTexts();
    const qv::MappingCheck check = qv::CheckFieldMappings(texts, sourceLayout_.Count());
    // 0 means no row is out of range. Otherwise the number counts from 1 and serves as the grid
    // row directly, since the titles take row 0.
    if (check.OutOfRangeRow != 0) {
        DQ_DMJG->SetRow(check.OutOfRangeRow);
        const int answer = qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNo, Gb("第(%d)行对应关系超界,修改吗?").c_str(),
                                                check.OutOfRangeRow);
        FocusMappings();
        // Yes returns to the faulty row for editing and another answer closes the form; nothing is
        // converted in either case.
        if (answer != qv::kAnswerYes) Close();
        return;
    }
    if (check.Empty()) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("没有设置代码对应关系!").c_str());
        FocusMappings();
        return;
    }

    // The picker lists the context's CODE folder for the context's year: both point at the
    // source task while it runs, and are put back whatever happens in it.
    std::string chosen;
    // Stays 0 both when the source task's folder cannot be used and when nothing is picked, so one
    // test after the block covers both.
    int picked = 0;
    {
        // The scope ends with this block, before the conversion, so ConvertBaseCodeLibrary runs
        // with the current task's folders in place and is told of the source through source_.
        qv::ScopedTaskFolders scope;
        if (!scope.PointAt(source_)) {
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb("来源任务代码库不存在").c_str());
        } else {
            picked = qv::orvenda::PickOneFile(qv::kPickCodeLibraries, chosen, Gb("取基础代码库--选择代码库"));
        }
    }
    if (picked == 0) {
        FocusMappings();
        return;
    }

    // The mapping texts are left as they are, so another library can be converted with the same
    // pairs.
    qv::ConvertBaseCodeLibrary(source_, chosen, sourceLayout_, current_, check.Mappings, RunProgress("取基础代码库"));
    EndProgress();
    FocusMappings();
}

QV_REGISTER_FORM(TDM_DYGX)

}  // namespace orvenda
