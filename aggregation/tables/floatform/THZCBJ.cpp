#include "aggregation/tables/floatform/THZCBJ.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <QtGui/QFontMetrics>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "aggregation/core/context/AggTableFiles.h"
#include "aggregation/core/evaluator/BdsQz.h"
#include "aggregation/core/formula/AggFormulaCompiler.h"
#include "aggregation/core/headers/SumbrantHeaderLayout.h"
#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/print/SumbrantCTablePrint.h"
#include "aggregation/core/rowcol/THLYS.h"
#include "aggregation/core/units/RunningUnitFile.h"
#include "aggregation/tables/batch/AggBatchRules.h"
#include "aggregation/tables/batch/AggBatchRuns.h"
#include "aggregation/tables/floatform/THZFBJ.h"
#include "aggregation/tables/manager/THZBGL.h"
#include "controls/lists/DirectionArrow.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/context/TaskContext.h"
#include "core/layout/FloatingValueShifts.h"
#include "core/evaluator/FormulaResult.h"
#include "core/headerlayout/PageKinds.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/prompt/TGET_HLYSGS.h"
#include "core/store/r_open.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/files/FileInfo.h"
#include "core/clipfiles/ExchangeFile.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CloseOnEscape.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/TApplication.h"

namespace qv::sumbrant {

namespace {

constexpr int kHzcbjNo = 78;
constexpr int kHzcbjCancel = 67;
constexpr const char* kPrintWorkName = "MMM.PRN";

void HzcbjStop(const std::string& gb) { ShowPrompt(kPromptPlain, kMessageError, "%s", gb.c_str()); }

}  // namespace

THZCBJ::THZCBJ(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("汇总C类表编辑"));
    SetHelpContext(21110);
    SetKeyPreview(true);
    SetClientSize(632, 427);
    SetFont(ui::MakeFont("宋体", -12));

    auto label = [this](const char* name, const QRect& where) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        l->setGeometry(where);
        return l;
    };
    Zbt = label("Zbt", QRect(160, 4, 300, 24));
    Zbt->setAlignment(Qt::AlignCenter);
    Je = label("Je", QRect(470, 4, 130, 24));
    Je->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BBList = new QLineEdit(this);
    BBList->setObjectName("BBList");
    BBList->setReadOnly(true);
    BBList->setGeometry(330, 32, 300, 24);
    DWList = new QComboBox(this);
    DWList->setObjectName("DWList");
    DWList->setGeometry(4, 32, 320, 24);
    connect(DWList, &QComboBox::activated, this, [this] { ui::Guarded([this] { DWListChange(); }); });

    auto button = [this](const char* name, const char* caption, const char* hint, int x, void (THZCBJ::*handler)()) {
        const std::string gbHint = hint != nullptr ? Gb(hint) : std::string();
        return ui::AddToolButton(this, name, caption != nullptr ? Gb(caption) : std::string(), gbHint,
                                 QRect(x, 60, 52, 26), this, handler);
    };
    RLT = button("RLT", "审核", nullptr, 4, &THZCBJ::RLTClick);
    CMP = button("CMP", "运算", nullptr, 58, &THZCBJ::CMPClick);
    PRN = button("PRN", "打印", nullptr, 112, &THZCBJ::PRNClick);
    Save = button("Save", "存盘", nullptr, 166, &THZCBJ::SaveClick);
    Exit = button("Exit", "退出", nullptr, 220, &THZCBJ::ExitClick);
    Add = button("Add", "增加", "增加一户企业", 290, &THZCBJ::AddClick);
    Del = button("Del", "删除", "删除一户企业", 344, &THZCBJ::DelClick);
    Arrow = button("Arrow", nullptr, "方向", 606, &THZCBJ::ArrowClick);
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
    SzTable->OnMenuClick = [this](TMenuValue value, int row, int col, bool& canClip) {
        ui::Guarded([&] { SzTableMenuClick(value, row, col, canClip); });
    };
    SzTable->OnTopLeftChangeding = [this] { ui::Guarded([this] { SzTableTopLeftChangeding(); }); };
    SzTable->OnTopLeftChanged = [this] { ui::Guarded([this] { SzTableTopLeftChanged(); }); };
}

THZCBJ::~THZCBJ() = default;

void THZCBJ::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int ppi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : ui::kPixelsPerInch;
    if (ui::FillScreen(*this, 480)) {
        const int w = ClientWidth();
        const int h = ClientHeight();
        SzTable->setGeometry(1, SzTable->y(), w - 2, h - 4 - SzTable->y());
        Zbt->move((w - Zbt->width()) / 2, Zbt->y());
        Arrow->move(w - 2 - Arrow->width(), Arrow->y());
        Je->move(Arrow->x() - 2 - Je->width(), Je->y());
        BBList->setGeometry(BBList->x(), BBList->y(), w - 2 - BBList->x(), BBList->height());
    }
    SzTable->ModifyScaled(ppi, ui::ssBoth);
    SzTable->FileName = Context().TempFolder + kDataGridClipFileName;
}

void THZCBJ::FormShow() {
    ArrowClick();
    SzTable->setFocus();
}

void THZCBJ::FormKeyPress(char& key) { ui::CloseOnEscape(*this, key); }

void THZCBJ::FormCloseQuery(bool& canClose) {
    if (Modified() && SaveUnitFile(true) == kHzcbjCancel) canClose = false;
}

bool THZCBJ::Modified() const { return SzTable->MyModify(); }
void THZCBJ::SetModified(bool on) { SzTable->SetMyModify(on); }
void THZCBJ::ExitClick() { Close(); }
void THZCBJ::ArrowClick() { TurnDirection(*SzTable, *Arrow); }

std::string THZCBJ::UnitFileName() const {
    return FloatingTableFile::Name(TypeLetter(), shownUnit_, Context().CurrentPeriod, Letter());
}

void THZCBJ::ShowFloatingTableEditor(int table, int unit) {
    EnsureCreated();
    table_ = table;
    {
        r_open directory(kAggregationTableDirectory, Context().ParaFolder, kAccessRead);
        if (!directory.IsOpen() || ReadTableParams(directory, table, record_) != 1) return;
    }
    std::string title;
    ExpandTitleMacros(record_.Subtitle.empty() ? record_.MainTitle : record_.Subtitle, title, Context().CurrentYearText,
                      Context().CurrentPeriod);
    BBList->setText(ui::ToQString(FormatText(" %c.%s %s", Letter(), record_.ReportNumber.c_str(), title.c_str())));
    DWList->clear();
    unitNames_.clear();
    for (const RunningUnitRecord& u : ReadRunningUnitFile(Context().ParaFolder).Units) {
        unitNames_.push_back(u.Name);
        DWList->addItem(ui::ToQString(
            FormatText(" %03d.%-40s", static_cast<int>(unitNames_.size()), UnitListName(u.Name).c_str())));
    }
    unitCount_ = static_cast<int>(unitNames_.size());
    shownUnit_ = std::clamp(unit, 1, std::max(1, unitCount_));
    DWList->setCurrentIndex(shownUnit_ - 1);
    if (!PrepareGrid()) return;
    LoadUnitFile();
    ShowModal();
    work_.Close();
}

void THZCBJ::ShowTitles() {
    std::string title;
    ExpandTitleMacros(record_.MainTitle.empty() ? record_.Subtitle : record_.MainTitle, title, Context().CurrentYearText,
                      Context().CurrentPeriod);
    title = title.substr(0, title.find('['));
    Zbt->setText(ui::ToQString(title));
    Je->setText(record_.MoneyUnit.empty() ? QString()
                                          : ui::ToQString(Gb("金额单位: ") + record_.MoneyUnit + " "));
}

bool THZCBJ::PrepareGrid() {
    SzTable->SetMyModify(false);
    ShowTitles();
    charUnit_ = QFontMetrics(SzTable->font()).horizontalAdvance('A') + 1;
    const std::vector<HeaderRowItem> rows = ReadHeaderRowItems(AggRowHeaderName(kAggTableKind, table_, 'C'), Context().ParaFolder);
    if (rows.empty()) {
        HzcbjStop(Gb("没有纵表头"));
        return false;
    }
    fixedRows_ = record_.Structure == 'Y' ? 2 : 1;
    fixedCols_ = 2;
    SzTable->SetRowCount(fixedRows_ + static_cast<int>(rows.size()));
    SzTable->SetColCount(fixedCols_ + 1);
    SzTable->SetFixedRows(fixedRows_);
    SzTable->SetFixedCols(fixedCols_);
    SzTable->SetColWidths(0, 38 * charUnit_);
    SzTable->SetColWidths(1, 4 * charUnit_);
    SzTable->SetEditCol(0, false);
    SzTable->SetEditCol(1, false);
    SzTable->SetAlignCol(0, myLeft);
    SzTable->SetAlignCol(1, myCenter);
    editableRows_.clear();
    rowDecimals_.clear();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = fixedRows_ + static_cast<int>(i);
        std::string caption = rows[i].Caption;
        if (!caption.empty() && (caption[0] == '#' || caption[0] == '@')) caption.erase(0, 1);
        SzTable->SetCells(0, row, caption);
        const bool heading = rows[i].IsCaptionRow();
        SzTable->SetCells(1, row, heading ? "" : rows[i].Number);
        SzTable->SetEditRow(row, !heading);
        if (!heading) {
            editableRows_.push_back(row);
            rowDecimals_.push_back(static_cast<std::int8_t>(rows[i].Dec));
        }
    }
    return true;
}

void THZCBJ::LoadUnitFile() {
    work_.Close();
    columnHeader_ = ReadHeaderColumnItems(AggColumnHeaderName(kAggTableKind, table_, 'C'), Context().ParaFolder);
    if (columnHeader_.size() > 1 && columnHeader_[1].Attrib != 'L') {
        HeaderColumnItem number{Gb("行次"), 1, 0, 'L', 4};
        columnHeader_.insert(columnHeader_.begin() + 1, number);
        columnHeader_[0].Width = static_cast<std::int16_t>(std::max(0, columnHeader_[0].Width - 4));
    }
    SzTable->SetRowHeights(0, SzTable->DefaultRowHeight());
    if (columnHeader_.empty()) {
        HzcbjStop(Gb("没有横表头"));
        SzTable->SetColCount(5);
        return;
    }
    std::string rowCaption = Gb("行次");
    for (const HeaderColumnItem& item : columnHeader_) {
        if (item.Attrib == 'L' && !item.Caption.empty()) rowCaption = item.Caption;
        if (item.Attrib == 'W') {
            SzTable->SetCells(0, 0, item.Caption + "\r\r");
            if (item.Width > 0 && item.Width < 38) SzTable->SetColWidths(0, item.Width * charUnit_);
        }
    }
    SzTable->SetCells(1, 0, rowCaption + "\r\r");
    const FloatingWorkFiles::Load load = work_.LoadC(UnitFileName(), record_.Rows, columnHeader_);
    if (load == FloatingWorkFiles::Load::Mismatch) {
        HzcbjStop(Gb("参数与文件不匹配"));
        SzTable->SetColCount(fixedCols_ + 1);
        return;
    }
    if (load != FloatingWorkFiles::Load::Loaded) {
        ShowPrompt(kPromptNoMemory, kMessageError, "%s", "");
        return;
    }
    SzTable->SetColCount(fixedCols_ + std::max(1, work_.Count()));
    SzTable->SetRowHeights(0, SzTable->DefaultRowHeight() * 3);
    dataWidth_ = std::clamp<int>(columnHeader_.front().Width, 1, 16);
    SetModified(false);
    SzTable->SetLeftCol(fixedCols_);
    firstWindow_ = fixedCols_;
    if (!editableRows_.empty()) SzTable->FocusCell(fixedCols_, editableRows_.front(), true);
    ShowWindow();
}

void THZCBJ::ShowWindow() {
    if (!work_.IsOpen()) return;
    const int left = SzTable->LeftCol();
    for (int col = left; col < left + kWindowColumns && col < SzTable->ColCount(); ++col) {
        const int k = col - fixedCols_ + 1;
        if (k < 1 || k > work_.Count()) continue;
        SzTable->SetColWidths(col, dataWidth_ * charUnit_);
        std::string lines;
        SplitCaptionLines(work_.Name(k), lines, 3, dataWidth_);
        SzTable->SetCells(col, 0, lines);
        if (fixedRows_ == 2) SzTable->SetCells(col, 1, std::to_string(k));
        const std::vector<double> values = work_.ValuesOf(k);
        for (std::size_t r = 0; r < editableRows_.size() && r < values.size(); ++r) {
            SzTable->SetCells(col, editableRows_[r], ValueCell(values[r], rowDecimals_[r]));
        }
    }
    firstWindow_ = left;
}

void THZCBJ::StoreWindow() {
    if (!work_.IsOpen()) return;
    for (int col = firstWindow_; col < firstWindow_ + kWindowColumns && col < SzTable->ColCount(); ++col) {
        const int k = col - fixedCols_ + 1;
        if (k < 1 || k > work_.Count()) continue;
        std::vector<double> values(static_cast<std::size_t>(work_.Values()), 0.0);
        for (std::size_t r = 0; r < editableRows_.size() && r < values.size(); ++r) {
            values[r] = CellLeadingNumber(SzTable->GetCells(col, editableRows_[r]));
        }
        work_.WriteValues(k, values);
    }
}

void THZCBJ::SzTableTopLeftChangeding() {
    if (Modified()) StoreWindow();
}

void THZCBJ::SzTableTopLeftChanged() {
    if (SzTable->LeftCol() != firstWindow_) ShowWindow();
}

int THZCBJ::SaveUnitFile(bool ask) {
    if (!work_.IsOpen() || !Modified()) return 0;
    if (ask) {
        std::string unit = ui::FromQString(DWList->currentText());
        NormaliseBlanks(unit, kBlanksRemoveAll);
        const int answer = ShowPrompt(kPromptPlain, kMessageYesNoCancel, " %-50s\n\n(%c)%s", unit.c_str(), Letter(),
                                      Gb("表数据被修改,存盘吗?").c_str());
        if (answer != 'Y') return answer == 'N' ? kHzcbjNo : kHzcbjCancel;
    }
    StoreWindow();
    if (!work_.Save(UnitFileName())) {
        HzcbjStop(Gb("硬盘错误/硬盘没有空间"));
        return kHzcbjCancel;
    }
    SetModified(false);
    return 0;
}

bool THZCBJ::SaveToFile(const std::string& name) {
    StoreWindow();
    return work_.Save(name);
}

void THZCBJ::SaveClick() { SaveUnitFile(false); }

void THZCBJ::DWListChange() {
    const int chosen = DWList->currentIndex() + 1;
    if (chosen == shownUnit_) return;
    if (SaveUnitFile(true) == kHzcbjCancel) {
        DWList->setCurrentIndex(shownUnit_ - 1);
        return;
    }
    shownUnit_ = chosen;
    LoadUnitFile();
}

void THZCBJ::AddClick() {
    if (!work_.IsOpen()) return;
    StoreWindow();
    const std::string name = AskBlankFreeText(Gb(TypeLetter() == 'C' ? "测算表编辑" : "汇总表编辑"), Gb("请输入企业名称"),
                                              TypeLetter() == 'C' ? 40 : 60);
    if (name.empty()) return;
    const int k = (TypeLetter() == 'C' ? SzTable->Col() - fixedCols_ : SzTable->Row() - fixedRows_) + 2;
    work_.InsertEnterprise(std::clamp(k, 1, work_.Count() + 1), name);
    if (TypeLetter() == 'C') {
        SzTable->SetColCount(SzTable->ColCount() + 1);
        SzTable->SetCol(fixedCols_ + k - 1);
    } else {
        SzTable->SetRowCount(SzTable->RowCount() + 1);
        SzTable->SetRow(fixedRows_ + k - 1);
    }
    ShowWindow();
    SetModified(true);
}

void THZCBJ::DelClick() {
    if (!work_.IsOpen()) return;
    StoreWindow();
    const int k = TypeLetter() == 'C' ? SzTable->Col() - fixedCols_ + 1 : SzTable->Row() - fixedRows_ + 1;
    if (k < 1 || k > work_.Count()) return;
    const std::string name = work_.Name(k);
    if (work_.IsHead(k)) {
        ShowPrompt(kPromptPlain, kMessageError, "(%s)%s", name.c_str(), Gb("是小计行,不能删除!").c_str());
        return;
    }
    if (ShowPrompt(kPromptPlain, kMessageYesNo, "%s\n\n%-50s", name.c_str(), Gb("该企业是否删除").c_str()) != 'Y') return;
    work_.Delete(k);
    if (TypeLetter() == 'C') {
        SzTable->SetColCount(std::max(fixedCols_ + 1, SzTable->ColCount() - 1));
    } else {
        SzTable->SetRowCount(std::max(fixedRows_ + 1, SzTable->RowCount() - 1));
    }
    ShowWindow();
    SetModified(true);
}

std::vector<std::int8_t> THZCBJ::ValueDecimals() const {
    std::vector<std::int8_t> decimals;
    BuildAggCellDecimals(kAggTableKind, table_, record_, decimals);
    decimals.resize(static_cast<std::size_t>(std::max(work_.Values(), 0)), 0);
    return decimals;
}

std::string THZCBJ::ValueCell(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", std::clamp(decimals, 0, 9), value);
    return text;
}

TableParamRecord THZCBJ::PrintedRecord() const {
    TableParamRecord copy = record_;
    if (shownUnit_ < 1 || shownUnit_ > unitCount_) return copy;
    const std::string& name = unitNames_[static_cast<std::size_t>(shownUnit_ - 1)];
    const std::size_t open = name.find('[');
    const std::size_t close = open == std::string::npos ? std::string::npos : name.find(']', open + 1);
    const std::string inside =
        open == std::string::npos ? std::string() : name.substr(open + 1, (close == std::string::npos ? name.size() : close) - open - 1);
    copy.CompilingUnit = inside.empty() ? name.substr(0, open) : inside;
    return copy;
}

void THZCBJ::TellPassedOver(int count, const char* what) {
    if (count <= 0) return;
    ShowPrompt(kPromptPlain, kMessageInformation, "%d%s", count, Gb(what).c_str());
}

void THZCBJ::AuditRecords(const char* across) {
    AggFormulaCompiler compiler;
    ResetAggFormulaCompiler(compiler);
    LoadAggTableSizes(compiler, table_, true);
    std::vector<AggRuleSet> rules;
    LoadAggRules(AggRuleKind::Audit, {table_}, rules, false);
    BdsQz evaluator;
    FloatingTableFile file = work_.ToFile();
    std::vector<double> values(static_cast<std::size_t>(file.Values()));
    int passedOver = 0;
    for (AggAuditRule& rule : rules.front().Audit) passedOver += rule.PeriodReference ? 1 : 0;
    for (int i = 0; i < file.Count(); ++i) {
        for (int k = 0; k < file.Values(); ++k) values[static_cast<std::size_t>(k)] = file.Value(i, k);
        for (AggAuditRule& rule : rules.front().Audit) {
            if (rule.PeriodReference) continue;
            FormulaResult result;
            if (evaluator.EvaluateAggFormula(rule.Condition, values, result, kLogicalMode) != kResultInteger ||
                result.Integer != 0) {
                continue;
            }
            std::string detail;
            BuildAuditDetail(compiler, evaluator, detail, values, rule.Operands);
            if (ShowPrompt(kPromptPlain, kMessageYesNo, "%-54s\n%s\n%s", (file.Text(i) + ": " + rule.Text).c_str(),
                           detail.c_str(), Gb("是否继续").c_str()) != 'Y') {
                return;
            }
        }
    }
    FloatingGroupSums sums = SumFloatingGroups(file, static_cast<int>(work_.Groups().size()));
    const std::vector<double> subtotals = FloatingSubtotalValues(file, sums);
    const bool whole = CheckFloatingGroupTotals(work_.Groups(), subtotals, sums.Sums, file.Values(), [&](const FloatingTotalFault& f) {
        const std::string item = work_.Groups()[static_cast<std::size_t>(f.Group)].Text;
        const std::string detail = item + ": " + AggReportNumber(f.Subtotal) + Gb("  累计: ") + AggReportNumber(f.Sum) +
                                   Gb("  差额: ") + AggReportNumber(f.Difference);
        return ShowPrompt(kPromptPlain, kMessageYesNo, "%d%s%s\n%-50s\n%s", f.Position, Gb(across).c_str(), f.Check.c_str(),
                          detail.c_str(), Gb("是否继续").c_str()) == 'Y';
    });
    if (whole) TellPassedOver(passedOver, "条公式需要上期数据,未审核");
}

void THZCBJ::BuildAuditDetail(AggFormulaCompiler& compiler, BdsQz& evaluator, std::string& out,
                              std::span<const double> values, std::string_view list) {
    out = BuildAggAuditDetail(compiler, evaluator, list, values);
}

void THZCBJ::ComputeRecords() {
    std::vector<AggRuleSet> rules;
    LoadAggRules(AggRuleKind::Compute, {table_}, rules, false);
    int passedOver = 0;
    for (const AggComputeFormula& formula : rules.front().Compute) passedOver += formula.PeriodReference ? 1 : 0;
    BdsQz evaluator;
    FloatingTableFile file = work_.ToFile();
    ComputeFloatingFile(file, work_.Groups(), rules.front(), ValueDecimals(), evaluator);
    work_.TakeValues(file);
    TellPassedOver(passedOver, "条公式需要上期数据,未运算");
}

void THZCBJ::RLTClick() {
    if (!work_.IsOpen()) return;
    StoreWindow();
    AuditRecords("行");
    ShowWindow();
}

void THZCBJ::CMPClick() {
    if (!work_.IsOpen()) return;
    StoreWindow();
    ComputeRecords();
    ShowWindow();
    SetModified(true);
}

void THZCBJ::PRNClick() {
    if (!work_.IsOpen()) return;
    const std::string& para = Context().ParaFolder;
    if (ReadHeaderRowItems(AggRowHeaderName(kAggTableKind, table_, 'C'), para).empty()) {
        HzcbjStop(Gb("没有纵表头"));
        return;
    }
    if (ReadHeaderColumnItems(AggColumnHeaderName(kAggTableKind, table_, 'C'), para).empty()) {
        HzcbjStop(Gb("没有横表头"));
        return;
    }
    if (!SaveToFile(kPrintWorkName)) {
        HzcbjStop(Gb("硬盘错误/硬盘没有空间"));
        return;
    }
    const TableParamRecord copy = PrintedRecord();
    {
        auto form = ui::NewForm<TCPreForm>();
        form->PrintAggCTable(table_, copy, kPrintWorkName, para + FootTextFileName(DefinitionPageKind::AggregationTable, table_),
                             true);
    }
    files::RemoveFile(Context().DataFolder + kPrintWorkName);
}

std::vector<double> THZCBJ::AllValues() {
    std::vector<double> all;
    all.reserve(static_cast<std::size_t>(work_.Count()) * static_cast<std::size_t>(work_.Values()));
    for (int k = 1; k <= work_.Count(); ++k) {
        const std::vector<double> v = work_.ValuesOf(k);
        all.insert(all.end(), v.begin(), v.end());
    }
    return all;
}

void THZCBJ::PutAllValues(const std::vector<double>& values) {
    const std::size_t n = static_cast<std::size_t>(work_.Values());
    for (int k = 1; k <= work_.Count(); ++k) {
        work_.WriteValues(k, std::span<const double>(values).subspan(static_cast<std::size_t>(k - 1) * n, n));
    }
}

int THZCBJ::CurrentRecord() const {
    const int k = SzTable->Col() - fixedCols_;
    return k >= 0 && k < work_.Count() ? k : -1;
}

int THZCBJ::CurrentValue() const {
    const auto at = std::find(editableRows_.begin(), editableRows_.end(), SzTable->Row());
    const int p = static_cast<int>(std::distance(editableRows_.begin(), at));
    return at != editableRows_.end() && p < work_.Values() ? p : -1;
}

void THZCBJ::SelectedBlock(std::vector<int>& lines, std::vector<int>& across) const {
    const TGridRect selection = SzTable->GetSelection();
    for (std::size_t r = 0; r < editableRows_.size(); ++r) {
        if (editableRows_[r] >= selection.Top && editableRows_[r] <= selection.Bottom) lines.push_back(static_cast<int>(r));
    }
    for (int c = std::max(selection.Left, fixedCols_); c <= selection.Right && c - fixedCols_ < work_.Count(); ++c) {
        across.push_back(c - fixedCols_);
    }
}

void THZCBJ::SzTableMenuClick(int value, int, int, bool& canClip) {
    canClip = false;
    if (!work_.IsOpen()) return;
    StoreWindow();
    const char type = TypeLetter();
    const int n = work_.Values();
    const int count = work_.Count();
    const int k = CurrentRecord();
    const int p = CurrentValue();
    const bool inside = k >= 0 && p >= 0;
    std::vector<double> all = AllValues();
    switch (FloatingMenuStepOf(type, value)) {
    case FloatingMenuStep::AddEnterprise: AddClick(); return;
    case FloatingMenuStep::DeleteEnterprise: DelClick(); return;
    case FloatingMenuStep::Shift:
        if (inside) ShiftFloatingValues(all, n, type, value, k, p);
        break;
    case FloatingMenuStep::Copy: {
        std::vector<int> lines;
        std::vector<int> across;
        SelectedBlock(lines, across);
        DataGridClip clip;
        clip.rows = static_cast<std::int32_t>(lines.size());
        clip.cols = static_cast<std::int32_t>(across.size());
        clip.values = CopyFloatingBlock(all, n, type, lines, across);
        WriteExchangeFile(SzTable->FileName, EncodeDataGridClip(clip));
        break;
    }
    case FloatingMenuStep::Paste: {
        const std::optional<DataGridClip> clip = ReadDataGridClip(SzTable->FileName);
        if (clip && inside) PasteFloatingBlock(all, n, type, k, p, clip->rows, clip->cols, clip->values);
        break;
    }
    case FloatingMenuStep::Clear: std::fill(all.begin(), all.end(), 0.0); break;
    case FloatingMenuStep::RowColCommand: {
        auto dialog = ui::NewForm<TGET_HLYSGS>();
        dialog->ShowModal();
        std::string command = dialog->Command();
        NormaliseBlanks(command, kBlanksRemoveAll);
        if (command.empty()) break;
        // The command runs over the grid as shown: C values x records, F records x values.
        const bool c = type == 'C';
        const int lines = c ? n : count;
        const int across = c ? count : n;
        THLYS operation;
        std::string prepared;
        if (PrepareAggRowColOperation(operation, command, prepared, across, lines, 2) != 1) {
            HzcbjStop(Gb("命令错"));
            break;
        }
        const auto place = [&](int line, int at) -> double& {
            const int record = c ? at : line;
            const int position = c ? line : at;
            return all[static_cast<std::size_t>(record) * static_cast<std::size_t>(n) + static_cast<std::size_t>(position)];
        };
        std::vector<double> grid(static_cast<std::size_t>(lines) * static_cast<std::size_t>(across));
        for (int l = 0; l < lines; ++l) {
            for (int a = 0; a < across; ++a) grid[static_cast<std::size_t>(l) * across + a] = place(l, a);
        }
        std::vector<double*> rows;
        for (int l = 0; l < lines; ++l) rows.push_back(grid.data() + static_cast<std::size_t>(l) * across);
        if (c) {
            ExecuteAggRowColOperation(operation, rows, {}, rowDecimals_);
        } else {
            ExecuteAggRowColOperation(operation, rows, columnDecimals_, {});
        }
        for (int l = 0; l < lines; ++l) {
            for (int a = 0; a < across; ++a) place(l, a) = grid[static_cast<std::size_t>(l) * across + a];
        }
        break;
    }
    case FloatingMenuStep::None: break;
    }
    PutAllValues(all);
    ShowWindow();
    SetModified(true);
}

QV_REGISTER_FORM(THZCBJ)

void RegisterFloatingEditors() {
    TableEditors().FloatingColumns = [](int table, int unit) { ui::NewForm<THZCBJ>()->ShowFloatingTableEditor(table, unit); };
    TableEditors().FloatingRows = [](int table, int unit) { ui::NewForm<THZFBJ>()->ShowFloatingTableEditor(table, unit); };
}

}  // namespace qv::sumbrant
