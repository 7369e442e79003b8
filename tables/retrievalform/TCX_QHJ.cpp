#include "tables/retrievalform/TCX_QHJ.h"

#include <cstdlib>
#include <cstring>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/small/GbEditRule.h"
#include "core/messages/CodedMessage.h"
#include "core/progress/TSTEP.h"
#include "core/prompt/LoadOrSaveConditionFile.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/retrieval/RetrievalRun.h"
#include "tables/retrievalform/RetrievalFormulas.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr char kEscape = 27;
constexpr char kEnter = 13;

void Say(int kind, const std::string& gbText) { qv::ShowCodedMessage(0, kind, "%s", gbText.c_str()); }

}  // namespace

TCX_QHJ::TCX_QHJ(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("产生检索结果"));
    SetBorderStyle(qv::ui::bsToolWindow);
    SetPosition(qv::ui::poScreenCenter);
    SetKeyPreview(true);
    SetHelpContext(13100);
    SetClientSize(520, 286);
    SetFont(qv::ui::MakeFont("宋体", -12));

    int y = 12;
    auto label = [this, &y](const char* caption) {
        auto* l = new QLabel(ToQString(Gb(caption)), this);
        l->setGeometry(12, y + 3, 96, 18);
    };
    auto edit = [this, &y, &label](const char* caption, const char* name, int width) {
        label(caption);
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setGeometry(112, y, width, 22);
        y += 32;
        return e;
    };
    auto combo = [this, &y, &label](const char* caption, const char* name, std::initializer_list<const char*> items) {
        label(caption);
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        for (const char* item : items) c->addItem(ToQString(Gb(item)));
        c->setGeometry(112, y, 120, 22);
        y += 32;
        return c;
    };
    Edit = edit("来源数据库", "Edit", 396);
    Edit->setReadOnly(true);
    TJKJ = combo("统 计  口 径", "TJKJ", {"合计"});
    JSTJ = edit("检 索  条 件", "JSTJ", 396);
    JSTJ->setMaxLength(1000);
    PxBds = edit("排 序 表达式", "PxBds", 396);
    PxBds->setMaxLength(511);
    // Formulas show in upper case as they are typed, as they are compiled.
    for (QLineEdit* upper : {JSTJ, PxBds}) (new qv::GbEditRule(*upper))->SetUpperCase(true);
    PxDir = combo("排 序  方 向", "PxDir", {"S:升序", "J:降序"});
    BLHS = edit("结果保留户数", "BLHS", 120);

    auto button = [this](const char* name, const char* caption, int x, void (TCX_QHJ::*handler)()) {
        auto* b = new QPushButton(ToQString(Gb(caption)), this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        b->setGeometry(x, 246, 80, 28);
        connect(b, &QPushButton::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        return b;
    };
    OK = button("OK", "确定", 52, &TCX_QHJ::OKClick);
    Exit = button("Exit", "退出", 160, &TCX_QHJ::ExitClick);
    Readfile = button("Readfile", "读文件", 268, &TCX_QHJ::ReadfileClick);
    WriteFile = button("WriteFile", "写文件", 376, &TCX_QHJ::WriteFileClick);
}

TCX_QHJ::~TCX_QHJ() = default;

int TCX_QHJ::Execute(std::string& name) {
    EnsureCreated();
    settings_ = qv::ConditionRecord{};
    PutFieldText(settings_.Direction, "S");
    compiledCondition_.clear();
    compiledSort_.clear();
    Edit->setText(ToQString(name));
    TJKJ->setCurrentIndex(0);
    ShowSettings();
    confirmed_ = false;
    ShowModal();
    if (!confirmed_) return 0;

    qv::RetrievalSpec spec;
    spec.Databases = {name};
    spec.Condition = compiledCondition_;
    spec.SortKey = compiledSort_;
    spec.Descending = settings_.Direction[0] != 'S';
    spec.UnitsKept = settings_.UnitsKept;
    spec.TextKeyBytes = qv::kQueryTextKeyBytes;
    spec.LabelEachDatabase = false;
    qv::RetrievalOutcome outcome;
    {
        auto progress = qv::ui::NewForm<qv::TSTEP>();
        progress->SetCaption(Gb("检索并产生统计结果 ") + name);
        outcome = qv::ProduceQueryRetrieval(spec, *progress);
        progress->End();
    }
    switch (outcome.Status) {
        case qv::RetrievalStatus::Done:
            name = std::string(qv::kQueryResultName);
            return 1;
        case qv::RetrievalStatus::SourceMissing:
        case qv::RetrievalStatus::LayoutDiffers:
            Say(qv::kMessageError, Gb("来源数据库不存在"));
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

int TCX_QHJ::JscsCheck() {
    PutFieldText(settings_.ResultName, qv::kQueryResultName);
    return CompileRetrievalFormulas(settings_, compiledCondition_, compiledSort_) ? 1 : 0;
}

void TCX_QHJ::TakeControls() {
    PutFieldText(settings_.Condition, qv::ui::FromQString(JSTJ->text()));
    PutFieldText(settings_.SortExpression, qv::ui::FromQString(PxBds->text()));
    PutFieldText(settings_.Direction, PxDir->currentIndex() == 1 ? "J" : "S");
    settings_.UnitsKept = static_cast<std::int32_t>(std::strtol(qv::ui::FromQString(BLHS->text()).c_str(), nullptr, 10));
}

void TCX_QHJ::ShowSettings() {
    JSTJ->setText(ToQString(FieldText(settings_.Condition)));
    PxBds->setText(ToQString(FieldText(settings_.SortExpression)));
    if (settings_.Direction[0] == 'J') PxDir->setCurrentIndex(1);
    if (settings_.Direction[0] == 'S') PxDir->setCurrentIndex(0);
    BLHS->setText(QString::number(settings_.UnitsKept));
}

void TCX_QHJ::OKClick() {
    TakeControls();
    if (JscsCheck() == 0) return;
    confirmed_ = true;
    SetModalResult(qv::ui::mrOk);
}

void TCX_QHJ::ExitClick() {
    confirmed_ = false;
    Close();
}

void TCX_QHJ::ReadfileClick() {
    if (qv::LoadOrSaveConditionFile(settings_, true) == 0) return;
    ShowSettings();
}

void TCX_QHJ::WriteFileClick() {
    settings_ = qv::ConditionRecord{};
    TakeControls();
    qv::LoadOrSaveConditionFile(settings_, false);
}

void TCX_QHJ::FormShow() { confirmed_ = false; }

void TCX_QHJ::FormKeyPress(char& key) {
    if (key == kEnter) {
        key = 0;
        focusNextChild();
    } else if (key == kEscape) {
        key = 0;
        ExitClick();
    }
}

QV_REGISTER_FORM(TCX_QHJ)

}  // namespace orvenda
