#include "analysis/estimationfloat/FloatingEstimationEditor.h"

#include <algorithm>

#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

#include "analysis/estimation/ComputeFormulas.h"
#include "analysis/estimation/EstimationResults.h"
#include "analysis/estimation/EstimationTables.h"
#include "analysis/estimationmanager/ManagerLists.h"
#include "controls/lists/DirectionArrow.h"
#include "controls/lists/TKvlDataGrid.h"
#include "core/clipfiles/DataGridClipFile.h"
#include "core/clipfiles/ExchangeFile.h"
#include "core/context/TaskContext.h"
#include "core/evaluator/BdsQz.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/TitleMacros.h"
#include "core/messages/CodedMessage.h"
#include "core/prompt/TGET_FILE_NAME.h"
#include "core/rowcol/THLYS.h"
#include "core/tablegrid/FixedTableGrid.h"
#include "core/tablegrid/TableEditorFrame.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CloseOnEscape.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;

namespace {

void FloatEditorStop(const std::string& gb) { qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", gb.c_str()); }

// " CSJG.001        1234 12-14-26": name, size and the last write's month, day and year.
std::string ResultListLine(const qv::FileFindRecord& file) {
    const int day = file.dosDate & 0x1F;
    const int month = (file.dosDate >> 5) & 0x0F;
    const int year = 1980 + (file.dosDate >> 9);
    return qv::FormatText(" %-12s %8ld %02d-%02d-%02d", file.name.c_str(), static_cast<long>(file.size), month, day,
                          year % 100);
}

std::string StemOf(const std::string& name) { return qv::text::UpperCase(name.substr(0, name.find('.'))); }

}  // namespace

FloatingEstimationEditor::FloatingEstimationEditor(char type, QWidget* parent)
    : TForm(parent), type_(type), model_(type) {
    SetCaption(Gb("测算表编辑"));
    SetHelpContext(13320);
    SetKeyPreview(true);
    SetClientSize(632, 427);
    SetFont(qv::ui::MakeFont("宋体", -12));

    auto label = [this](const char* name, const QRect& where) {
        auto* l = new QLabel(this);
        l->setObjectName(name);
        l->setGeometry(where);
        return l;
    };
    Zbt = label("Zbt", QRect(160, 4, 300, 24));
    Zbt->setAlignment(Qt::AlignCenter);
    QFont bold = Zbt->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    Zbt->setFont(bold);
    Zbt->setStyleSheet("color: teal");
    Je = label("Je", QRect(470, 4, 130, 24));
    Je->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BBList = new QLineEdit(this);
    BBList->setObjectName("BBList");
    BBList->setReadOnly(true);
    BBList->setGeometry(4, 32, 300, 24);
    JGList = new QComboBox(this);
    JGList->setObjectName("JGList");
    JGList->setGeometry(330, 32, 300, 24);
    connect(JGList, &QComboBox::activated, this, [this] { qv::ui::Guarded([this] { JGListChange(); }); });

    auto button = [this](const char* name, const char* caption, const char* hint, int x, void (FloatingEstimationEditor::*handler)()) {
        const std::string gbHint = hint != nullptr ? Gb(hint) : std::string();
        return qv::ui::AddToolButton(this, name, caption != nullptr ? Gb(caption) : std::string(), gbHint,
                                     QRect(x, 60, 52, 26), this, handler);
    };
    CMP = button("CMP", "运算", nullptr, 4, &FloatingEstimationEditor::CMPClick);
    PRN = button("PRN", "打印", nullptr, 58, &FloatingEstimationEditor::PRNClick);
    Add = button("Add", "增加", "增加一户企业", 112, &FloatingEstimationEditor::AddClick);
    Del = button("Del", "删除", "删除一户企业", 166, &FloatingEstimationEditor::DelClick);
    OK = button("OK", "存盘", nullptr, 236, &FloatingEstimationEditor::OKClick);
    Exit = button("Exit", "退出", nullptr, 290, &FloatingEstimationEditor::ExitClick);
    Arrow = button("Arrow", nullptr, "方向", 606, &FloatingEstimationEditor::ArrowClick);
    Arrow->setGeometry(606, 4, 24, 24);

    SzTable = new qv::TKvlDataGrid(this);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(1, 90, 630, 333);
    SzTable->SetFixedGrid(true);
    SzTable->SetDefaultEditMask(qv::myFloat);
    SzTable->SetAlignment(qv::myRight);
    SzTable->SetRowsPastEnd(false);
    SzTable->AutoEditNextCell = true;
    SzTable->AfterLastCellEdit = qv::lc_stop;
    SzTable->Bbfd = true;
    SzTable->SetOptions(SzTable->Options() << qv::goRangeSelect << qv::goColSizing << qv::goEditing);
    SzTable->OnMenuClick = [this](qv::TMenuValue value, int, int, bool& canClip) {
        qv::ui::Guarded([&] { SzTableMenuClick(value, canClip); });
    };
    SzTable->OnTopLeftChangeding = [this] { qv::ui::Guarded([this] { SzTableTopLeftChangeding(); }); };
    SzTable->OnTopLeftChanged = [this] { qv::ui::Guarded([this] { SzTableTopLeftChanged(); }); };
}

FloatingEstimationEditor::~FloatingEstimationEditor() = default;

void FloatingEstimationEditor::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int ppi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : qv::ui::kPixelsPerInch;
    if (qv::ui::FillScreen(*this, 480)) {
        const int w = ClientWidth();
        const int h = ClientHeight();
        qv::TableEditorFrame{Zbt, Arrow, Je}.Spread(w, h, {SzTable});
        JGList->move(w - JGList->width() - 2, JGList->y());
        BBList->setGeometry(BBList->x(), BBList->y(), std::max(40, JGList->x() - 4 - BBList->x()), BBList->height());
    }
    SzTable->ModifyScaled(ppi, type_ == 'F' ? qv::ui::ssBoth : qv::ui::ssHorizontal);
    SzTable->FileName = qv::Context().TempFolder + qv::kDataGridClipFileName;
}

void FloatingEstimationEditor::FormShow() {
    ArrowClick();
    SzTable->setFocus();
}

void FloatingEstimationEditor::FormKeyPress(char& key) { qv::ui::CloseOnEscape(*this, key); }

void FloatingEstimationEditor::FormCloseQuery(bool& canClose) {
    if (SaveResult(resultName_, true) == qv::kAnswerCancel) canClose = false;
}

bool FloatingEstimationEditor::Modified() const { return SzTable->MyModify(); }
void FloatingEstimationEditor::SetModified(bool on) { SzTable->SetMyModify(on); }
void FloatingEstimationEditor::ExitClick() { Close(); }
void FloatingEstimationEditor::OKClick() { SaveResult(resultName_, false); }
void FloatingEstimationEditor::ArrowClick() { qv::TurnDirection(*SzTable, *Arrow); }

int FloatingEstimationEditor::DecimalsOf(int k) const {
    return k >= 0 && static_cast<std::size_t>(k) < decimals_.size() ? decimals_[static_cast<std::size_t>(k)] : 0;
}

std::string FloatingEstimationEditor::ValueText(double value, int k) const {
    return qv::FixedTableCellText(value, DecimalsOf(k));
}

void FloatingEstimationEditor::EditTable(int /*kind*/, int table, const std::string& name) {
    EnsureCreated();
    table_ = table;
    resultName_ = name;
    FillResultList();
    record_ = qv::ReadEstimationRecord(table);
    ShowTableName();
    if (!BuildGrid()) return;
    LoadResult();
    listIndex_ = JGList->currentIndex();
    ShowModal();
    model_.Close();
}

void FloatingEstimationEditor::ShowTableName() {
    BBList->setText(qv::ui::ToQString(
        qv::EstimationTableLine(table_, record_, qv::Context().CurrentYearText, qv::Context().CurrentPeriod)));
}

void FloatingEstimationEditor::ShowTitles() {
    std::string title;
    qv::ExpandTitleMacros(record_.MainTitle.empty() ? record_.Subtitle : record_.MainTitle, title,
                          qv::Context().CurrentYearText, qv::Context().CurrentPeriod);
    Zbt->setText(qv::ui::ToQString(title.substr(0, title.find('['))));
    std::string money = record_.MoneyUnit;
    qv::NormaliseBlanks(money, qv::kBlanksRemoveAll);
    Je->setText(money.empty() ? QString() : qv::ui::ToQString(Gb("金额单位: ") + money + " "));
}

void FloatingEstimationEditor::FillResultList() {
    // A floating table gets no default result: without one the editor shows the headers only.
    results_ = qv::ListTableResults(table_);
    JGList->clear();
    const std::string wanted = StemOf(resultName_);
    int found = -1;
    int lastDefault = -1;
    for (std::size_t i = 0; i < results_.size(); ++i) {
        JGList->addItem(qv::ui::ToQString(ResultListLine(results_[i])));
        const std::string stem = StemOf(results_[i].name);
        if (found < 0 && stem == wanted) found = static_cast<int>(i);
        if (stem.rfind("CSJG", 0) == 0) lastDefault = static_cast<int>(i);
    }
    const int chosen = found >= 0 ? found : lastDefault >= 0 ? lastDefault : results_.empty() ? -1 : 0;
    if (chosen >= 0) {
        JGList->setCurrentIndex(chosen);
        resultName_ = results_[static_cast<std::size_t>(chosen)].name;
    } else {
        resultName_ = qv::ResultFileName(wanted.empty() ? "CSJG" : wanted, table_);
    }
}

void FloatingEstimationEditor::LoadResult() {
    model_.Close();
    const int n = type_ == 'F' ? record_.Columns : record_.Rows;
    decimals_ = qv::FloatingValueDecimals(table_, type_, n);
    decimals_.resize(static_cast<std::size_t>(std::max(n, 0)), 0);
    const qv::FloatingResultModel::Load load = model_.Open(resultName_, n, qv::ReadFloatingGroups(table_, type_));
    switch (load) {
    case qv::FloatingResultModel::Load::Loaded:
        ShapeForRecords();
        SetModified(false);
        ShowWindow();
        return;
    case qv::FloatingResultModel::Load::NoHeads:
        qv::ShowCodedMessage(type_ == 'F' ? qv::kMsgNoVerticalHeader : qv::kMsgNoHorizontalHeader, qv::kMessageError);
        break;
    case qv::FloatingResultModel::Load::Missing: FloatEditorStop(Gb("结果不存在")); break;
    case qv::FloatingResultModel::Load::Mismatch: FloatEditorStop(Gb("结果文件与参数不符")); break;
    case qv::FloatingResultModel::Load::Failed: qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError); break;
    case qv::FloatingResultModel::Load::NotWritten:
        FloatEditorStop(qv::JoinPath(model_.NotWrittenFile(), qv::Context().AnalFolder) + Gb("写文件错!"));
        break;
    case qv::FloatingResultModel::Load::Empty: break;
    }
    ShapeForNoResult();
    SetModified(false);
}

int FloatingEstimationEditor::SaveResult(const std::string& name, bool ask) {
    if (!model_.IsLoaded()) return 0;
    const bool print = name == "MMM.PRN";
    if (!print) {
        if (!Modified()) return 0;
        if (ask) {
            const int answer = qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNoCancel, "(%s)%s", name.c_str(),
                                                    Gb("被修改,存盘吗?").c_str());
            if (answer != qv::kAnswerYes) return answer;
        }
    }
    CommitWindow();
    if (!model_.Save(name)) {
        FloatEditorStop(name + Gb("写文件错!"));
        return qv::kAnswerCancel;
    }
    if (!print) SetModified(false);
    return 0;
}

void FloatingEstimationEditor::JGListChange() {
    const int chosen = JGList->currentIndex();
    if (chosen == listIndex_ || chosen < 0 || static_cast<std::size_t>(chosen) >= results_.size()) return;
    if (SaveResult(resultName_, true) == qv::kAnswerCancel) {
        JGList->setCurrentIndex(listIndex_);
        return;
    }
    resultName_ = results_[static_cast<std::size_t>(chosen)].name;
    LoadResult();
    listIndex_ = chosen;
    SzTable->setFocus();
}

void FloatingEstimationEditor::SzTableTopLeftChangeding() {
    if (Modified()) CommitWindow();
}

void FloatingEstimationEditor::SzTableTopLeftChanged() {
    if (WindowStart() != windowStart_) ShowWindow();
}

void FloatingEstimationEditor::CMPClick() {
    if (!model_.IsLoaded()) return;
    CommitWindow();
    qv::ComputeFormulas formulas;
    formulas.Read(table_);
    qv::BdsQz evaluator;
    if (!model_.Compute(evaluator, formulas, decimals_)) qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError);
    ShowWindow();
    SetModified(true);
}

void FloatingEstimationEditor::AddClick() {
    if (!model_.IsLoaded()) return;
    CommitWindow();
    const std::string name = qv::AskBlankFreeText(Gb("测算表编辑"), Gb("请输入企业名称"), model_.NameLimit());
    if (name.empty()) return;
    const int at = std::clamp(CurrentRecord() + 1, 1, model_.Count());
    if (!model_.InsertEnterprise(at, name)) return;
    RecordsChanged(at);
    ShowWindow();
    SetModified(true);
}

void FloatingEstimationEditor::DelClick() {
    if (!model_.IsLoaded()) return;
    CommitWindow();
    const int k = CurrentRecord();
    if (k < 0 || k >= model_.Count()) return;
    const std::string name = model_.Name(k);
    if (model_.IsHead(k)) {
        FloatEditorStop("(" + name + ")" + Gb("是小计行,不能删除!"));
        return;
    }
    if (qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNo, "%s\n\n%-50s", name.c_str(), Gb("该企业是否删除").c_str()) !=
        qv::kAnswerYes) {
        return;
    }
    if (!model_.DeleteEnterprise(k)) return;
    RecordsChanged(std::min(k, model_.Count() - 1));
    ShowWindow();
    SetModified(true);
}

void FloatingEstimationEditor::SzTableMenuClick(int code, bool& canClip) {
    canClip = false;
    if (!model_.IsLoaded()) return;
    CommitWindow();
    switch (qv::FloatingMenuStepOf(type_, code)) {
    case qv::FloatingMenuStep::AddEnterprise: AddClick(); return;
    case qv::FloatingMenuStep::DeleteEnterprise: DelClick(); return;
    case qv::FloatingMenuStep::Shift: model_.Shift(code, CurrentRecord(), CurrentValue()); break;
    case qv::FloatingMenuStep::Copy: {
        std::vector<int> lines;
        std::vector<int> across;
        SelectedBlock(lines, across);
        qv::WriteExchangeFile(SzTable->FileName, qv::EncodeDataGridClip(model_.CopyBlock(lines, across)));
        break;
    }
    case qv::FloatingMenuStep::Paste: {
        const std::optional<qv::DataGridClip> clip = qv::ReadDataGridClip(SzTable->FileName);
        if (clip && CurrentRecord() >= 0 && CurrentValue() >= 0) model_.PasteBlock(*clip, CurrentRecord(), CurrentValue());
        break;
    }
    case qv::FloatingMenuStep::Clear:
        if (!model_.ClearValues()) qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError);
        break;
    case qv::FloatingMenuStep::RowColCommand: {
        std::string command = qv::FixedTableGrid::AskRowColCommand();
        qv::NormaliseBlanks(command, qv::kBlanksRemoveAll);
        if (command.empty()) break;
        const int columns = type_ == 'F' ? model_.ValueCount() : model_.Count();
        const int rows = type_ == 'F' ? model_.Count() : model_.ValueCount();
        qv::THLYS operation;
        std::string prepared;
        if (!operation.PrepareOperation(command, prepared, columns, rows, qv::kRowColAssign)) {
            FloatEditorStop(Gb("命令错"));
            break;
        }
        std::vector<std::int8_t> decimals;
        for (const int d : decimals_) decimals.push_back(static_cast<std::int8_t>(d));
        if (!model_.RunRowCol(operation, decimals)) qv::ShowCodedMessage(qv::kMsgNoMemory, qv::kMessageError);
        break;
    }
    case qv::FloatingMenuStep::None: return;
    }
    ShowWindow();
    SetModified(true);
}

}  // namespace orvenda
