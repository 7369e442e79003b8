/*
 * Edits the name, identifier and period kind of one task set on a working copy. EditSet loads the
 * controls and shows the form modally; OKClick checks the identifier, writes the input into
 * working_ and sets accepted_, and only then does EditSet copy working_ to the caller's set. The
 * list of existing sets is borrowed through sets_ for the time of the showing, so OKClick depends
 * on EditSet having been called. Keys pass through FormKeyPress first, which also filters what the
 * identifier field receives.
 */
#include "core/taskmgr/TZSJI.h"

#include <algorithm>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/small/GbEditRule.h"
#include "core/taskops/TaskSetBook.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {


namespace {

constexpr char kEnter = '\r';
constexpr char kEscape = 27;
constexpr int kNameBytes = 20;
constexpr int kIdLetters = 4;
// Kinds and texts share their order: the combo box index is used directly as an index into kKinds.
constexpr char kKinds[] = {kPeriodAnnual, kPeriodQuarterly, kPeriodMonthly};
constexpr const char* kKindTexts[] = {" N:年度任务集", " J:季度任务集", " Y:月份任务集"};

QLabel* MakeLabel(QWidget* parent, const char* utf8Text, int y) {
    auto* label = new QLabel(ui::ToQString(Gb(utf8Text)), parent);
    label->setGeometry(16, y, 92, 22);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

}  // namespace

TZSJI::TZSJI(QWidget* parent) : ui::TForm(parent) {
    SetCaption(Gb("增加任务集"));
    SetBorderStyle(ui::bsToolWindow);
    SetPosition(ui::poScreenCenter);
    SetKeyPreview(true);
    SetFont(ui::MakeFont("宋体", -12));
    SetClientSize(330, 196);

    auto* heading = new QLabel(ui::ToQString(Gb("增 加 任 务 集")), this);
    heading->setObjectName("Heading");
    heading->setGeometry(0, 10, 330, 28);
    heading->setAlignment(Qt::AlignCenter);
    QFont big = ui::MakeFont("宋体", -20).ToQFont();
    big.setBold(true);
    heading->setFont(big);

    MakeLabel(this, "任务集名称", 50);
    Jimc = new QLineEdit(this);
    Jimc->setObjectName("Jimc");
    Jimc->setGeometry(116, 50, 190, 22);
    jimcRule_ = new GbEditRule(*Jimc);
    jimcRule_->SetMaxLength(kNameBytes);

    MakeLabel(this, "集标识符", 80);
    Jiid = new QLineEdit(this);
    Jiid->setObjectName("Jiid");
    Jiid->setGeometry(116, 80, 60, 22);
    jiidRule_ = new GbEditRule(*Jiid);
    jiidRule_->SetUpperCase(true);
    jiidRule_->SetMaxLength(kIdLetters);

    MakeLabel(this, "任务集类别", 110);
    Jilb = new QComboBox(this);
    Jilb->setObjectName("Jilb");
    Jilb->setGeometry(116, 110, 150, 22);
    for (const char* text : kKindTexts) Jilb->addItem(ui::ToQString(Gb(text)));

    OK = new QPushButton(ui::ToQString(Gb("确定")), this);
    OK->setObjectName("OK");
    OK->setGeometry(70, 152, 84, 28);
    // FormKeyPress uses Enter to move between fields, so the button must not take it as a default
    // button would.
    OK->setAutoDefault(false);
    connect(OK, &QPushButton::clicked, this, [this] { ui::Guarded([this] { OKClick(); }); });
    Exit = new QPushButton(ui::ToQString(Gb("退出")), this);
    Exit->setObjectName("Exit");
    Exit->setGeometry(176, 152, 84, 28);
    Exit->setAutoDefault(false);
    connect(Exit, &QPushButton::clicked, this, [this] { ExitClick(); });
}

int TZSJI::EditSet(TaskSetRecord& set, const std::vector<TaskSetRecord>& sets, bool modify) {
    accepted_ = false;
    sets_ = &sets;
    if (modify) {
        // The whole record is copied so that fields the form does not show survive the change.
        working_ = set;
        idBefore_ = set.SetId;
        jimcRule_->SetLoadedText(set.Name);
        jiidRule_->SetLoadedText(set.SetId);
        const auto kind = std::find(std::begin(kKinds), std::end(kKinds), set.PeriodKind);
        // A period kind outside kKinds selects the first entry, since the search then ends at the
        // end of the array.
        Jilb->setCurrentIndex(kind == std::end(kKinds) ? 0 : static_cast<int>(kind - std::begin(kKinds)));
    } else {
        working_ = TaskSetRecord{};
        // The empty previous identifier tells CheckSetId that there is no set of its own to
        // compare with.
        idBefore_.clear();
        Jimc->clear();
        Jiid->clear();
        Jilb->setCurrentIndex(0);
    }
    Jimc->setFocus();
    ShowModal();
    sets_ = nullptr;
    if (accepted_) set = working_;
    return accepted_ ? 1 : 0;
}

int TZSJI::EditTaskSet(TaskSetRecord& set, int count, int editFlag, const TaskSetRecord* sets) {
    // A null pointer or a count of zero or less gives an empty list, so EditSet can be called
    // without any sets.
    const std::vector<TaskSetRecord> existing =
        sets != nullptr && count > 0 ? std::vector<TaskSetRecord>(sets, sets + count) : std::vector<TaskSetRecord>{};
    return EditSet(set, existing, editFlag == 1);
}

void TZSJI::OKClick() {
    // The identifier is brought to its stored form before the check, so that what is compared is
    // what is saved: "a b" becomes "AB".
    std::string id = jiidRule_->Text();
    NormaliseBlanks(id, kBlanksRemoveAll);
    id = text::UpperCase(id);
    if (!CheckSetId(id, idBefore_, *sets_)) {
        Jiid->setFocus();
        return;
    }
    working_.Name = jimcRule_->Text();
    working_.SetId = id;
    // With nothing selected the index is -1, which the clamp turns into 0, the annual kind.
    working_.PeriodKind = kKinds[std::clamp(Jilb->currentIndex(), 0, 2)];
    working_.Mark = TaskSetRecord::kOnePerYear;
    accepted_ = true;
    Close();
}

void TZSJI::ExitClick() {
    accepted_ = false;
    Close();
}

void TZSJI::FormKeyPress(char& key) {
    if (key == kEscape) {
        // Setting the key to 0 keeps it from reaching the focused control after it has been
        // handled here.
        key = 0;
        ExitClick();
    } else if (key == kEnter) {
        key = 0;
        focusNextChild();
    } else if (focusWidget() == Jiid) {
        JiidKeyPress(key);
    }
}

void TZSJI::JiidKeyPress(char& key) {
    // Control characters such as backspace must pass for editing to work. The unsigned cast keeps
    // bytes from 0x80 up, negative in a signed char, from being mistaken for them.
    if (static_cast<unsigned char>(key) < ' ') return;
    const char upper = (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key;
    // For example, 'b' becomes 'B', while '7' becomes 0 and is dropped.
    key = upper >= 'A' && upper <= 'Z' ? upper : 0;
}

QV_REGISTER_FORM(TZSJI)

}  // namespace qv
