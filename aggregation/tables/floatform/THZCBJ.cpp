/*
 * Runs a modal editor that moves between the running units of one floating table.
 * ShowFloatingTableEditor reads the table's record, fills the unit list, has PrepareGrid lay out
 * the rows once and LoadUnitFile bring in the shown unit; ListChange repeats only the load, after
 * offering a save. Audit, compute, save and print first commit the grid's window into work_ and
 * then work from work_, not from the cells. shownUnit_ decides which file is meant, notLoaded_
 * keeps the reason of a failed load, and shown_ ties a save to the file as it was loaded.
 */
#include "aggregation/tables/floatform/THZCBJ.h"

#include <algorithm>
#include <cerrno>

#include <QtCore/QSignalBlocker>
#include <QtGui/QFontMetrics>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/evaluator/BdsQz.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/headers/AggHeaderItems.h"
#include "aggregation/core/headers/SumbrantHeaderLayout.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/print/SumbrantCTablePrint.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/batch/AggBatchRules.h"
#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/floatform/THZFBJ.h"
#include "aggregation/tables/manager/THZBGL.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/context/TaskContext.h"
#include "core/evaluator/FormulaResult.h"
#include "core/helpers/PathHelpers.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/AggregationFiles.h"
#include "core/layout/TableDirectoryRecords.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "platform/files/WorkNames.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace {

// The two editors differ in their caption and the title of the name question.
constexpr FloatingEditorProfile SumbrantProfile(const char* caption, const char* addTitle) {
    // The buttons stand 54 apart: audit 4, compute 58, print 112, save 166, exit 220; then, after
    // a wider gap of 70, add at 290 and delete at 344. Designated initialisers must keep the
    // struct's member order, which is why SaveX and ExitX come after DelX.
    return {.Work = &FloatingWorkFiles::kProfile,
            .Caption = caption,
            .HelpContext = 21110,
            .AddTitle = addTitle,
            .ListName = "DWList",
            .SaveName = "Save",
            .ListOnLeft = true,
            .FramedTitles = true,
            .ScaleColumnRows = true,
            .Dialect = RowColDialect::Aggregation,
            .AuditX = 4,
            .ComputeX = 58,
            .PrintX = 112,
            .AddX = 290,
            .DelX = 344,
            .SaveX = 166,
            .ExitX = 220};
}
constexpr FloatingEditorProfile kColumnsProfile = SumbrantProfile("汇总C类表编辑", "测算表编辑");
constexpr FloatingEditorProfile kRowsProfile = SumbrantProfile("汇总F类表编辑", "汇总表编辑");

// The character codes of 'N' and 'C'. 0 is left for "saved or nothing to save", so a caller that
// must stay on the unit has to test for kHzcbjCancel, not for any nonzero answer.
constexpr int kHzcbjNo = 78;
constexpr int kHzcbjCancel = 67;

// Takes text already in GB2312. It goes through "%s" so that a percent sign in a path is not read
// as a format.
void HzcbjStop(const std::string& gb) { ShowPrompt(kPromptPlain, kMessageError, "%s", gb.c_str()); }

}  // namespace

THZCBJ::THZCBJ(QWidget* parent) : THZCBJ('C', parent) {}

// work_ is built on the base's model_, which exists by then because bases are constructed before
// members.
THZCBJ::THZCBJ(char type, QWidget* parent)
    : FloatingTableEditor(type, type == 'C' ? kColumnsProfile : kRowsProfile, parent), work_(model_) {}

THZCBJ::~THZCBJ() = default;

// The name follows shownUnit_ at the moment of the call. ListChange relies on this: it saves the
// old unit before moving shownUnit_ and loads after.
std::string THZCBJ::UnitFileName() const {
    return FloatingTableFile::Name(type_, shownUnit_, Context().CurrentPeriod, Letter());
}

void THZCBJ::ShowFloatingTableEditor(int table, int unit) {
    EnsureCreated();
    table_ = table;
    {
        // The block ends the directory object's life before the modal session starts; only record_
        // is kept from it.
        r_open directory;
        const int opened = directory.Open(kAggregationTableDirectory, Context().ParaFolder, kAccessRead);
        if (!directory.IsOpen() || ReadTableParams(directory, table, record_) != 1) {
            // A directory that is there but did not read is said; a table it does not hold is not.
            if ((!directory.IsOpen() && opened != -ENOENT) || (directory.IsOpen() && table <= directory.RecordCount())) {
                // With 5 records, table 5 that did not read is reported, while table 6 ends here
                // without a word.
                ShowFileReadFault(JoinPath(kAggregationTableDirectory, Context().ParaFolder));
            }
            return;
        }
    }
    std::string title;
    ExpandTitleMacros(record_.Subtitle.empty() ? record_.MainTitle : record_.Subtitle, title, Context().CurrentYearText,
                      Context().CurrentPeriod);
    BBList->setText(ui::ToQString(FormatText(" %c.%s %s", Letter(), record_.ReportNumber.c_str(), title.c_str())));
    List->clear();
    unitNames_.clear();
    const RunningUnitList units = ReadRunningUnitFile(Context().ParaFolder);
    if (units.State == UnitFileState::Refused) {
        ShowFileReadFault(JoinPath(kRunningUnitFile, Context().ParaFolder));
        return;
    }
    for (const RunningUnitRecord& u : units.Units) {
        // The full name is kept because PrintedRecord looks for its brackets; the list shows what
        // UnitListName makes of it. Both are in the same order, so list index i is unitNames_[i]
        // and unit number i + 1.
        unitNames_.push_back(u.Name);
        List->addItem(ui::ToQString(
            FormatText(" %03d.%-40s", static_cast<int>(unitNames_.size()), UnitListName(u.Name).c_str())));
    }
    unitCount_ = static_cast<int>(unitNames_.size());
    // With 12 units a request for 40 shows unit 12. With none, std::max keeps the upper bound at
    // 1, since std::clamp needs a low bound not above the high one. shownUnit_ is set before the
    // list's index, so a ListChange raised by that index finds nothing to do.
    shownUnit_ = std::clamp(unit, 1, std::max(1, unitCount_));
    List->setCurrentIndex(shownUnit_ - 1);
    // The grid comes first: LoadUnitFile sizes the name column with the charWidth_ that
    // PrepareGrid measures.
    if (!PrepareGrid()) return;
    // A unit file that did not load (said) is not offered as an empty one to type into.
    if (!LoadUnitFile()) {
        work_.Close();
        return;
    }
    ShowModal();
    work_.Close();
}

bool THZCBJ::PrepareGrid() {
    SzTable->SetMyModify(false);
    ShowTitles(record_.MoneyUnit);
    charWidth_ = QFontMetrics(SzTable->font()).horizontalAdvance('A') + 1;
    const std::string rowHeader = AggRowHeaderName(kAggTableKind, table_, 'C');
    std::vector<HeaderRowItem> rows;
    const HeaderRead read = ReadAggHeaderItems(rowHeader, Context().ParaFolder, rows);
    // The read's result matters only when no items came back; it then chooses between "did not
    // read" and "there is none".
    if (rows.empty()) {
        SayNoHeader(read, rowHeader, "没有纵表头");
        return false;
    }
    LayOutValueRows(rows, record_.Structure, 3);
    decimals_.clear();
    for (const HeaderRowItem& row : rows) {
        // Caption rows hold no values and get no entry. For value, caption, value the list has two
        // entries, and the third header row is at index 1.
        if (!row.IsCaptionRow()) decimals_.push_back(row.Dec);
    }
    return true;
}

bool THZCBJ::LoadUnitFile() {
    // The previous unit's work files and its failure reason go first, so any early return below
    // leaves work_ closed and notLoaded_ speaking of this load only.
    work_.Close();
    notLoaded_ = nullptr;
    const std::string header = AggColumnHeaderName(kAggTableKind, table_, 'C');
    const HeaderRead read = ReadAggHeaderItems(header, Context().ParaFolder, columnHeader_);
    // A header whose second item is not the line-number column gets one of width 4, taken from the
    // name column: 20 becomes 16 + 4. A name column narrower than 4 stops at 0 instead of going
    // negative. LoadC below receives the header with this column in it.
    if (columnHeader_.size() > 1 && columnHeader_[1].Attrib != 'L') {
        HeaderColumnItem number{Gb("行次"), 1, 0, 'L', 4};
        columnHeader_.insert(columnHeader_.begin() + 1, number);
        columnHeader_[0].Width = static_cast<std::int16_t>(std::max(0, columnHeader_[0].Width - 4));
    }
    SzTable->SetRowHeights(0, SzTable->DefaultRowHeight());
    if (columnHeader_.empty()) {
        // Captured by value because the function is kept after this call returns: it speaks now,
        // and again when SaveUnitFile is called without a question and no work files are open.
        notLoaded_ = [read, header] { SayNoHeader(read, header, "没有横表头"); };
        notLoaded_();
        SzTable->SetColCount(5);
        return false;
    }
    std::string rowCaption = Gb("行次");
    for (const HeaderColumnItem& item : columnHeader_) {
        if (item.Attrib == 'L' && !item.Caption.empty()) rowCaption = item.Caption;
        if (item.Attrib == 'W') {
            SzTable->SetCells(0, 0, item.Caption + "\r\r");
            // A width of 0 or less, or of 38 and more, leaves the column as it was.
            if (item.Width > 0 && item.Width < 38) SzTable->SetColWidths(0, item.Width * charWidth_);
        }
    }
    SzTable->SetCells(1, 0, rowCaption + "\r\r");
    // The file is noted before LoadC reads it, so a change made during the read still counts as a
    // change since the load. If the note fails, LoadC is not run at all.
    if (!NoteUnitFile() || !Loaded(work_.LoadC(UnitFileName(), record_.Rows, columnHeader_))) {
        // Nothing of the unit shown before stays on the grid.
        SzTable->SetColCount(fixedCols_ + 1);
        for (int r = 0; r < SzTable->RowCount(); ++r) SzTable->SetCells(fixedCols_, r, "");
        return false;
    }
    // At least one column beyond the fixed ones stays, even with no records.
    SzTable->SetColCount(fixedCols_ + std::max(1, work_.Count()));
    SzTable->SetRowHeights(0, SzTable->DefaultRowHeight() * 3);
    // Uses the name width after any line-number column was taken off: 24 becomes 20 and is then
    // held to 16, while 0 is raised to 1.
    enterpriseWidth_ = std::clamp<int>(columnHeader_.front().Width, 1, 16);
    SetModified(false);
    SzTable->SetLeftCol(fixedCols_);
    windowStart_ = fixedCols_;
    if (!valueRows_.empty()) SzTable->FocusCell(fixedCols_, valueRows_.front(), true);
    ShowWindow();
    return true;
}

bool THZCBJ::Loaded(FloatingWorkFiles::Load load) {
    if (load == FloatingWorkFiles::Load::Loaded) return true;
    // Left empty for any result without a case below; the empty text then selects the
    // out-of-memory prompt. The others are composed here and captured finished, so repeating the
    // message later does not depend on shownUnit_ or work_ being unchanged.
    std::string said;
    switch (load) {
    case FloatingWorkFiles::Load::Mismatch:
        said = "(" + Context().DataFolder + UnitFileName() + ")" + Gb(work_.UnitFileDamaged() ? "文件已损坏" : "参数与文件不匹配");
        break;
    case FloatingWorkFiles::Load::NotWritten: said = work_.NotWrittenPath() + Gb("写文件错!"); break;
    case FloatingWorkFiles::Load::Unread: said = FileReadFaultText(Context().DataFolder + UnitFileName()); break;
    default: break;
    }
    notLoaded_ = [said] {
        if (said.empty()) {
            ShowPrompt(kPromptNoMemory, kMessageError, "%s", "");
        } else {
            HzcbjStop(said);
        }
    };
    notLoaded_();
    return false;
}

bool THZCBJ::NoteUnitFile() {
    const std::string path = Context().DataFolder + UnitFileName();
    if (shown_.Note(path)) return true;
    notLoaded_ = [path] { ShowFileReadFault(path); };
    return false;
}

void THZCBJ::SayNoHeader(HeaderRead read, const std::string& name, const char* none) {
    if (read == HeaderRead::Unread) {
        ShowFileReadFault(Context().ParaFolder + name);
    } else {
        HzcbjStop(Gb(none));
    }
}

int THZCBJ::SaveUnitFile(bool ask) {
    // After a load that failed nothing of the unit is here to save: 存盘 says again why, and the
    // unit's file stays as it is.
    if (!work_.IsOpen() && !ask && notLoaded_) notLoaded_();
    // An unmodified unit counts as success, so ListChange goes straight on to the next load.
    if (!work_.IsOpen() || !Modified()) return 0;
    if (ask) {
        // The list text carries the leading blank and the padding added when the list was filled;
        // the prompt pads to its own width.
        std::string unit = ui::FromQString(List->currentText());
        NormaliseBlanks(unit, kBlanksRemoveAll);
        const int answer = ShowPrompt(kPromptPlain, kMessageYesNoCancel, " %-50s\n\n(%c)%s", unit.c_str(), Letter(),
                                      Gb("表数据被修改,存盘吗?").c_str());
        // Any answer other than 'Y' or 'N' counts as Cancel, which keeps both the edits and the
        // unit. 'N' leaves the modified flag set; the next successful load clears it.
        if (answer != 'Y') return answer == 'N' ? kHzcbjNo : kHzcbjCancel;
    }
    // A window or a work file that did not read is said and nothing is saved: the file stays; so
    // is a file another program changed since it was loaded.
    if (!shown_.HoldUnchanged()) return kHzcbjCancel;
    // Once HoldUnchanged has succeeded, exactly one of Saved and Release follows, whichever way
    // the write ends. The modified flag is cleared only after success, so a failed save is offered
    // again.
    const bool saved = SaveToFile(UnitFileName(), shown_.Hold());
    if (saved) {
        shown_.Saved();
    } else {
        shown_.Release();
    }
    if (!saved) return kHzcbjCancel;
    SetModified(false);
    return 0;
}

bool THZCBJ::SaveToFile(const std::string& name, int heldFd) {
    // What was typed in the visible window may not be in work_ yet; without this step the file
    // would miss it.
    if (!CommitWindow()) return false;
    if (work_.Save(name, heldFd)) return true;
    // work_.Save fails for two reasons, told apart by UnreadPath: empty means the target could not
    // be written, otherwise it names the work file that did not read.
    if (work_.UnreadPath().empty()) {
        // Named: a full disk and a folder that cannot be written both end here (a file another
        // program holds is said as in use).
        HzcbjStop(FileWriteFaultText(Context().DataFolder + name));
    } else {
        ShowFileReadFault(work_.UnreadPath());
    }
    return false;
}

void THZCBJ::ListChange() {
    const int chosen = List->currentIndex() + 1;
    // This also ends the call that may come from setting the index back after a Cancel.
    if (chosen == shownUnit_) return;
    if (SaveUnitFile(true) == kHzcbjCancel) {
        List->setCurrentIndex(shownUnit_ - 1);
        return;
    }
    const int previous = shownUnit_;
    shownUnit_ = chosen;
    if (!LoadUnitFile()) {
        // The chosen unit's file did not load (said): the unit shown before comes back, and
        // when it does not load either the editor closes rather than show an empty table.
        shownUnit_ = previous;
        {
            const QSignalBlocker quiet(List);
            List->setCurrentIndex(previous - 1);
        }
        if (!LoadUnitFile()) {
            Close();
            return;
        }
    }
    ReturnToGrid();
}

std::vector<std::int8_t> THZCBJ::ValueDecimals() const {
    std::vector<std::int8_t> decimals;
    BuildAggCellDecimals(kAggTableKind, table_, record_, decimals);
    // Brings the list to one entry per value: {2, 2, 0} for five values becomes {2, 2, 0, 0, 0},
    // and a longer list is cut. The std::max keeps a negative count from turning into a huge size.
    decimals.resize(static_cast<std::size_t>(std::max(work_.Values(), 0)), 0);
    return decimals;
}

TableParamRecord THZCBJ::PrintedRecord() const {
    TableParamRecord copy = record_;
    if (shownUnit_ < 1 || shownUnit_ > unitCount_) return copy;
    const std::string& name = unitNames_[static_cast<std::size_t>(shownUnit_ - 1)];
    const std::size_t open = name.find('[');
    const std::size_t close = open == std::string::npos ? std::string::npos : name.find(']', open + 1);
    // "AB[CD]EF" gives "CD", and so does "AB[CD" without its closing bracket. "AB[]" and plain
    // "AB" both fall back to "AB", the text before any bracket.
    const std::string inside =
        open == std::string::npos ? std::string() : name.substr(open + 1, (close == std::string::npos ? name.size() : close) - open - 1);
    copy.CompilingUnit = inside.empty() ? name.substr(0, open) : inside;
    return copy;
}

void THZCBJ::TellPassedOver(int count, const char* what) {
    if (count <= 0) return;
    ShowPrompt(kPromptPlain, kMessageInformation, "%d%s", count, Gb(what).c_str());
}

bool THZCBJ::AuditRecords(const char* across) {
    AggFormulaCompiler compiler;
    ResetAggFormulaCompiler(compiler);
    if (TableDirectoryRecords refused; LoadAggTableSizes(compiler, table_, true, &refused) < 0) {
        SayTableDirectoryRefused(refused);
        return false;
    }
    std::vector<AggRuleSet> rules;
    if (!LoadAggRules(AggRuleKind::Audit, {table_}, rules, false) || rules.empty()) return false;
    BdsQz evaluator;
    const std::optional<FloatingTableFile> read = work_.ToFile();
    if (!read) {
        ShowFileReadFault(work_.UnreadPath());
        return false;
    }
    const FloatingTableFile& file = *read;
    std::vector<double> values(static_cast<std::size_t>(file.Values()));
    int passedOver = 0;
    // Counted once per rule, not per record: 3 such rules over 10 enterprises are reported as 3.
    for (AggAuditRule& rule : rules.front().Audit) passedOver += rule.PeriodReference ? 1 : 0;
    for (int i = 0; i < file.Count(); ++i) {
        for (int k = 0; k < file.Values(); ++k) values[static_cast<std::size_t>(k)] = file.Value(i, k);
        for (AggAuditRule& rule : rules.front().Audit) {
            if (rule.PeriodReference) continue;
            FormulaResult result;
            // Only an integer result of 0 is a failed rule. A condition that does not evaluate to
            // an integer is passed over just like one that holds.
            if (evaluator.EvaluateAggFormula(rule.Condition, values, result, kLogicalMode) != kResultInteger ||
                result.Integer != 0) {
                continue;
            }
            std::string detail;
            BuildAuditDetail(compiler, evaluator, detail, values, rule.Operands);
            // Any answer but 'Y' ends the whole audit, group totals included. The result is still
            // true, because the audit did run.
            if (ShowPrompt(kPromptPlain, kMessageYesNo, "%-54s\n%s\n%s", (file.Text(i) + ": " + rule.Text).c_str(),
                           detail.c_str(), Gb("是否继续").c_str()) != 'Y') {
                return true;
            }
        }
    }
    FloatingGroupSums sums = SumFloatingGroups(file, static_cast<int>(work_.Groups().size()));
    const std::vector<double> subtotals = FloatingSubtotalValues(file, sums);
    // The callback's answer tells the check whether to go on to the next fault. The passed-over
    // count is told only when nobody stopped it.
    const bool whole = CheckFloatingGroupTotals(work_.Groups(), subtotals, sums.Sums, file.Values(), [&](const FloatingTotalFault& f) {
        const std::string item = work_.Groups()[static_cast<std::size_t>(f.Group)].Text;
        const std::string detail = item + ": " + AggReportNumber(f.Subtotal) + Gb("  累计: ") + AggReportNumber(f.Sum) +
                                   Gb("  差额: ") + AggReportNumber(f.Difference);
        return ShowPrompt(kPromptPlain, kMessageYesNo, "%d%s%s\n%-50s\n%s", f.Position, Gb(across).c_str(), f.Check.c_str(),
                          detail.c_str(), Gb("是否继续").c_str()) == 'Y';
    });
    if (whole) TellPassedOver(passedOver, "条公式需要上期数据,未审核");
    return true;
}

void THZCBJ::BuildAuditDetail(AggFormulaCompiler& compiler, BdsQz& evaluator, std::string& out,
                              std::span<const double> values, std::string_view list) {
    out = BuildAggAuditDetail(compiler, evaluator, list, values);
}

bool THZCBJ::ComputeRecords() {
    std::vector<AggRuleSet> rules;
    if (!LoadAggRules(AggRuleKind::Compute, {table_}, rules, false) || rules.empty()) return false;
    int passedOver = 0;
    for (const AggComputeFormula& formula : rules.front().Compute) passedOver += formula.PeriodReference ? 1 : 0;
    BdsQz evaluator;
    std::optional<FloatingTableFile> file = work_.ToFile();
    if (!file) {
        ShowFileReadFault(work_.UnreadPath());
        return false;
    }
    // Computes on the copy from ToFile; the work files change only when TakeValues writes the
    // values back.
    ComputeFloatingFile(*file, work_.Groups(), rules.front(), ValueDecimals(), evaluator);
    if (!work_.TakeValues(*file)) {
        HzcbjStop(work_.Model().Folder() + FloatingWorkFiles::kValuesName + Gb("写文件错!"));
        return false;
    }
    TellPassedOver(passedOver, "条公式需要上期数据,未运算");
    return true;
}

void THZCBJ::RLTClick() {
    commandRan_ = false;
    if (!work_.IsOpen()) return;
    // Read before the commit and put back at the end, because an audit changes no values and must
    // not make the unit look edited or saved.
    const bool modified = Modified();
    if (!CommitWindow()) return;
    commandRan_ = AuditRecords(type_ == 'C' ? "行" : "栏");
    ShowWindow();
    // A window that did not read again (said) shows no values: the command did not come through.
    commandRan_ = commandRan_ && !WindowUnread();
    SetModified(modified);
}

void THZCBJ::CMPClick() {
    commandRan_ = false;
    if (!work_.IsOpen() || !CommitWindow()) return;
    const bool computed = ComputeRecords();
    ShowWindow();
    commandRan_ = computed && !WindowUnread();
    // Depends on computed, not on commandRan_: even when the window could not be read again, the
    // work files hold new values that need saving.
    if (computed) SetModified(true);
}

void THZCBJ::PRNClick() {
    if (!work_.IsOpen()) return;
    const std::string& para = Context().ParaFolder;
    const std::string rowHeader = AggRowHeaderName(kAggTableKind, table_, 'C');
    // Both headers are read here only to refuse a print without them; the print form gets the
    // table number, not these items.
    std::vector<HeaderRowItem> rows;
    const HeaderRead rowsRead = ReadAggHeaderItems(rowHeader, para, rows);
    if (rows.empty()) {
        SayNoHeader(rowsRead, rowHeader, "没有纵表头");
        return;
    }
    const std::string columnHeader = AggColumnHeaderName(kAggTableKind, table_, 'C');
    std::vector<HeaderColumnItem> columns;
    const HeaderRead columnsRead = ReadAggHeaderItems(columnHeader, para, columns);
    if (columns.empty()) {
        SayNoHeader(columnsRead, columnHeader, "没有横表头");
        return;
    }
    const std::string copyName = std::string(files::kPrintCopyName);
    // The print works from a copy made of the work files, so it shows unsaved edits while the
    // unit's file and the modified flag stay as they are. The copy is removed only after the
    // form's block has ended.
    if (!SaveToFile(copyName)) return;
    const TableParamRecord copy = PrintedRecord();
    {
        auto form = ui::NewForm<TCPreForm>();
        form->PrintAggCTable(table_, copy, copyName, para + FootTextFileName(DefinitionPageKind::AggregationTable, table_),
                             true);
    }
    (void)files::RemoveFile(Context().DataFolder + copyName);
}

void THZCBJ::SzTableMenuClick(int value, int, int, bool& canClip) { SzTableMenuClick(value, canClip); }

QV_REGISTER_FORM(THZCBJ)

void RegisterFloatingEditors() {
    // The temporary from NewForm lasts to the end of the full expression, and so through the whole
    // modal session.
    TableEditors().FloatingColumns = [](int table, int unit) { ui::NewForm<THZCBJ>()->ShowFloatingTableEditor(table, unit); };
    TableEditors().FloatingRows = [](int table, int unit) { ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(table, unit); };
}

}  // namespace qv::sumbrant
