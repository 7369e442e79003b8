#include "tables/retrievalform/TJSB_GL.h"

#include "platform/ui/FormRegistry.h"
#include "tables/retrievalform/RetrievalFormulas.h"

#include <algorithm>
#include <cstring>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/small/GbEditRule.h"
#include "core/context/TaskContext.h"
#include "core/formula/cffx.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/progress/TSTEP.h"
#include "core/prompt/LoadOrSaveConditionFile.h"
#include "core/store/r_open.h"
#include "core/tasks/TaskPaths.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/retrieval/ResultSettings.h"
#include "tables/retrieval/RetrievalRun.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr char kEscape = 27;
constexpr char kEnter = 13;
constexpr int kSortExpressionLimit = 511;

void Say(int kind, const std::string& gbText) { qv::ShowCodedMessage(0, kind, "%s", gbText.c_str()); }

std::string FromControl(const QLineEdit* edit) { return qv::ui::FromQString(edit->text()); }

}  // namespace

TJSB_GL::TJSB_GL(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("产生检索结果"));
    SetBorderStyle(qv::ui::bsToolWindow);
    SetPosition(qv::ui::poScreenCenter);
    SetKeyPreview(true);
    SetHelpContext(13100);
    SetClientSize(520, 318);
    SetFont(qv::ui::MakeFont("宋体", -12));

    int y = 12;
    auto row = [this, &y](const char* caption, const char* name, int width) {
        auto* label = new QLabel(ToQString(Gb(caption)), this);
        label->setGeometry(12, y + 3, 96, 18);
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        edit->setGeometry(112, y, width, 22);
        y += 32;
        return edit;
    };
    Edit = row("来源数据库", "Edit", 396);
    Edit->setReadOnly(true);
    FileName = row("结 果 文件名", "FileName", 120);
    FileName->setMaxLength(8);
    JSTJ = row("检 索  条 件", "JSTJ", 396);
    JSTJ->setMaxLength(1000);
    PxBds = row("排 序 表达式", "PxBds", 396);
    PxBds->setMaxLength(kSortExpressionLimit);
    // Names and formulas show in upper case as they are typed, as they are stored.
    for (QLineEdit* upper : {FileName, JSTJ, PxBds}) (new qv::GbEditRule(*upper))->SetUpperCase(true);
    auto* dirLabel = new QLabel(ToQString(Gb("排 序  方 向")), this);
    dirLabel->setGeometry(12, y + 3, 96, 18);
    PxDir = new QComboBox(this);
    PxDir->setObjectName("PxDir");
    PxDir->addItem(ToQString(Gb("S:升序")));
    PxDir->addItem(ToQString(Gb("J:降序")));
    PxDir->setGeometry(112, y, 120, 22);
    y += 32;
    BLHS = row("结果保留户数", "BLHS", 120);
    ZS = row("注        释", "ZS", 396);
    ZS->setMaxLength(98);

    auto button = [this](const char* name, const char* caption, int x, void (TJSB_GL::*handler)()) {
        auto* b = new QPushButton(ToQString(Gb(caption)), this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setGeometry(x, 278, 80, 28);
        connect(b, &QPushButton::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        return b;
    };
    OK = button("OK", "确定", 52, &TJSB_GL::OKClick);
    Exit = button("Exit", "退出", 160, &TJSB_GL::ExitClick);
    Readfile = button("Readfile", "读文件", 268, &TJSB_GL::ReadfileClick);
    WriteFile = button("WriteFile", "写文件", 376, &TJSB_GL::WriteFileClick);
}

TJSB_GL::~TJSB_GL() = default;

int TJSB_GL::ProduceResult(const std::vector<std::string>& databases, int resultFlag) {
    EnsureCreated();
    if (databases.empty()) return 0;
    settings_ = qv::ConditionRecord{};
    compiledCondition_.clear();
    compiledSort_.clear();
    PutFieldText(settings_.Direction, "S");
    Edit->setText(ToQString(databases.front() + (databases.size() > 1 ? " ..." : "")));
    // Regenerating a result offers the settings it was made with.
    const std::string& first = databases.front();
    if (databases.size() == 1 && !first.empty() && std::isalpha(static_cast<unsigned char>(first[0]))) {
        if (const auto saved = qv::ReadResultSettings(qv::Context().DataFolder, first)) settings_ = *saved;
    }
    ShowSettings();
    confirmed_ = false;
    ShowModal();
    if (!confirmed_) return 0;

    qv::RetrievalSpec spec;
    spec.Databases = databases;
    spec.Condition = compiledCondition_;
    spec.SortKey = compiledSort_;
    spec.Descending = settings_.Direction[0] != 'S';
    spec.UnitsKept = settings_.UnitsKept;
    spec.TextKeyBytes = qv::kResultTextKeyBytes;
    const std::string resultName = FieldText(settings_.ResultName);

    qv::RetrievalOutcome outcome;
    {
        auto progress = qv::ui::NewForm<qv::TSTEP>();
        progress->SetCaption(Gb("产生检索结果 ") + resultName);
        outcome = qv::ProduceRetrievalResult(spec, resultName, settings_, *progress);
        progress->End();
    }
    switch (outcome.Status) {
        case qv::RetrievalStatus::Done:
            return outcome.Selected;
        case qv::RetrievalStatus::SourceMissing:
            Say(qv::kMessageError, Gb("来源数据库不存在"));
            return 0;
        case qv::RetrievalStatus::LayoutDiffers:
            Say(qv::kMessageError, "(" + outcome.Database + ")" + Gb("数据库结构与第一个数据库不同,不能一起检索"));
            return 0;
        case qv::RetrievalStatus::DiskError:
            Say(qv::kMessageError, Gb("硬盘错误/硬盘没有空间"));
            return 0;
        case qv::RetrievalStatus::NoneSelected:
            Say(qv::kMessageInformation, Gb("没有满足条件的企业"));
            return 0;
        case qv::RetrievalStatus::MixedKeys:
            Say(qv::kMessageError, Gb("排序表达式错误,请检查"));
            return 0;
        case qv::RetrievalStatus::Stopped:
            return 0;
    }
    return 0;
}

bool TJSB_GL::CsZh(std::uint8_t* record, int flag) {
    if (flag == 0) {
        qv::EncodeResultSettings(settings_, record);
        return true;
    }
    const auto decoded = qv::DecodeResultSettings(record);
    if (!decoded) return false;
    settings_ = *decoded;
    return true;
}

void TJSB_GL::TakeControls() {
    PutFieldText(settings_.ResultName, FromControl(FileName));
    PutFieldText(settings_.Condition, FromControl(JSTJ));
    PutFieldText(settings_.SortExpression, FromControl(PxBds));
    PutFieldText(settings_.Direction, PxDir->currentIndex() == 1 ? "J" : "S");
    settings_.UnitsKept = static_cast<std::int32_t>(std::strtol(FromControl(BLHS).c_str(), nullptr, 10));
    PutFieldText(settings_.Comment, FromControl(ZS));
}

void TJSB_GL::ShowSettings() {
    FileName->setText(ToQString(FieldText(settings_.ResultName)));
    JSTJ->setText(ToQString(FieldText(settings_.Condition)));
    PxBds->setText(ToQString(FieldText(settings_.SortExpression)));
    if (settings_.Direction[0] == 'J') PxDir->setCurrentIndex(1);
    if (settings_.Direction[0] == 'S') PxDir->setCurrentIndex(0);
    BLHS->setText(QString::number(settings_.UnitsKept));
    ZS->setText(ToQString(FieldText(settings_.Comment)));
}

bool TJSB_GL::JscsCheck() {
    std::string name = FieldText(settings_.ResultName);
    qv::NormaliseBlanks(name, qv::kBlanksRemoveAll);
    if (name.empty()) return false;
    name = qv::text::UpperCase(name);
    if (name[0] < 'A' || name[0] > 'Z') {
        Say(qv::kMessageError, Gb("检索结果文件名第一位必须是字母,请修改"));
        return false;
    }
    std::string checked = name;
    if (qv::CheckNameCharacters(checked) <= 0) {
        Say(qv::kMessageError, Gb("结果文件名错,请检查"));
        return false;
    }
    if (!CompileRetrievalFormulas(settings_, compiledCondition_, compiledSort_)) return false;
    PutFieldText(settings_.ResultName, name + "." + qv::CurrentYearDigits() + qv::PeriodLetter());
    return true;
}

void TJSB_GL::OKClick() {
    TakeControls();
    if (!JscsCheck()) return;
    const std::string result = FieldText(settings_.ResultName);
    const std::string& data = qv::Context().DataFolder;
    if (qv::FileExistsIn(result, data)) {
        qv::r_open existing(result, data, qv::kAccessRead);
        if (existing.IsOpen() && existing.GetUserInt(1) != 0) {
            Say(qv::kMessageError, Gb("检索结果已存在,并且加了保护,不能重新产生"));
            return;
        }
        if (qv::ShowCodedMessage(0, qv::kMessageYesNo, Gb("(%s)检索结果已存在,是否覆盖?").c_str(), result.c_str()) !=
            qv::kAnswerYes) {
            return;
        }
    }
    confirmed_ = true;
    SetModalResult(qv::ui::mrOk);
}

void TJSB_GL::ExitClick() {
    confirmed_ = false;
    Close();
}

void TJSB_GL::ReadfileClick() {
    if (qv::LoadOrSaveConditionFile(settings_, true) == 0) return;
    ShowSettings();
}

void TJSB_GL::WriteFileClick() {
    settings_ = qv::ConditionRecord{};
    TakeControls();
    qv::LoadOrSaveConditionFile(settings_, false);
}

void TJSB_GL::FormShow() { confirmed_ = false; }

void TJSB_GL::FormKeyPress(char& key) {
    if (key == kEnter) {
        key = 0;
        focusNextChild();
    } else if (key == kEscape) {
        key = 0;
        ExitClick();
    }
}

QV_REGISTER_FORM(TJSB_GL)

}  // namespace orvenda
