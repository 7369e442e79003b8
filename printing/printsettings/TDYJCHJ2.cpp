/*
 * Builds the print settings dialog in code and turns its controls into one PrintSettings record.
 * The constructor stacks the rows from top to bottom; Execute then refreshes the date and the
 * lists, runs the modal loop and looks at confirmed_. OKClick sets that flag, while 退出, Esc and
 * the close box end the loop without it, so the caller's record stays as it was. The numbers are
 * read from the up-downs rather than from the edits beside them, which is why NumberEdit creates
 * the two as a pair.
 */
#include "printing/printsettings/TDYJCHJ2.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "controls/small/GbEditRule.h"
#include "controls/small/TMultiBaseEdit.h"
#include "controls/small/TUpDown.h"
#include "platform/clock/Clock.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using ui::ToQString;

namespace {

constexpr char kEscape = 27;
constexpr int kLabelX = 12;
constexpr int kFieldX = 110;
constexpr int kFieldWidth = 150;
constexpr int kRow = 28;

void AddLabel(QWidget* parent, const char* text, int y) {
    auto* label = new QLabel(ToQString(Gb(text)), parent);
    label->setGeometry(kLabelX, y, kFieldX - kLabelX - 6, 22);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int x, int y,
                    std::function<void()> handler) {
    auto* button = new QPushButton(ToQString(Gb(caption)), parent);
    button->setObjectName(name);
    button->setGeometry(x, y, 80, 28);
    button->setAutoDefault(false);
    // The dialog is the connection's context object, so Qt drops the connection together with the
    // dialog whose `this` the handler has captured.
    QObject::connect(button, &QPushButton::clicked, parent, [handler] { ui::Guarded(handler); });
    return button;
}

}  // namespace

TDYJCHJ2::TDYJCHJ2(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("多表打印设置"));
    SetBorderStyle(ui::bsToolWindow);
    SetPosition(ui::poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(290, 320);
    SetFont(ui::MakeFont("宋体", -12));

    // y runs down the form: rows at 12, 40, 68 and so on to 236 for 页码连续, then the buttons at 236
    // + 28 + 14 = 278, ending at 306 of the 320 high client area. A further row needs a taller
    // client area.
    int y = 12;
    COPYS = NumberEdit("COPYS", "COPYS_UD", "打 印 份 数", y, 1, 1, COPYS_UD);
    TOPROW = NumberEdit("TOPROW", "TOPROW_UD", "上 空 行 数", y += kRow, 0, 2, TOPROW_UD);
    LEFTCHAR = NumberEdit("LEFTCHAR", "LEFTCHAR_UD", "左 空 字 符", y += kRow, 0, 0, LEFTCHAR_UD);
    // The position of an item is the number stored in the record (闭式 0, 仅打印数据 5), so reordering a
    // list changes what a print receives.
    ZBFS = List("ZBFS", "制 表  方 式", y += kRow, {"闭式", "开式", "无横线闭式", "无横线开式", "无表格线", "仅打印数据"});
    YMDYWZ = List("YMDYWZ", "页码打印位置", y += kRow, {"居中", "左下", "右下", "不打"});
    RQDYWZ = List("RQDYWZ", "日期打印位置", y += kRow, {"不打印", "左上角", "左下角", "右下角"});
    AddLabel(this, "日        期", y += kRow);
    DATE = new QLineEdit(this);
    DATE->setObjectName("DATE");
    DATE->setGeometry(kFieldX, y, kFieldWidth, 22);
    // Counted in GB2312 bytes: whole characters only, as many as the record holds.
    dateRule_ = new GbEditRule(*DATE);
    dateRule_->SetMaxLength(kDateBytes);
    BBWZ = List("BBWZ", "报表左右位置", y += kRow, {"居左", "居中"});
    YMLX = new QCheckBox(ToQString(Gb("页码连续")), this);
    YMLX->setObjectName("YMLX");
    YMLX->setGeometry(kFieldX, y += kRow, kFieldWidth, 22);

    y += kRow + 14;
    PrnSetup = Button(this, "PrnSetup", "打印属性", 12, y, [this] { PrnSetupClick(); });
    OK = Button(this, "OK", "确定", 104, y, [this] { OKClick(); });
    Exit = Button(this, "Exit", "退出", 196, y, [this] { ExitClick(); });
}

TDYJCHJ2::~TDYJCHJ2() = default;

// The up-down goes back through the reference into the member that Execute later reads; the
// returned edit is its visible half, 132 wide beside an 18 wide spin.
TMultiBaseEdit* TDYJCHJ2::NumberEdit(const char* editName, const char* spinName, const char* label, int y,
                                     int minimum, int position, TUpDown*& updown) {
    AddLabel(this, label, y);
    auto* edit = new TMultiBaseEdit(this);
    edit->setObjectName(editName);
    edit->setGeometry(kFieldX, y, kFieldWidth - 18, 22);
    updown = new TUpDown(this);
    updown->setObjectName(spinName);
    updown->setGeometry(kFieldX + kFieldWidth - 18, y, 18, 22);
    updown->SetAssociate(edit);
    updown->SetMin(minimum);
    updown->SetPosition(position);
    // The settings are read from the position: a typed number within the range moves it.
    updown->FollowTyping();
    return edit;
}

QComboBox* TDYJCHJ2::List(const char* name, const char* label, int y, std::initializer_list<const char*> items) {
    AddLabel(this, label, y);
    auto* box = new QComboBox(this);
    box->setObjectName(name);
    for (const char* item : items) box->addItem(ToQString(Gb(item)));
    box->setGeometry(kFieldX, y, kFieldWidth, 22);
    return box;
}

// Disabled controls are still read by Execute: the lists then give 0, and 页码连续 gives whatever tick
// it last had.
void TDYJCHJ2::SetTableControlsEnabled(bool enabled) {
    for (QWidget* control : std::initializer_list<QWidget*>{ZBFS, YMDYWZ, RQDYWZ, YMLX}) control->setEnabled(enabled);
}

int TDYJCHJ2::Execute(PrintSettings& settings) {
    EnsureCreated();
    // The dialog may be run more than once, so a confirmation from an earlier run must not count
    // here.
    confirmed_ = false;
    dateRule_->SetLoadedText(text::CutAt(ShortDate(Now()), kDateBytes));
    // Just the lists and the date start over; the numbers and 页码连续 keep what the previous run
    // left.
    for (QComboBox* box : {ZBFS, BBWZ, YMDYWZ, RQDYWZ}) box->setCurrentIndex(0);
    ShowModal();
    if (!confirmed_) return 0;

    // Starting from an empty record keeps old values of the caller's out of fields that have no
    // control here.
    settings = PrintSettings{};
    settings.tablePosition = BBWZ->currentIndex();
    settings.copies = COPYS_UD->Position();
    settings.rulingStyle = ZBFS->currentIndex();
    settings.pageNumberPosition = YMDYWZ->currentIndex();
    settings.pageNumbering = YMLX->isChecked() ? 1 : 0;
    settings.topBlankRows = TOPROW_UD->Position();
    settings.leftBlankCharacters = LEFTCHAR_UD->Position();
    settings.datePosition = RQDYWZ->currentIndex();
    settings.date = text::CutAt(dateRule_->Text(), kDateBytes);
    return 1;
}

void TDYJCHJ2::OKClick() {
    // Set before Close, because closing ends the modal loop and Execute then decides by this flag.
    confirmed_ = true;
    Close();
}

void TDYJCHJ2::ExitClick() { Close(); }

// The choice acts on the shared printer, not on the record, and the dialog stays open whatever the
// answer.
void TDYJCHJ2::PrnSetupClick() { print::ChoosePrinter(print::SharedPrinter()); }

void TDYJCHJ2::FormKeyPress(char& key) {
    if (key == kEscape) {
        // Zeroing the key marks it as used up, so Esc does nothing beyond closing the form.
        key = 0;
        ExitClick();
    }
}

QV_REGISTER_FORM(TDYJCHJ2)

}  // namespace qv
