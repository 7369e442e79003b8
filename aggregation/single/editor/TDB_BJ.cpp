/*
 * Edits one result file of one single table in a grid. Opening a table and switching to another
 * follow one path: headers become the grid's geometry plus maps from record fields to grid columns
 * and from records to grid rows, the result file is fitted to that layout, and its records go into
 * the cells as text. Saving walks the maps backwards, from cells to records to file.
 * PrepareTableGrid rebuilds the maps, so it has to succeed before LoadResult runs for another
 * table. A fixed table lives in SzTable and a floating one in DbTable, as layout_.Floating
 * decides.
 */
#include "aggregation/single/editor/TDB_BJ.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/headers/AggColumnLayout.h"
#include "aggregation/core/headers/SumbrantHeaderLayout.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/single/SingleTableDirectoryFile.h"
#include "core/picklists/SingleTableFiles.h"
#include "controls/lists/DirectionArrow.h"
#include "controls/lists/ParaEditGrid.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/layout/HeaderItems.h"
#include "core/layout/TableParamRecord.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/tablegrid/TableEditorFrame.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace dbbj_detail {

std::string ExpandedTitle(const std::string& title) {
    std::string out;
    ExpandTitleMacros(title, out, Context().CurrentYearText, Context().CurrentPeriod);
    return out;
}

std::string Extension(int table) {
    char text[8];
    std::snprintf(text, sizeof text, "%03d", table);
    return text;
}

std::string StemOf(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

// A result file as the result list shows it: name, size and date.
std::string ResultEntry(const std::string& name, long size, int dosDate) {
    // The date is packed as in DOS directories: day in the low five bits, month in the next four,
    // years since 1980 above them. 12700 is (24 << 9) | (12 << 5) | 28 and prints as 04-12-28.
    const int month = (dosDate >> 5) & 0x0F;
    const int day = dosDate & 0x1F;
    const int year = (1980 + (dosDate >> 9)) % 100;
    char entry[120];
    // JGListChange takes the file name back out of the first 14 characters: one blank, the name
    // padded to 12, one blank. This format and that cut have to change together.
    std::snprintf(entry, sizeof entry, " %-12s %8ld %02d-%02d-%02d", name.c_str(), size, month, day, year);
    return entry;
}

bool StartsWithDbjg(std::string_view name) { return name.size() >= 4 && text::UpperCase(name.substr(0, 4)) == "DBJG"; }

}  // namespace dbbj_detail

using ui::ToQString;

// Both grids are put on the same rectangle, and PrepareTableGrid later makes one of them visible.
TDB_BJ::TDB_BJ(QWidget* parent)
    : FixedTableEditor(parent, {.caption = "单表编辑",
                                .helpContext = 24110,
                                .width = 632,
                                .height = 423,
                                .turnArrowOnShow = false,
                                .dialect = RowColDialect::Aggregation}) {
    AddTitleRow(QRect(150, 4, 330, 24), QRect(606, 4, 24, 24), 120, true);

    const int y = 32;
    RLT = ui::AddToolButton(this, "RLT", Gb("审核"), "", QRect(4, y, 40, 24), this, &TDB_BJ::RLTClick);
    CMP = ui::AddToolButton(this, "CMP", Gb("运算"), "", QRect(46, y, 40, 24), this, &TDB_BJ::CMPClick);
    GET = ui::AddToolButton(this, "GET", Gb("提取"), "", QRect(88, y, 40, 24), this, &TDB_BJ::GETClick);
    HLYS = ui::AddToolButton(this, "HLYS", Gb("行栏运算"), "", QRect(130, y, 64, 24), this, &TDB_BJ::HLYSClick);
    PRN = ui::AddToolButton(this, "PRN", Gb("打印"), "", QRect(196, y, 40, 24), this, &TDB_BJ::PRNClick);
    OK = ui::AddToolButton(this, "OK", Gb("存盘"), "", QRect(238, y, 40, 24), [this] { OKClick(); });
    Exit = ui::AddToolButton(this, "Exit", Gb("退出"), "", QRect(280, y, 40, 24), [this] { ExitClick(); });
    ui::AddShortcutAction(this, "HLYS1", {}, QKeySequence(Qt::Key_F12), this, &TDB_BJ::HLYSClick);
    JGList = new QComboBox(this);
    JGList->setObjectName("JGList");
    // As wide as an entry of the widest figures: narrower, the date after the size is cut.
    const std::string widest = dbbj_detail::ResultEntry("DBJG0000.000", 88888888, (24 << 9) | (12 << 5) | 28);
    JGList->setGeometry(324, y, std::max(150, ui::ComboWidthFor(*JGList, ToQString(widest))), 24);
    // currentIndexChanged fires for changes made by code too. The fill methods therefore block the
    // signals, or a refill would itself ask to save and load another result.
    connect(JGList, &QComboBox::currentIndexChanged, this, [this] { ui::Guarded([this] { JGListChange(); }); });
    BBList = new QComboBox(this);
    BBList->setObjectName("BBList");
    BBList->setGeometry(JGList->x() + JGList->width() + 4, y, 152, 24);
    connect(BBList, &QComboBox::currentIndexChanged, this, [this] { ui::Guarded([this] { BBListChange(); }); });

    // The cells take what each field's column allows.
    AddValueGrid(QRect(1, 60, 630, 334), false);
    DbTable = new ParaEditGrid(this);
    DbTable->setObjectName("DbTable");
    DbTable->setGeometry(1, 60, 630, 334);
    DbTable->AutoEditNextCell = true;
    DbTable->SetOptions(DbTable->Options() << goColSizing << goEditing);
    DbTable->hide();
    ShowTypedAsSaved(*DbTable);

    AddStatusLine(this, DqMc, DqDat, QRect(1, 397, 300, 22), QRect(304, 397, 326, 22));
    // The two lists beside the buttons set the narrowest the form may be.
    const int wanted = BBList->x() + BBList->width() + 2;
    // With JGList at its minimum of 150 pixels, BBList starts at 324 + 150 + 4 = 478 and wanted is
    // 478 + 152 + 2 = 632, the width given to the base class. A JGList of 200 asks for 682.
    if (wanted > ClientWidth()) {
        SetClientSize(wanted, ClientHeight());
        SpreadOver(wanted, ClientHeight());
    }
}

TDB_BJ::~TDB_BJ() = default;

void TDB_BJ::FormCreate() {
    FixedTableEditor::FormCreate();
    DbTable->FileName = Context().TempFolder + "DBBJ.@@@";
    DbTable->ClipKind = 1;
    DbTable->ClipCol = 1;
}

void TDB_BJ::SpreadOver(int width, int height) {
    TableEditorFrame{Zbt, Arrow, Je, DqMc, DqDat}.Spread(width, height, {SzTable, DbTable});
    // The lists are placed from the right edge inwards, so BBList has to move first: JGList takes
    // its position from it. At a width of 632 and list widths of 152 and 150 they land on 478 and
    // 324.
    BBList->move(width - 2 - BBList->width(), BBList->y());
    JGList->move(BBList->x() - 4 - JGList->width(), JGList->y());
}

// Goes by the layout, not by visibility, so its answer changes the moment PrepareTableGrid stores
// a new layout_.
TKvlAutoStringGrid& TDB_BJ::ShownGrid() const {
    if (layout_.Floating) return *DbTable;
    return *SzTable;
}

// Describes the value area by the first field's column and the number of fields. It is built over
// SzTable whatever the table kind, so callers turn floating tables away first.
FixedTableGrid TDB_BJ::ValueGrid() const {
    return FixedTableGrid(*SzTable, fieldColumn_.empty() ? 0 : fieldColumn_.front(), static_cast<int>(layout_.Fields.size()),
                          rowDecimals_, columnDecimals_);
}

// Works back from a grid cell to its field and value row. Header rows, label columns and the grid
// not shown count as plain text, and so does a double field's cell on a fixed table's caption row.
TypedCell TDB_BJ::TypedCellOf(const TKvlAutoStringGrid& grid, int col, int row) const {
    if (&grid != &ShownGrid() || row < fixedRows_) return TypedCell::Text();
    const auto column = std::find(fieldColumn_.begin(), fieldColumn_.end(), col);
    if (column == fieldColumn_.end()) return TypedCell::Text();
    const auto f = static_cast<std::size_t>(column - fieldColumn_.begin());
    if (f >= layout_.Fields.size()) return TypedCell::Text();
    const FieldDescriptor& field = layout_.Fields[f];
    if (field.Type == kFieldScaled32) return TypedCell::Whole();
    if (field.Type != kFieldDouble) return TypedCell::Text();
    if (layout_.Floating) return TypedCell::Number(Decimals(f, 0));
    // The position in valueRows_ is the record number and the index into rowDecimals_. With
    // valueRows_ {2, 4, 5}, grid row 4 is record 1, while row 3 is not listed and holds no number.
    const auto valueRow = std::find(valueRows_.begin(), valueRows_.end(), row);
    if (valueRow == valueRows_.end()) return TypedCell::Text();
    return TypedCell::Number(Decimals(f, static_cast<std::size_t>(valueRow - valueRows_.begin())));
}

bool TDB_BJ::GridModified() const { return ShownGrid().MyModify(); }

// The grid must be laid out before LoadResult can place values, and the result list gets its lines
// once the result has opened. A failing step returns before ShowModal, so the form does not
// appear.
void TDB_BJ::ShowSingleTableEditor(int table, std::string_view resultName) {
    EnsureCreated();
    resultName_ = std::string(resultName.substr(0, 63));
    if (!FillTableList(table)) return;
    if (PrepareTableGrid(table) == 0) return;
    // Listed before the result is fitted, so that a folder that does not list changes nothing;
    // again after, so that a result the fit made is in the list.
    if (!ListResults(table)) return;
    if (!LoadResult()) return;
    const auto results = ListResults(table);
    if (!results) return;
    FillResultList(*results, table);
    // Both lines are remembered as the last that opened; BBListChange and JGListChange go back to
    // them when a change is refused or fails.
    tableEntry_ = BBList->currentIndex();
    resultEntry_ = JGList->currentIndex();
    ShowModal();
}

void TDB_BJ::ShowTitle() { ShowTitles(record_); }

bool TDB_BJ::FillTableList(int table) {
    // Filling moves the current index; unblocked, the first line added would already start
    // BBListChange.
    const QSignalBlocker quiet(BBList);
    BBList->clear();
    tableNumbers_.clear();
    std::string fault;
    const auto read = ReadSingleTables(Context().SingFolder, &fault);
    if (!read) {
        ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.c_str());
        return false;
    }
    const std::vector<TableParamRecord>& tables = *read;
    int selected = -1;
    for (std::size_t i = 0; i < tables.size(); ++i) {
        const TableParamRecord& record = tables[i];
        const int n = static_cast<int>(i + 1);
        if (!record.IsDefined() || record.Type == 'F' || record.Type == 'C') continue;
        const std::string title = dbbj_detail::ExpandedTitle(record.Subtitle.empty() ? record.MainTitle : record.Subtitle);
        char entry[200];
        std::snprintf(entry, sizeof entry, " %03d.%s %s", n, record.ReportNumber.c_str(), title.c_str());
        if (n == table) {
            record_ = record;
            selected = BBList->count();
        }
        BBList->addItem(ToQString(entry));
        tableNumbers_.push_back(n);
    }
    BBList->setCurrentIndex(selected);
    return true;
}

std::optional<std::vector<FileFindRecord>> TDB_BJ::ListResults(int table) {
    FileListing listed = ListSingleResultFileRecords(Context().SingFolder, table);
    if (listed.Failed()) {
        ShowFileReadFault(Context().SingFolder);
        return std::nullopt;
    }
    return std::move(listed.files);
}

void TDB_BJ::FillResultList(const std::vector<FileFindRecord>& files, int table) {
    const QSignalBlocker quiet(JGList);
    JGList->clear();
    const std::string stem = text::UpperCase(dbbj_detail::StemOf(resultName_));
    int current = -1;
    int lastDbjg = -1;
    for (std::size_t i = 0; i < files.size() && i < 1000; ++i) {
        const FileFindRecord& file = files[i];
        JGList->addItem(ToQString(dbbj_detail::ResultEntry(file.name, static_cast<long>(file.size), file.dosDate)));
        if (text::UpperCase(dbbj_detail::StemOf(file.name)) == stem) current = static_cast<int>(i);
        if (dbbj_detail::StartsWithDbjg(file.name)) lastDbjg = static_cast<int>(i);
    }
    // The result edited is always the one the list shows.
    const int chosen = current >= 0 ? current : lastDbjg >= 0 ? lastDbjg : (files.empty() ? -1 : 0);
    if (chosen >= 0) {
        resultName_ = files[static_cast<std::size_t>(chosen)].name;
    } else {
        // With no result at all the name comes from the current period. In BBListChange the
        // LoadResult that follows fits this name, and fitting can create the file.
        resultName_ = DefaultSingleResultStem(Context().CurrentPeriod) + "." + dbbj_detail::Extension(table);
    }
    JGList->setCurrentIndex(chosen);
}

// Everything that can fail is read and checked in locals first; members and grids change only from
// the apply step on. BBListChange relies on this: after a 0 the former table is still intact on
// screen.
int TDB_BJ::PrepareTableGrid(int table) {
    TableParamRecord record;
    std::string fault;
    const auto tables = ReadSingleTables(Context().SingFolder, &fault);
    if (!tables) {
        // Laid out from no directory record, the grid would be wrong.
        ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.c_str());
        return 0;
    }
    if (table >= 1 && table <= static_cast<int>(tables->size())) record = (*tables)[static_cast<std::size_t>(table - 1)];
    // A record without the columns its header gives would lay out a grid of no data columns.
    if (!TableComplete(table, record)) return 0;
    // layout_ still belongs to the former table here, so the measuring is done on the grid now in
    // use. Only its font and viewport width are taken.
    TKvlAutoStringGrid& probe = layout_.Floating ? static_cast<TKvlAutoStringGrid&>(*DbTable) : *SzTable;
    const int cw = QFontMetrics(probe.font()).horizontalAdvance("A") + 1;
    const int client = probe.viewport()->width();
    // The available width is passed in characters: a 630 pixel viewport with cw 9 gives 70. The
    // max guards the division against a cw of zero.
    SingleResultLayout layout = ReadSingleResultLayout(Context().SingFolder, table, record, client / std::max(cw, 1));
    if (layout.Unread) {
        ShowFileReadFault(Context().SingFolder + SingleFileName(SingleFile::HorizontalHeader, table));
        return 0;
    }
    if (layout.Items.empty()) {
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有横表头").c_str());
        return 0;
    }
    // A fixed table's columns as every fixed-table grid lays them out; a floating table's one
    // grid column per item, without label columns.
    AggColumnLayout columns;
    if (!layout.Floating) {
        columns = LayOutAggColumns(SingleFileName(SingleFile::HorizontalHeader, table), Context().SingFolder,
                                   record.Columns, record.Structure, cw, client);
    } else {
        columns.Columns = layout.Items;
        std::vector<HeaderColumnItem> captionItems = layout.Items;
        columns.Lines = sumbrant::LayoutHeaderLevels(captionItems, columns.Captions, 0);
        columns.Result = columns.Lines == 0 ? AggColumnLayout::Outcome::BadHeader : AggColumnLayout::Outcome::Laid;
        columns.FixedColumns = 0;
        // Items marked 'Z' take no grid column. Widths 10 and 5 with a 'Z' item between them and
        // cw 9 give column widths 90 and 45.
        for (const HeaderColumnItem& item : layout.Items) {
            if (item.Attrib != 'Z') columns.Widths.push_back(item.Width * cw);
        }
        columns.GridColumns = std::max<int>(static_cast<int>(columns.Widths.size()), 1);
        columns.Widths.resize(static_cast<std::size_t>(columns.GridColumns), cw);
    }
    if (columns.Result == AggColumnLayout::Outcome::Unread) {
        ShowFileReadFault(Context().SingFolder + SingleFileName(SingleFile::HorizontalHeader, table));
        return 0;
    }
    if (columns.Result != AggColumnLayout::Outcome::Laid) {
        const char* said = columns.Result == AggColumnLayout::Outcome::NoHeader ? "没有横表头" : "横表头错";
        ShowPrompt(kPromptPlain, kMessageError, "%s", Gb(said).c_str());
        return 0;
    }
    std::vector<HeaderRowItem> rows;
    if (!layout.Floating) {
        // A vertical header read only in part is refused as well: the records belonging to the
        // missing rows would have no cells.
        bool whole = true;
        rows = ReadHeaderRowItems(SingleFileName(SingleFile::VerticalHeader, table), Context().SingFolder, &whole);
        if (!whole) {
            ShowFileReadFault(Context().SingFolder + SingleFileName(SingleFile::VerticalHeader, table));
            return 0;
        }
        if (rows.empty()) {
            ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("没有纵表头").c_str());
            return 0;
        }
    }

    // Apply.
    table_ = table;
    record_ = record;
    layout_ = std::move(layout);
    ShowTitle();
    const bool floating = layout_.Floating;
    TKvlAutoStringGrid& grid = floating ? static_cast<TKvlAutoStringGrid&>(*DbTable) : *SzTable;
    SzTable->setVisible(!floating);
    DbTable->setVisible(floating);
    for (QToolButton* button : {RLT, CMP, GET}) button->setEnabled(!floating);
    grid.NextCellEdit = floating ? nc_rightdown : nc_downright;
    Arrow->setIcon(DirectionGlyph(grid.NextCellEdit));

    fixedRows_ = columns.NumberRow ? 2 : 1;
    const int gridColumns = columns.GridColumns;
    fieldColumn_.clear();
    columnDecimals_.clear();
    std::vector<TMyAlign> aligns(static_cast<std::size_t>(gridColumns), myLeft);
    std::vector<TMyEditMask> masks(static_cast<std::size_t>(gridColumns), myNoCare);
    std::size_t field = 0;
    // Two counters run over the items: column advances for each item that is not 'Z', field only
    // for those that carry a value ('C', 'F', 'N' or 'V'). Items L, Z, N, C give fieldColumn_ {1,
    // 2}.
    int column = -1;
    for (const HeaderColumnItem& item : layout_.Items) {
        if (item.Attrib == 'Z') continue;
        ++column;
        const bool gives = item.Attrib == 'C' || item.Attrib == 'F' || item.Attrib == 'N' || item.Attrib == 'V';
        // Items beyond the known fields or the grid's columns are passed over, so fieldColumn_ can
        // end up shorter than layout_.Fields. That is why the loops over fields in this class test
        // both sizes.
        if (!gives || field >= layout_.Fields.size() || column >= gridColumns) continue;
        const FieldDescriptor& f = layout_.Fields[field++];
        const auto c = static_cast<std::size_t>(column);
        fieldColumn_.push_back(column);
        columnDecimals_.push_back(static_cast<std::int8_t>(f.Type == kFieldDouble ? f.Decimals : 0));
        aligns[c] = f.Type == kFieldDouble ? myRight : f.Type == kFieldScaled32 ? myCenter : myLeft;
        masks[c] = f.Type == kFieldDouble ? myFloat : f.Type == kFieldScaled32 ? myNumber : myNoCare;
    }
    if (columns.RowNumbers) aligns[1] = myCenter;

    // Both grids are emptied so that no text of a former table comes back when the kind changes.
    // The fixed counts go to zero first and are set again after the new sizes, so a shrinking grid
    // stays larger than its fixed part.
    for (TKvlAutoStringGrid* g : {static_cast<TKvlAutoStringGrid*>(SzTable), static_cast<TKvlAutoStringGrid*>(DbTable)}) {
        g->SetFixedRows(0);
        g->SetFixedCols(0);
        for (int r = 0; r < g->RowCount(); ++r) {
            for (int c = 0; c < g->ColCount(); ++c) g->SetCells(c, r, "");
        }
    }
    SzTable->ClearEditRow();
    SzTable->ClearEditCol();
    valueRows_.clear();
    rowDecimals_.clear();
    labels_.clear();
    grid.SetColCount(gridColumns);
    // A floating table starts with 20 blank rows; LoadResult then sets the count to fit its
    // records.
    grid.SetRowCount(fixedRows_ + (floating ? 20 : static_cast<int>(rows.size())));
    grid.SetFixedCols(columns.FixedColumns);
    grid.SetFixedRows(fixedRows_);
    for (int c = 0; c < gridColumns; ++c) {
        grid.SetAlignCol(c, aligns[static_cast<std::size_t>(c)]);
        grid.SetColEditMask(c, masks[static_cast<std::size_t>(c)]);
    }
    ShowAggColumnLayout(grid, columns);
    const int labelColumns = columns.FixedColumns;
    if (!floating) {
        // labels_ is indexed by grid row, so the fixed rows get empty entries first. With two
        // fixed rows the first label becomes labels_[2].
        labels_.assign(static_cast<std::size_t>(fixedRows_), std::string());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const HeaderRowItem& row = rows[i];
            const int r = fixedRows_ + static_cast<int>(i);
            labels_.push_back(FixedTableRowTitle(row.Caption));
            SzTable->SetCells(0, r, labels_.back());
            if (labelColumns >= 2) SzTable->SetCells(1, r, row.IsCaptionRow() ? std::string() : row.Number);
            // Value rows beyond the table's rows have no record to keep them.
            const bool valued = !row.IsCaptionRow() && static_cast<int>(valueRows_.size()) < layout_.Rows;
            SzTable->SetEditRow(r, valued);
            if (valued) {
                // The order of pushing is the record order: record i is shown in valueRows_[i] and
                // takes rowDecimals_[i]. One fixed row followed by a caption row and two value
                // rows gives valueRows_ {2, 3}.
                valueRows_.push_back(r);
                rowDecimals_.push_back(static_cast<std::int8_t>(row.Dec & 0xFF));
            }
        }
    }
    // Filling the grid is not an edit and must not lead to a save question.
    grid.SetMyModify(false);
    return table;
}

bool TDB_BJ::TableComplete(int table, const TableParamRecord& record) {
    std::string unread;
    const int complete = CheckAggTableParameters(kSingleTableKind, table, record, &unread);
    // Tested before the result code, so that a header that did not read is not reported as missing
    // parameters.
    if (!unread.empty()) {
        ShowFileReadFault(unread);
        return false;
    }
    if (complete != 1) {
        ShowPrompt(kPromptPlain, kMessageError, Gb("(%03d)表报表参数不全,不能编辑").c_str(), table);
        return false;
    }
    return true;
}

// Created stays apart from the other good outcomes because LoadResult deletes a file made by this
// very call if it then cannot be read.
int TDB_BJ::FitResultFile(std::string_view name) {
    const std::string path = files::JoinWindowsPath(Context().SingFolder, std::string(name));
    switch (FitSingleResultFile(Context().SingFolder, name, layout_)) {
        case SingleFitOutcome::Unchanged:
        case SingleFitOutcome::Converted: return 1;
        case SingleFitOutcome::Created: return 2;
        case SingleFitOutcome::NoLayout: ShowPrompt(kPromptPlain, kMessageError, "%s", Gb("横表头错").c_str()); break;
        case SingleFitOutcome::Unread: ShowFileReadFault(path); break;
        case SingleFitOutcome::Damaged: ShowFileStructureFault(path); break;
        case SingleFitOutcome::NotWritten: ShowFileWriteFault(path); break;
    }
    return 0;
}

// A fixed table takes the larger of the column's and the row's decimals: 2 and 3 give 3, 2 and 0
// give 2. An index outside either list counts as 0.
int TDB_BJ::Decimals(std::size_t field, std::size_t valueRow) const {
    const int column = field < columnDecimals_.size() ? columnDecimals_[field] : 0;
    if (layout_.Floating) return column;
    const int row = valueRow < rowDecimals_.size() ? rowDecimals_[valueRow] : 0;
    return std::max(column, row);
}

// shown_ and the grid change only after the file has been fitted, noted and read, so a false
// return leaves the grid as it was. resultName_ has to be set beforehand, and restoring it after a
// failure is left to the caller.
bool TDB_BJ::LoadResult() {
    const int fitted = FitResultFile(resultName_);
    if (fitted == 0) return false;
    // Noted before it is read: a change another program makes after the read is found at the save.
    ShownFile shown;
    if (!shown.Note(files::JoinWindowsPath(Context().SingFolder, resultName_))) return false;
    SingleResultRecords records;
    if (!ReadSingleResultRecords(Context().SingFolder, resultName_, layout_, records)) {
        // Fitted a moment ago, it has the layout: what did not come is a read that failed.
        const std::string path = files::JoinWindowsPath(Context().SingFolder, resultName_);
        ShowFileReadFault(path);
        // A new result made for this opening, never shown, is not left behind.
        if (fitted == 2) (void)files::RemoveFile(path);
        return false;
    }
    shown_ = std::move(shown);
    TKvlAutoStringGrid& grid = ShownGrid();
    std::vector<int> rows = valueRows_;
    if (layout_.Floating) {
        // An empty result still gets one blank row to type in: with one fixed row and no records
        // the count is 2.
        grid.SetRowCount(fixedRows_ + std::max(records.Count, 1));
        for (int r = fixedRows_; r < grid.RowCount(); ++r) {
            for (int c = 0; c < grid.ColCount(); ++c) grid.SetCells(c, r, "");
        }
        rows.clear();
        for (int i = 0; i < records.Count; ++i) rows.push_back(fixedRows_ + i);
    }
    for (std::size_t i = 0; i < rows.size() && static_cast<int>(i) < records.Count; ++i) {
        const std::span<const std::uint8_t> record(records.Record(static_cast<int>(i)), static_cast<std::size_t>(records.Length));
        for (std::size_t f = 0; f < layout_.Fields.size() && f < fieldColumn_.size(); ++f) {
            grid.SetCells(fieldColumn_[f], rows[i], SingleFieldText(layout_.Fields[f], record, Decimals(f, i)));
        }
    }
    const int firstRow = layout_.Floating ? fixedRows_ : (valueRows_.empty() ? fixedRows_ : valueRows_.front());
    const int firstCol = fieldColumn_.empty() ? 0 : fieldColumn_.front();
    if (firstRow < grid.RowCount() && firstCol < grid.ColCount()) grid.FocusCell(firstCol, firstRow, true);
    grid.SetMyModify(false);
    if (layout_.Floating) {
        DbTable->GridINI(fixedRows_);
    } else {
        ShowCurrentCell(grid.Col(), grid.Row());
    }
    return true;
}

// A floating table's blank rows between filled ones are kept as records, while trailing ones are
// dropped: text in rows 1 and 3 of 5 gives rows 1, 2 and 3. With nothing typed, last stays before
// the first data row and the list is empty.
std::vector<int> TDB_BJ::RecordRows(bool all) const {
    if (!layout_.Floating) return valueRows_;
    std::vector<int> rows;
    int last = fixedRows_ - 1;
    for (int r = fixedRows_; r < DbTable->RowCount(); ++r) {
        if (all) {
            last = r;
            continue;
        }
        for (int column : fieldColumn_) {
            if (!text::Trim(DbTable->GetCells(column, r)).empty()) {
                last = r;
                break;
            }
        }
    }
    for (int r = fixedRows_; r <= last; ++r) rows.push_back(r);
    return rows;
}

// The reverse of LoadResult: each mapped cell's text is put into its field of the record. A fixed
// table gives one record for each value row, blank or not.
SingleResultRecords TDB_BJ::GridRecords(bool) const {
    const TKvlAutoStringGrid& grid = ShownGrid();
    const std::vector<int> rows = RecordRows(false);
    SingleResultRecords records{layout_.RecordLength(), 0, {}};
    records.Resize(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::span<std::uint8_t> record(records.Record(static_cast<int>(i)), static_cast<std::size_t>(records.Length));
        for (std::size_t f = 0; f < layout_.Fields.size() && f < fieldColumn_.size(); ++f) {
            PutSingleFieldText(layout_.Fields[f], grid.GetCells(fieldColumn_[f], rows[i]), record);
        }
    }
    return records;
}

int TDB_BJ::SaveGridToFile(std::string_view name, bool ask) {
    // The print copy is recognised by its name alone. It is written even from an unmodified grid.
    const bool printImage = name == files::kPrintCopyName;
    if (!printImage && !GridModified()) return 0;
    if (ask) {
        const int answer = ShowPrompt(kPromptPlain, kMessageYesNoCancel, Gb("(%s)被修改,存盘吗?").c_str(), std::string(name).c_str());
        // The two list handlers stop only on 'C'. After an 'N' they go on, and loading the next
        // result replaces the edits.
        if (answer != 'Y') return answer;
    }
    const SingleResultRecords records = GridRecords(printImage);
    // The print's own copy is no file shown; the result is checked against what was shown.
    if (!printImage && !shown_.HoldUnchanged()) return 'C';
    const bool written = WriteSingleResultRecords(Context().SingFolder, name, layout_, records, printImage ? -1 : shown_.Hold());
    // A hold taken by the check has to end on both outcomes: Saved after a good write, Release
    // after a failed one. A return added in between would skip both.
    if (!printImage && written) shown_.Saved();
    if (!printImage && !written) shown_.Release();
    if (!written) {
        // The values stay on screen, still to be saved; the file is named, for a full disk and
        // a folder that cannot be written alike (one another program holds as in use).
        ShowPrompt(kPromptPlain, kMessageError, "%s",
                   FileWriteFaultText(files::JoinWindowsPath(Context().SingFolder, std::string(name))).c_str());
        return 'C';
    }
    // Printing leaves the mark alone, as the edits are still not in the result file.
    if (!printImage) ShownGrid().SetMyModify(false);
    return 0;
}

// What can refuse the change is tried before the grid is touched, and a refusal puts BBList back
// to tableEntry_. Only the new result is loaded after that point.
void TDB_BJ::BBListChange() {
    const int entry = BBList->currentIndex();
    if (entry < 0 || entry >= static_cast<int>(tableNumbers_.size())) return;
    const int n = tableNumbers_[static_cast<std::size_t>(entry)];
    TableParamRecord record;
    std::string fault;
    const auto tables = ReadSingleTables(Context().SingFolder, &fault);
    if (!tables) {
        // Not a table without parameters: the directory did not read.
        ShowCodedMessage(kMsgNone, kMessageError, "%s", fault.c_str());
        PutListBack(*BBList, tableEntry_);
        return;
    }
    // n is at least 1, but the directory is read afresh and may have become shorter; TableComplete
    // is then given an empty record.
    if (n <= static_cast<int>(tables->size())) record = (*tables)[static_cast<std::size_t>(n - 1)];
    // Tested before the save question, so the user is not asked to save for a table that cannot be
    // opened.
    if (!TableComplete(n, record)) {
        PutListBack(*BBList, tableEntry_);
        return;
    }
    if (SaveGridToFile(resultName_, true) == 'C') {
        PutListBack(*BBList, tableEntry_);
        return;
    }
    // The stem is carried over: from DBJG0101.003 to table 5 the name becomes DBJG0101.005. If
    // that file is not listed, FillResultList picks another.
    const std::string stem = dbbj_detail::StemOf(resultName_);
    const auto results = ListResults(n);
    if (!results) {
        PutListBack(*BBList, tableEntry_);
        return;
    }
    if (PrepareTableGrid(n) == 0) {
        // The table shown stays, with its list line.
        PutListBack(*BBList, tableEntry_);
        return;
    }
    resultName_ = stem + "." + dbbj_detail::Extension(n);
    FillResultList(*results, n);
    (void)LoadResult();  // a result it cannot open is said there
    tableEntry_ = BBList->currentIndex();
    resultEntry_ = JGList->currentIndex();
    ShownGrid().setFocus();
}

// The table and its layout stay and only the values are exchanged, so a failed load needs no new
// grid, just the former name and list line.
void TDB_BJ::JGListChange() {
    const int entry = JGList->currentIndex();
    if (SaveGridToFile(resultName_, true) == 'C') {
        PutListBack(*JGList, resultEntry_);
        return;
    }
    std::string line;
    ui::TryFromQString(JGList->itemText(entry), line);
    // Covers the leading blank and the padded name, which is bare once the blanks are removed.
    // Names longer than 12 characters would not come back whole.
    line = line.substr(0, 14);
    NormaliseBlanks(line, kBlanksRemoveAll);
    const std::string previous = resultName_;
    resultName_ = line;
    if (LoadResult()) {
        resultEntry_ = entry;
    } else {
        resultName_ = previous;
        PutListBack(*JGList, resultEntry_);
    }
    ShownGrid().setFocus();
}

QV_REGISTER_FORM(TDB_BJ)

}  // namespace qv::sumbrant
