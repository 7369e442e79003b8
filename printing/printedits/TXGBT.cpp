/*
 * Runs a modal editor over one table record's titles, money unit and structure letter. Execute
 * fills the controls from the record, shows the form, and reads the controls back only if the user
 * changed something and confirmed. The change handlers ignore signals while loaded_ is false, so
 * filling the controls does not count as an edit. OKClick and CancelClick only set flags and
 * close; the record itself is written in Execute, after the modal run.
 */
#include "printing/printedits/TXGBT.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/small/GbEditRule.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr char kEnter = '\r';
constexpr char kEscape = 27;
// Positions in the BtBbjg list. They must follow the order in which the constructor adds its two
// entries, because Execute converts between index and letter through them.
constexpr int kStructureWithNumbers = 0;
constexpr int kStructureWithoutNumbers = 1;

void AddLabel(QWidget* parent, const char* text, int y) {
    auto* label = new QLabel(ToQString(Gb(text)), parent);
    label->setGeometry(12, y, 64, 22);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

}  // namespace

TXGBT::TXGBT(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("修改打印标题"));
    SetBorderStyle(qv::ui::bsSingle);
    SetPosition(qv::ui::poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(420, 248);
    SetFont(qv::ui::MakeFont("宋体", -12));

    // The limits count GB2312 bytes, not characters: 50 leaves room for 25 Chinese characters.
    titles_.BtZbt = Edit("BtZbt", "主 标 题", 50, 12, titles_.ZbtRule);
    titles_.BtFbt = Edit("BtFbt", "副 标 题", 30, 40, titles_.FbtRule);
    titles_.BtBzdw = Edit("BtBzdw", "编制单位", 40, 68, titles_.BzdwRule);
    titles_.BtBbbh = Edit("BtBbbh", "报表编号", 20, 96, titles_.BbbhRule);

    AddLabel(this, "金额单位", 124);
    titles_.BtJedw = new QComboBox(this);
    titles_.BtJedw->setObjectName("BtJedw");
    titles_.BtJedw->setEditable(true);
    for (const char* unit : {"元", "百元", "千元", "万元", "十万元", "百万元", "千万元", "亿元"}) {
        titles_.BtJedw->addItem(ToQString(Gb(unit)));
    }
    titles_.BtJedw->setGeometry(84, 124, 320, 22);
    titles_.JedwRule = new qv::GbEditRule(*titles_.BtJedw->lineEdit());
    titles_.JedwRule->SetMaxLength(20);
    connect(titles_.BtJedw, &QComboBox::editTextChanged, this, [this] { BtZbtChange(); });

    AddLabel(this, "报表结构", 152);
    titles_.BtBbjg = new QComboBox(this);
    titles_.BtBbjg->setObjectName("BtBbjg");
    titles_.BtBbjg->addItem(ToQString(Gb("Y:非并列结构,打印数据栏号")));
    titles_.BtBbjg->addItem(ToQString(Gb("N:非并列结构,不打印数据栏号")));
    titles_.BtBbjg->setGeometry(84, 152, 320, 22);
    // Both signals are needed. activated also comes when the user picks the entry already shown,
    // where the index does not change; currentIndexChanged covers changes of the index. A pick
    // that sends both does no harm, since BtBbjgPick only sets flags.
    connect(titles_.BtBbjg, &QComboBox::activated, this, [this] { BtBbjgPick(); });
    connect(titles_.BtBbjg, &QComboBox::currentIndexChanged, this, [this] { BtBbjgPick(); });

    OK = new QPushButton(ToQString(Gb("确定")), this);
    OK->setObjectName("OK");
    OK->setGeometry(110, 200, 80, 28);
    connect(OK, &QPushButton::clicked, this, [this] { OKClick(); });
    Cancel = new QPushButton(ToQString(Gb("放弃")), this);
    Cancel->setObjectName("Cancel");
    Cancel->setGeometry(230, 200, 80, 28);
    connect(Cancel, &QPushButton::clicked, this, [this] { CancelClick(); });
    SetCancelButton(Cancel);
}

TXGBT::~TXGBT() = default;

QLineEdit* TXGBT::Edit(const char* name, const char* label, int limit, int y, qv::GbEditRule*& rule) {
    AddLabel(this, label, y);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setGeometry(84, y, 320, 22);
    rule = new qv::GbEditRule(*edit);
    rule->SetMaxLength(limit);
    connect(edit, &QLineEdit::textChanged, this, [this] { BtZbtChange(); });
    return edit;
}

bool TXGBT::Execute(qv::TableParamRecord& record) {
    EnsureCreated();
    // Cleared on each call, so that an earlier run of the same form cannot confirm this one.
    loaded_ = changed_ = confirmed_ = false;
    // Texts longer than the edits' limits are shown and kept whole: the limits hold back typing.
    titles_.Show(record);
    // Only 'N' selects the second entry; 'B' and 'K' have no entry of their own and show the
    // first, which is why structurePicked_ must tell a real pick from this default.
    titles_.BtBbjg->setCurrentIndex(record.Structure == 'N' ? kStructureWithoutNumbers : kStructureWithNumbers);
    structurePicked_ = false;
    loaded_ = true;
    Cancel->setEnabled(true);
    titles_.BtZbt->setFocus();
    ShowModal();
    loaded_ = false;
    if (!confirmed_) return false;

    titles_.ReadInto(record);
    // A parallel ('B') or folded ('K') table keeps its structure unless the user picks one:
    // writing 'Y' back would print it without its parallel blocks.
    const bool parallel = record.Structure == 'B' || record.Structure == 'K';
    if (!parallel || structurePicked_) {
        record.Structure = titles_.BtBbjg->currentIndex() == kStructureWithoutNumbers ? 'N' : 'Y';
    }
    return true;
}

void TXGBT::BtZbtChange() {
    if (!loaded_) return;
    changed_ = true;
    Cancel->setEnabled(true);
}

void TXGBT::BtBbjgPick() {
    if (!loaded_) return;
    structurePicked_ = true;
    BtZbtChange();
}

// Without a change confirmed_ stays false, so Execute returns false just as after 放弃. Text changed
// and then typed back still counts as a change.
void TXGBT::OKClick() {
    if (changed_) confirmed_ = true;
    Close();
}

void TXGBT::CancelClick() { Close(); }

// Enter moves the focus on instead of confirming, and Escape abandons; a handled key is set to 0.
void TXGBT::FormKeyPress(char& key) {
    if (key == kEnter) {
        key = 0;
        focusNextChild();
    } else if (key == kEscape) {
        key = 0;
        CancelClick();
    }
}

QV_REGISTER_FORM(TXGBT)

}  // namespace orvenda
