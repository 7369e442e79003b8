/*
 * Edits the values of a fixed table as a cube of rows, columns and units, one flat slice at a
 * time. Show3DTableEditor checks the table, reads its headers and units and opens on the first
 * unit; after that the tab picks which dimension is held fixed and the list picks the place in it.
 * A change of either goes through SaveSlice first, which writes the changed slice, drops it or
 * keeps the user where they are. fileFitted_, sliceWhole_ and shown_ carry the outcome of the last
 * load over to the next save.
 */
#include "aggregation/single/crossunitforms/TSWBBJ.h"

#include <algorithm>
#include <cstdio>

#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/headers/SumbrantHeaderLayout.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/single/crossunit/AggUnitColumns.h"
#include "aggregation/tables/data/AggValueFile.h"
#include "aggregation/tables/data/ValueFileFaults.h"
#include "controls/lists/TKvlDataGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/headerlayout/ColumnLayout.h"
#include "core/headerlayout/FitHeaderColumns.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/TablePickList.h"
#include "core/store/r_open.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/tablegrid/FixedTableLayout.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/unitcolumns/HeaderItemFiles.h"
#include "printing/unitcolumns/WorksheetIndicators.h"

namespace qv::sumbrant {

namespace swbbj_detail {

constexpr std::size_t kIndicatorJoin = 58;
const char* const kListLabels[] = {"运行单位:", "  栏指标:", "  行指标:"};
const char* const kListHints[] = {"选择运行单位", "选择栏指标", "选择行指标"};

// The format must take an int and then a string. " %03d.%-40s" with 7 gives " 007." and the text
// padded to 40 bytes; the buffer ends a line at 199 bytes.
std::string Numbered(const char* format, int n, const std::string& text) {
    char line[200];
    std::snprintf(line, sizeof line, format, n, text.c_str());
    return line;
}

bool TaskHasPeriods() { return Context().CurrentPeriod > 0; }

std::string PeriodWord() { return Gb(Context().CurrentTask.PeriodKind == 'Y' ? "月份" : "季度"); }

// Tables count from 1, so 1 gives 'A' and 3 gives 'C'.
char TableLetter(int n) { return static_cast<char>('A' + n - 1); }

// A slice of an open file that did not read whole: a file cut short of the units its header
// counts (cut while the editor was open) is damaged, anything else a read that failed.
void SaySliceUnread(const std::string& folder, const std::string& name) {
    // The file is opened afresh to tell the two cases apart. One that no longer opens falls to the
    // read fault, since its records cannot be counted.
    r_open probe;
    if (probe.Open(name, folder, kAccessRead) > 0 && !probe.HoldsItsRecords()) {
        ShowFileStructureFault(folder + name);
    } else {
        ShowFileReadFault(folder + name);
    }
}

}  // namespace swbbj_detail

using ui::ToQString;

TSWBBJ::TSWBBJ(QWidget* parent)
    : FixedTableEditor(parent, {.caption = "三维表编辑",
                                .helpContext = 21200,
                                .width = 632,
                                .height = 453,
                                .sayCommandFault = false,
                                .dialect = RowColDialect::Aggregation}) {
    AddTitleRow(QRect(150, 4, 330, 24), QRect(606, 4, 24, 24), 124, false);
    OK = ui::AddToolButton(this, "OK", Gb("存盘"), "", QRect(4, 4, 50, 24), [this] { OKClick(); });
    Exit = ui::AddToolButton(this, "Exit", Gb("退出"), "", QRect(56, 4, 50, 24), [this] { ExitClick(); });

    BjTab = new TCEOTabControl(this);
    BjTab->setObjectName("BjTab");
    // Only the tab strip: the list, the grid and the panels lie beside and below it.
    BjTab->setGeometry(1, 32, 296, 26);
    // The order of the captions fixes the tab indexes 0 to 2. tab_ also indexes kListLabels and
    // kListHints and is cast to CubeView in SaveSlice, so a new order has to be made in all of
    // these places.
    for (const char* caption : {"汇总表", "工作表", "明细表"}) BjTab->AddTab(Gb(caption));
    BjTab->UseTabMarks();
    BjTab->OnChanging = [this](bool& allow) { ui::Guarded([&] { BjTabChanging(allow); }); };
    BjTab->OnChange = [this] { ui::Guarded([this] { BjTabChange(); }); };

    Label1 = new QLabel(ToQString(Gb(swbbj_detail::kListLabels[0])), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(300, 34, 70, 22);
    ChioseList = new QComboBox(this);
    ChioseList->setObjectName("ChioseList");
    ChioseList->setGeometry(372, 34, 256, 22);
    // This signal also fires when code changes the list, which is why FillChoiceList and
    // BjTabChanging block it while they rebuild or empty the list.
    connect(ChioseList, &QComboBox::currentIndexChanged, this, [this] { ui::Guarded([this] { ChioseListChange(); }); });

    AddValueGrid(QRect(4, 60, 624, 330));

    AddStatusLine(this, DqMc, DqDat, QRect(4, 394, 300, 22), QRect(308, 394, 320, 22));
}

TSWBBJ::~TSWBBJ() = default;

void TSWBBJ::FormCreate() {
    FixedTableEditor::FormCreate();
    // Header widths count characters, and LayOutSlice multiplies them by this value. With an "A" 7
    // pixels wide it is 8, and a column of width 10 becomes 80 pixels.
    charWidth_ = QFontMetrics(SzTable->font()).horizontalAdvance("A") + 1;
}

// The grid and the status line keep a wider margin than the other editors'.
void TSWBBJ::SpreadOver(int w, int h) {
    DqMc->move(4, h - 8 - DqMc->height());
    DqDat->setGeometry(DqMc->width() + 8, DqMc->y(), w - DqMc->width() - 14, DqDat->height());
    SzTable->setGeometry(4, SzTable->y(), w - 8, DqMc->y() - 4 - SzTable->y());
    Zbt->move((w - Zbt->width()) / 2, Zbt->y());
    Arrow->move(w - 2 - Arrow->width(), Arrow->y());
    Je->move(Arrow->x() - 2 - Je->width(), Je->y());
    ChioseList->move(w - 4 - ChioseList->width(), ChioseList->y());
    Label1->move(ChioseList->x() - 2 - Label1->width(), Label1->y());
}

void TSWBBJ::FormShow() {
    // Show3DTableEditor has already loaded a unit slice with tab_ at 0, so the strip is put on the
    // same tab at each showing.
    BjTab->SetTabIndex(0);
    BjTab->MarkCurrentTab();
    FixedTableEditor::FormShow();
}

CubeShape TSWBBJ::Shape() const {
    // Negative counts in the record become 0. The number of units comes from the list just read
    // and not from the value file, which is fitted to this shape later.
    return {std::max<int>(record_.Rows, 0), std::max<int>(record_.Columns, 0), static_cast<int>(units_.size())};
}

std::string TSWBBJ::ValueFileName() const {
    std::string name;
    AggDataFileName(table_, resultName_, name);
    return name;
}

void TSWBBJ::Show3DTableEditor(int table, const std::string& resultName) {
    EnsureCreated();
    table_ = table;
    resultName_ = resultName;
    if (swbbj_detail::TaskHasPeriods()) {
        char caption[200];
        if (!resultName_.empty()) {
            std::snprintf(caption, sizeof caption, Gb("三维表编辑--%s%s统计结果").c_str(), resultName_.c_str(),
                          swbbj_detail::PeriodWord().c_str());
        } else {
            std::snprintf(caption, sizeof caption, Gb("三维表编辑--%02d%s报表").c_str(), Context().CurrentPeriod,
                          swbbj_detail::PeriodWord().c_str());
        }
        SetCaption(caption);
    }
    const auto say = [](const std::string& gb) { ShowPrompt(kPromptPlain, kMessageError, "%s", gb.c_str()); };
    record_ = TableParamRecord{};
    std::string unread;
    // A failed read is told by unread; the return value is not used here.
    ReadPickedTable(kPickAggTables, table_, record_, &unread);
    if (!unread.empty()) {
        ShowFileReadFault(unread);
        return;
    }
    if (record_.Type != 'X') {
        say(Gb("浮动表不能使用该功能"));
        return;
    }
    const int complete = CheckAggTableParameters(kAggTableKind, table_, record_, &unread);
    if (!unread.empty()) {
        ShowFileReadFault(unread);
        return;
    }
    if (complete != 1) {
        ShowPrompt(kPromptPlain, kMessageError, Gb("(%c)表报表参数不全,不能编辑").c_str(), swbbj_detail::TableLetter(table_));
        return;
    }
    columns_.clear();
    rows_.clear();
    units_.clear();
    // The visible width of the grid in characters: 624 pixels at 8 each give 78. The lower bound
    // of 1 keeps the division from a zero width.
    const int lineWidth = SzTable->viewport()->width() / std::max(charWidth_, 1);
    const std::string columnHeader = AggColumnHeaderName(kAggTableKind, table_, record_.Type);
    // A header that is there but did not read is said, not taken for a missing one.
    if (FitHeaderColumns(columnHeader, Context().ParaFolder, columns_, record_.Columns, fitted_, lineWidth) < 0) {
        ShowFileReadFault(files::JoinWindowsPath(Context().ParaFolder, columnHeader));
        return;
    }
    if (columns_.empty()) {
        say(Gb("没有横表头"));
        return;
    }
    const std::string rowHeader = AggRowHeaderName(kAggTableKind, table_, record_.Type);
    bool rowsWhole = true;
    const bool rowsRead = ::orvenda::ReadRowItemFile(rowHeader, Context().ParaFolder, rows_, &rowsWhole);
    if (!rowsWhole) {
        ShowFileReadFault(files::JoinWindowsPath(Context().ParaFolder, rowHeader));
        return;
    }
    if (!rowsRead || rows_.empty()) {
        say(Gb("没有纵表头"));
        return;
    }
    if (!ReadShownUnits(Context().ParaFolder, units_)) return;
    // Without running units there is no record to show or write.
    if (units_.empty()) {
        say(Gb("没有运行单位"));
        return;
    }
    // From here on the units carry their list names, which serve as entries of the choice list, as
    // column captions in the column slice and as row captions in the row slice.
    for (RunningUnitRecord& unit : units_) unit.Name = UnitListName(unit.Name);

    tableColumnDecimals_.clear();
    for (const HeaderColumnItem& item : columns_) {
        // Items with other attributes get no entry, so entry c - 1 belongs to value column c and
        // not to header item c.
        if (item.Attrib == 'F' || item.Attrib == 'N') tableColumnDecimals_.push_back(static_cast<std::int8_t>(item.Decimals()));
    }
    // Cut or filled up to the record's column count: 4 entries for 6 columns get two zeros. The
    // rows below are treated the same way, and TableRows uses that length as the number of rows
    // that take values.
    tableColumnDecimals_.resize(static_cast<std::size_t>(Shape().columns), 0);
    tableRowDecimals_.clear();
    for (const HeaderRowItem& row : rows_) {
        // The low byte of Dec alone counts as decimals, so 0x0102 gives 2. Caption rows hold no
        // values and get no entry, which keeps entry r - 1 with value row r.
        if (!row.IsCaptionRow()) tableRowDecimals_.push_back(static_cast<std::int8_t>(row.Dec & 0xFF));
    }
    tableRowDecimals_.resize(static_cast<std::size_t>(Shape().rows), 0);

    tab_ = 0;
    FillChoiceList(0);
    // A file that did not fit or read (said) opens no editor: its cells would stand empty.
    if (!ShowUnitSlice(1)) return;
    // SaveSlice writes to the slice at index_ and ChioseListChange compares with it, so it has to
    // name the entry now on screen before the dialog takes input.
    index_ = ChioseList->currentIndex();
    ShowModal();
}

void TSWBBJ::ShowTitle() { ShowTitles(record_); }

void TSWBBJ::FillChoiceList(int tab) {
    // Unblocked, clearing and choosing an entry would call ChioseListChange in the middle of the
    // fill, and that would save and load slices.
    const QSignalBlocker quiet(ChioseList);
    ChioseList->clear();
    std::vector<std::string> lines;
    if (tab == 0) {
        for (std::size_t i = 0; i < units_.size(); ++i) {
            lines.push_back(swbbj_detail::Numbered(" %03d.%-40s", static_cast<int>(i) + 1, units_[i].Name));
        }
    } else if (tab == 1) {
        const std::vector<std::string> names = ::orvenda::IndicatorCaptions(columns_, swbbj_detail::kIndicatorJoin);
        for (std::size_t i = 0; i < names.size(); ++i) {
            lines.push_back(swbbj_detail::Numbered(" %03d.%-60s", static_cast<int>(i) + 1, names[i]));
        }
    } else {
        int n = 0;
        for (const HeaderRowItem& row : rows_) {
            // Caption rows use up no number, so entry n is value row n: a caption followed by two
            // value rows is listed as 001 and 002.
            if (row.IsCaptionRow()) continue;
            lines.push_back(swbbj_detail::Numbered(" %03d.%-60s", ++n, FixedTableRowTitle(row.Caption)));
        }
    }
    for (const std::string& line : lines) ChioseList->addItem(ToQString(line));
    if (ChioseList->count() > 0) ChioseList->setCurrentIndex(0);
}

std::vector<TSWBBJ::SliceRow> TSWBBJ::TableRows() const {
    std::vector<SliceRow> rows;
    std::size_t valued = 0;
    for (const HeaderRowItem& item : rows_) {
        SliceRow row;
        row.caption = FixedTableRowTitle(item.Caption);
        row.number = item.IsCaptionRow() ? std::string() : item.Number;
        // A numbered row beyond the table's rows has no place in the record.
        row.valued = !item.IsCaptionRow() && valued < tableRowDecimals_.size();
        if (!item.IsCaptionRow()) ++valued;
        rows.push_back(std::move(row));
    }
    return rows;
}

// Sets up the grid for one slice, with its size, captions and heading but no values. It returns
// false if the heading could not be laid out; the callers then read no values.
bool TSWBBJ::LayOutSlice(std::vector<HeaderColumnItem> items, const std::vector<SliceRow>& rows, const char* layoutFault) {
    TKvlDataGrid& grid = *SzTable;
    // A second item with the attribute 'L' is the row number column. It stays fixed beside the
    // captions, so the values start in grid column 2 instead of 1.
    const bool rowNumbers = items.size() >= 2 && items[1].Attrib == 'L';
    const int fixedColumns = rowNumbers ? 2 : 1;
    std::vector<int> widths;
    for (const HeaderColumnItem& item : items) {
        // Items with the attribute 'Z' get no grid column, but they stay in items for the header
        // layout below.
        if (item.Attrib != 'Z') widths.push_back(item.Width * charWidth_);
    }
    // At least one data column is kept: a header with a single caption column gives 2 grid
    // columns, and the added one takes the default width.
    const int gridColumns = std::max(static_cast<int>(widths.size()), fixedColumns + 1);
    widths.resize(static_cast<std::size_t>(gridColumns), grid.DefaultColWidth());
    dataColumns_ = gridColumns - fixedColumns;
    firstDataColumn_ = fixedColumns;
    // With 2 fixed columns and fitted_ at 6, 8 columns are asked for, or fewer if the grid has
    // fewer; a fitted_ below 1 counts as 1.
    const int visible = std::min(gridColumns, fixedColumns + std::max(fitted_, 1));

    const bool numberRow = record_.Structure == 'Y';
    const int fixedRows = numberRow ? 2 : 1;
    ClearFixedTableGrid(grid);
    grid.ClearEditCol();
    grid.SetColCount(gridColumns);
    grid.SetRowCount(fixedRows + static_cast<int>(rows.size()));
    grid.SetFixedCols(fixedColumns);
    grid.SetFixedRows(fixedRows);
    grid.SetAlignCol(0, myLeft);
    if (rowNumbers) grid.SetAlignCol(1, myCenter);
    ShowTitle();
    // labels_ is indexed by grid row, so the fixed rows need empty entries in front. With two
    // fixed rows the first caption stands at labels_[2].
    labels_.assign(static_cast<std::size_t>(fixedRows), std::string());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = fixedRows + static_cast<int>(i);
        labels_.push_back(rows[i].caption);
        grid.SetCells(0, r, rows[i].caption);
        if (rowNumbers) grid.SetCells(1, r, rows[i].number);
        grid.SetEditRow(r, rows[i].valued);
    }
    if (numberRow) {
        for (int c = fixedColumns; c < gridColumns; ++c) grid.SetCells(c, 1, std::to_string(c - fixedColumns + 1));
    }
    std::vector<HeaderCellText> captions;
    const int lines = sumbrant::LayoutHeaderLevels(items, captions, 0);
    if (lines == 0) {
        ShowColumnHeading(grid, widths, visible, {}, 1);
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb(layoutFault).c_str());
        for (int r = 0; r < grid.RowCount(); ++r) grid.SetEditRow(r, false);
        // The modified mark is cleared along with the closing of the rows, so that SaveSlice has
        // nothing to write from a grid without a proper heading.
        grid.SetMyModify(false);
        return false;
    }
    ShowColumnHeading(grid, widths, visible, captions, lines);
    return true;
}

// Loads the values of one slice into a grid that LayOutSlice has set up; index counts from 0. It
// returns true if the file fits and the slice read whole, and otherwise leaves the rows closed to
// typing.
bool TSWBBJ::ShowSliceValues(CubeView view, int index) {
    const std::string name = ValueFileName();
    if (view == CubeView::Unit || !fileFitted_) {
        // The file takes the table's shape and one record per unit; without that no values show
        // and nothing can be written. The other slices fit only a file the unit slice could not,
        // so that a file that stays unfit is said again rather than shown as empty cells.
        fileFitted_ = !name.empty() && AggValueFile::Fit(Shape().rows, Shape().columns, Shape().units, name, Context().DataFolder) == 1;
    }
    std::vector<double> values;
    sliceWhole_ = true;
    ShownFile shown;
    // The file is noted before it is opened and read. A note that fails counts as a slice that did
    // not read whole.
    if (fileFitted_ && !shown.Note(Context().DataFolder + name)) {
        sliceWhole_ = false;  // said
    } else if (fileFitted_) {
        AggValueFile file;
        const AggValueFile::State state = file.Open(name, Context().DataFolder, false);
        if (state == AggValueFile::State::Open) {
            values = ReadCubeSlice(file, view, index, Shape(), &sliceWhole_);
            if (!sliceWhole_) swbbj_detail::SaySliceUnread(Context().DataFolder, name);
            // Other clerks and runs write other cells of the file meanwhile: only the slice's
            // own decide whether the save goes in.
            shown.ShowsPart(ShownPart([name, folder = Context().DataFolder, view, index,
                                       shape = Shape()] { return CubeSliceNow(name, folder, view, index, shape); },
                                      ShownPart::kReopenAdvice));
            // What was just read becomes the state that a later save is compared with.
            shown.Part().Note(ShownUnitBytes(file.Rows(), file.Columns(), values));
        } else {
            sliceWhole_ = false;
            // A state other than Open that ShowValueFileFault does not report is still said, as a
            // plain read fault.
            if (!ShowValueFileFault(file, state, Context().DataFolder, name)) ShowFileReadFault(Context().DataFolder + name);
        }
    }
    // Cells of a slice that did not read whole are shown as nothing, not as what they lost, and
    // take no typing: what was typed there could never be saved.
    if (!sliceWhole_) values.clear();
    ShowLoadedValues(values);
    if (fileFitted_ && sliceWhole_) {
        // Replaced on a full success alone. After a failure shown_ keeps its former content, but
        // fileFitted_ or sliceWhole_ is then false and SaveSlice turns back before using it.
        shown_ = std::move(shown);
        return true;
    }
    for (int r = 0; r < SzTable->RowCount(); ++r) SzTable->SetEditRow(r, false);
    return false;
}

bool TSWBBJ::ShowUnitSlice(int u) {
    rowDecimals_ = tableRowDecimals_;
    columnDecimals_ = tableColumnDecimals_;
    if (!LayOutSlice(columns_, TableRows(), "横表头错")) return false;
    // The callers count units from 1 and the cube from 0; the column and row slices make the same
    // step.
    return ShowSliceValues(CubeView::Unit, u - 1);
}

bool TSWBBJ::ShowColumnSlice(int c) {
    const int item = ::orvenda::IndicatorItem(columns_, c);
    // Takes over the caption item and, if there is one, the row number item, by the same 'L' test
    // that LayOutSlice makes. columns_ is not empty here, as the editor does not open without a
    // column header.
    std::vector<HeaderColumnItem> items(columns_.begin(), columns_.begin() + (columns_.size() >= 2 && columns_[1].Attrib == 'L' ? 2 : 1));
    const std::int8_t decimals =
        c >= 1 && c <= static_cast<int>(tableColumnDecimals_.size()) ? tableColumnDecimals_[static_cast<std::size_t>(c - 1)] : 0;
    for (const RunningUnitRecord& unit : units_) {
        // Each unit gets a copy of the chosen indicator's item, so its column keeps that
        // indicator's width. With 3 units and a row number column, items ends up with 5 entries.
        HeaderColumnItem column = item >= 0 ? columns_[static_cast<std::size_t>(item)] : HeaderColumnItem{};
        column.Caption = unit.Name;
        // The unit names stand side by side on one level, whatever level the indicator had in the
        // table's own header.
        column.Layer = 1;
        // An item left with 'Z' would get no width in LayOutSlice, and the grid would lack that
        // unit's column.
        if (column.Attrib != 'F' && column.Attrib != 'N') column.Attrib = 'N';
        items.push_back(std::move(column));
    }
    rowDecimals_ = tableRowDecimals_;
    columnDecimals_.assign(units_.size(), decimals);
    if (!LayOutSlice(items, TableRows(), "运行单位错")) return false;
    return ShowSliceValues(CubeView::Column, c - 1);
}

bool TSWBBJ::ShowRowSlice(int r) {
    std::vector<SliceRow> rows;
    // Here the units are the rows, numbered from 1 and all open to typing, under the table's own
    // column header.
    for (std::size_t i = 0; i < units_.size(); ++i) rows.push_back({units_[i].Name, std::to_string(i + 1), true});
    const std::int8_t decimals =
        r >= 1 && r <= static_cast<int>(tableRowDecimals_.size()) ? tableRowDecimals_[static_cast<std::size_t>(r - 1)] : 0;
    // The fixed row's decimals hold for all units, so the same number is repeated once per unit; a
    // row outside the list gets 0.
    rowDecimals_.assign(units_.size(), decimals);
    columnDecimals_ = tableColumnDecimals_;
    if (!LayOutSlice(columns_, rows, "横表头错")) return false;
    return ShowSliceValues(CubeView::Row, r - 1);
}

// Returns 0 when nothing is left to save, 78 when the user drops the changes and 67 when the slice
// must stay, by choice or because it could not be saved. On 78 the modified mark is still set, and
// the callers clear it.
int TSWBBJ::SaveSlice(bool ask) {
    TKvlDataGrid& grid = *SzTable;
    if (!grid.MyModify()) return 0;
    if (ask) {
        std::string line;
        // The line names the slice being left. When the list has changed it already stands on the
        // new entry, so the text is taken at index_ and not at the current index.
        if (index_ >= 0 && index_ < ChioseList->count()) ui::TryFromQString(ChioseList->itemText(index_), line);
        NormaliseBlanks(line, kBlanksRemoveAll);
        const int answer = ShowPrompt(kPromptPlain, kMessageYesNoCancel, Gb(" %-50s\n\n(%c)表数据被修改,存盘吗?").c_str(),
                                      line.c_str(), swbbj_detail::TableLetter(table_));
        if (answer == 'N') return 78;
        if (answer != 'Y') return 67;
    }
    const std::string name = ValueFileName();
    if (!fileFitted_) {
        // The table's cells would land in a file of another shape.
        ShowFileStructureFault(Context().DataFolder + name);
        return 67;
    }
    if (!sliceWhole_) {
        // Cells the read lost show as 0; saved, they would overwrite what the file holds.
        ShowFileReadFault(Context().DataFolder + name);
        return 67;
    }
    const std::vector<double> values = ValueGrid().Values();
    // Nothing is written unless this succeeds, and the typed values then stay in the grid. Once it
    // succeeds, the hold is passed to the write and ends below in Saved or Release.
    if (!shown_.HoldUnchanged()) return 67;
    const SliceWrite written =
        WriteCubeSlice(name, Context().DataFolder, static_cast<CubeView>(tab_), index_, Shape(), values, shown_.Hold());
    if (written == SliceWrite::Written) {
        shown_.Saved();
        const SliceSize size = CubeSliceSize(static_cast<CubeView>(tab_), Shape());
        const std::size_t cells = static_cast<std::size_t>(size.rows) * static_cast<std::size_t>(size.columns);
        // The bytes just written become the new state to compare with, so a second save of the
        // same slice is not measured against the first read. The count is taken from the slice's
        // size, 60 cells for 12 rows and 5 columns, and values must hold at least that many.
        shown_.Part().Note(ShownUnitBytes(Shape().rows, Shape().columns, std::span(values).first(cells)));
    } else {
        shown_.Release();
    }
    if (written != SliceWrite::Written) {
        // The values stay on screen, still to be saved; the file is as it was.
        if (written == SliceWrite::Unread) {
            ShowFileReadFault(Context().DataFolder + name);
        } else {
            ShowFileWriteFault(Context().DataFolder + name);
        }
        return 67;
    }
    grid.SetMyModify(false);
    return 0;
}

void TSWBBJ::ChioseListChange() {
    const int chosen = ChioseList->currentIndex();
    // An emptied list gives -1 and is passed over. Setting the list back to index_ also ends here,
    // so it starts no second save.
    if (chosen < 0 || chosen == index_) return;
    const int answer = SaveSlice(true);
    if (answer == 67) {
        PutListBack(*ChioseList, index_);
        return;
    }
    if (answer == 78) SzTable->SetMyModify(false);
    // Moved after the save, because SaveSlice writes to the slice that index_ names.
    index_ = chosen;
    if (!ShowSlice(chosen + 1)) return;
    SzTable->setFocus();
}

// n counts from 1 in all three views. A false result tells the callers not to set the focus, as
// the form has been closed.
bool TSWBBJ::ShowSlice(int n) {
    const bool shown = tab_ == 0 ? ShowUnitSlice(n) : tab_ == 1 ? ShowColumnSlice(n) : ShowRowSlice(n);
    // A slice that did not read (said) is not shown, as when the editor opens: the editor goes.
    // What was typed before was saved or dropped as the slice was left.
    if (!shown) Close();
    return shown;
}

void TSWBBJ::BjTabChanging(bool& allowChange) {
    // The tab has not changed yet, so tab_, index_ and the list still describe the slice to be
    // saved. On 67 the change is refused and all three stay as they are.
    const int answer = SaveSlice(true);
    if (answer == 67) {
        allowChange = false;
        SzTable->setFocus();
        return;
    }
    if (answer == 78) SzTable->SetMyModify(false);
    BjTab->SetImage(BjTab->TabIndex(), 0);
    const QSignalBlocker quiet(ChioseList);
    // Emptied because its entries belong to the tab being left; BjTabChange fills it again for the
    // new one.
    ChioseList->clear();
}

void TSWBBJ::BjTabChange() {
    // Keeps tab_ within the three labels and hints, so that an index of -1 is taken as 0.
    tab_ = std::clamp(BjTab->TabIndex(), 0, 2);
    BjTab->SetImage(tab_, 1);
    FillChoiceList(tab_);
    Label1->setText(ToQString(Gb(swbbj_detail::kListLabels[tab_])));
    ChioseList->setToolTip(ToQString(Gb(swbbj_detail::kListHints[tab_])));
    // FillChoiceList has chosen the first entry with its signal blocked, so index_ is set by hand
    // and the first slice is loaded by a direct call.
    index_ = 0;
    if (!ShowSlice(1)) return;
    SzTable->setFocus();
}

QV_REGISTER_FORM(TSWBBJ)

}  // namespace qv::sumbrant
