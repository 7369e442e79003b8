/*
 * Edits the code fields of one unit in a modal dialog, working on a record buffer the caller owns.
 * Execute derives the field layout, fits one row to each field and runs the dialog. What is typed
 * stays in the editors until CollectAndCheck has encoded it into a scratch copy, checked that and
 * copied it over the buffer. With a file, saving and stepping both pass through SaveIfChanged
 * before another record is read; without one, OK accepts the buffer and closes. unsaved_ marks
 * typing since the last load, save or discard, while changed_ stays set until the next Execute.
 */
#include "tables/unitcodes/TDHDM.h"

#include <algorithm>

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include "codelib/CodeMeaningFile.h"
#include "controls/small/GbEditRule.h"
#include "core/messages/CodedMessage.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "printing/unitprint/PrintUnitBasicInfo.h"
#include "tables/codecheck/UnitCodeCheck.h"

namespace orvenda {

using qv::Gb;
using qv::ui::FromQString;
using qv::ui::ToQString;

namespace {

constexpr char kEscape = 27;
constexpr char kEnter = 13;
constexpr int kPanelWidth = 222;
constexpr int kCharWidth = 8;
constexpr int kArrowWidth = 20;

// Compares whole codes with case folded on both sides, so a stored 0b matches the item 0B, but 1
// does not match 11.
bool SameCode(std::string_view a, std::string_view b) { return qv::text::UpperCase(a) == qv::text::UpperCase(b); }

}  // namespace

TDHDM::TDHDM(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("代码单户编辑"));
    SetKeyPreview(true);
    SetBorderStyle(qv::ui::bsDialog);
    SetPosition(qv::ui::poScreenCenter);
    SetClientSize(600, 446);
    SetFont(qv::ui::MakeFont("宋体", -12));

    Label1 = new QLabel(ToQString(Gb("当前代码库")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(8, 10, 80, 20);
    KnamEd = new QLineEdit(this);
    KnamEd->setObjectName("KnamEd");
    KnamEd->setReadOnly(true);
    KnamEd->setGeometry(92, 8, 240, 22);

    Scr = new QScrollArea(this);
    Scr->setObjectName("Scr");
    Scr->setGeometry(4, 38, 592, 352);
    Scr->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Scr->verticalScrollBar()->setSingleStep(kRowHeight);
    // The slider may stop anywhere while it is dragged; ScrClick aligns it to a row once the user
    // lets go.
    connect(Scr->verticalScrollBar(), &QScrollBar::sliderReleased, this, [this] { qv::ui::Guarded([this] { ScrClick(); }); });
    auto* rows = new QWidget;
    rows->setObjectName("ScrRows");
    rows->resize(Scr->viewport()->width(), 0);
    Scr->setWidget(rows);
    // Rows for the largest structure are created once and hidden; Execute shows the first ones it
    // needs. Row index 2 starts at y = 2 x 26 = 52.
    for (int i = 0; i < kRows; ++i) {
        const int y = i * kRowHeight;
        QLabel* panel = new QLabel(rows);
        panel->setObjectName(QString("Panel%1").arg(i + 1));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        panel->setGeometry(0, y, kPanelWidth, kRowHeight);
        panel->hide();
        Panel[i] = panel;
        auto* ed = new QComboBox(rows);
        ed->setObjectName(QString("Ed%1").arg(i + 1));
        ed->setGeometry(kPanelWidth + 2, y + 1, 100, kRowHeight - 2);
        ed->hide();
        connect(ed, &QComboBox::currentIndexChanged, this, [this] {
            // Filling an editor from the record must not count as typing, or opening a unit would
            // already mark it unsaved.
            if (!filling_) qv::ui::Guarded([this] { EdChange(); });
        });
        connect(ed, &QComboBox::editTextChanged, this, [this] {
            if (!filling_) qv::ui::Guarded([this] { EdChange(); });
        });
        Ed[i] = ed;
    }

    auto button = [this](QWidget* parent, const char* name, const char* caption, int x, int y, void (TDHDM::*handler)()) {
        auto* b = new QPushButton(ToQString(Gb(caption)), parent);
        b->setObjectName(name);
        // Auto-default is off so that Enter moves on to the next field, as FormKeyPress does it,
        // and does not press a button.
        b->setAutoDefault(false);
        b->setGeometry(x, y, 76, 28);
        connect(b, &QPushButton::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        return b;
    };
    Panel_1 = new QFrame(this);
    Panel_1->setObjectName("Panel_1");
    Panel_1->setGeometry(4, 400, 250, 40);
    UpNum = button(Panel_1, "UpNum", "上一户", 4, 6, &TDHDM::UpNumClick);
    DowmNum = button(Panel_1, "DowmNum", "下一户", 84, 6, &TDHDM::DowmNumClick);
    Dydm = button(Panel_1, "Dydm", "打印", 164, 6, &TDHDM::DydmClick);
    Panel_1->hide();
    Panel41 = new QFrame(this);
    Panel41->setObjectName("Panel41");
    Panel41->setGeometry(258, 400, 84, 40);
    Cancle = button(Panel41, "Cancle", "放弃", 4, 6, &TDHDM::CancleClick);
    OK = button(this, "OK", "确定", 348, 406, &TDHDM::OKClick);
    Exit = button(this, "Exit", "退出", 430, 406, &TDHDM::ExitClick);
}

TDHDM::~TDHDM() = default;

void TDHDM::SetSource(std::string_view gbLabel, std::string_view gbName) {
    Label1->setText(ToQString(gbLabel));
    KnamEd->setText(ToQString(gbName));
}

// Both refusals return before record_ and file_ are set, handing back the record number that came
// in. Once past them, the caller's buffer and file must stay alive until the dialog closes.
int TDHDM::Execute(int fieldCount, const std::vector<qv::CodeStructureRecord>& structure, int recordNumber,
                   qv::r_open* file, bool mainCodeEditable, bool editable, std::vector<std::uint8_t>& record) {
    EnsureCreated();
    recordNumber_ = recordNumber;
    // A field count above the structure's size means the whole structure, and a negative one
    // counts as 0.
    const int count = std::clamp(fieldCount, 0, static_cast<int>(structure.size()));
    if (count > kRows) {
        qv::ShowCodedMessage(0, qv::kMessageError, "%s", qv::FormatText(Gb("代码结构有%d项,单户编辑最多%d项").c_str(), count, kRows).c_str());
        return recordNumber_;
    }
    layout_ = qv::UnitCodeLayout(std::vector<qv::CodeStructureRecord>(structure.begin(), structure.begin() + count));
    // The caller's buffer must hold the code part and, with a file, every byte a read writes.
    const std::size_t needed = file != nullptr ? std::max<std::size_t>(file->RecordLength(), layout_.CodeBytes())
                                               : static_cast<std::size_t>(layout_.CodeBytes());
    // Later copies rely on this check for their bounds. Widths 10, 36, 2 and 6 make a code part of
    // 58 bytes, so a buffer of 57 is refused.
    if (layout_.State() != qv::UnitCodeLayoutState::Ready || record.size() < needed ||
        (file != nullptr && file->RecordLength() < layout_.CodeBytes())) {
        qv::ShowCodedMessage(0, qv::kMessageError, "%s", Gb("代码结构与记录长度不符,不能单户编辑").c_str());
        return recordNumber_;
    }
    record_ = &record;
    file_ = file;
    editable_ = editable;
    mainCodeEditable_ = mainCodeEditable;
    unsaved_ = changed_ = accepted_ = false;

    QWidget* rows = Scr->widget();
    Cancle->setEnabled(false);
    Panel41->hide();
    // Captions and the disabled OK button are set one way and not put back, so a form run again in
    // another mode would still show the earlier one.
    if (file_ != nullptr) {
        Panel_1->show();
        if (editable_) {
            OK->setText(ToQString(Gb("存盘")));
            Panel41->show();
        }
    } else if (editable_) {
        // With no file the discard button stays hidden, and leaving the dialog is what throws the
        // typing away.
        Exit->setText(ToQString(Gb("放弃")));
    }
    if (!editable_) OK->setEnabled(false);

    // Padding counts bytes. In GB text a Chinese character is two bytes, so a name of two
    // characters beside one of four gets 8 - 4 = 4 blanks.
    std::size_t longest = 0;
    for (int k = 1; k <= count; ++k) longest = std::max(longest, layout_.Field(k).Name.size());
    for (int k = 1; k <= count; ++k) {
        const std::string& name = layout_.Field(k).Name;
        const std::string caption = qv::FormatText("%2d.", k) + name + std::string(longest - name.size(), ' ');
        Panel[k - 1]->setText(ToQString(caption));
        Panel[k - 1]->show();
        Ed[k - 1]->show();
        SetUpFieldEditor(k);
    }
    // This has to follow the loop, because SetUpFieldEditor enables every editor of an editable
    // unit, the main code included.
    Ed[0]->setEnabled(editable_ && mainCodeEditable_);
    int widest = 0;
    for (int k = 1; k <= count; ++k) widest = std::max(widest, Ed[k - 1]->width());
    // The height sets the scroll range: four fields take 4 x 26 = 104 pixels, and the hidden rows
    // below add nothing.
    rows->resize(std::max(Scr->viewport()->width(), kPanelWidth + 2 + widest), count * kRowHeight);

    // Blocks until the dialog closes. FormCloseQuery may still lower the record number, so it is
    // returned from the member and not from the argument.
    ShowModal();
    record_ = nullptr;
    file_ = nullptr;
    return recordNumber_;
}

// Fields count from 1, while the arrays behind them count from 0. The layout decides between a
// list and a typed field, and ShowField, EditorText and this method must all ask it the same way.
void TDHDM::SetUpFieldEditor(int k) {
    QComboBox* ed = Ed[k - 1];
    const qv::CodeStructureRecord& field = layout_.Field(k);
    filling_ = true;
    // A combo box selects its first item by itself when items arrive, and that signal must not
    // reach EdChange.
    const QSignalBlocker quiet(ed);
    ed->clear();
    itemCodes_[k - 1].clear();
    if (layout_.FullyEnumerable(k)) {
        ed->setEditable(false);
        std::size_t longest = 0;
        // A list there that did not read is named, and no item offered from it.
        const qv::CodeMeaningList list = qv::CodeMeaningFile::ReadOrSay(k);
        for (const qv::CodeMeaningRecord& item : list.Records) {
            std::string meaning = item.Meaning;
            // Blanks inside the meaning go too, so a meaning stored as 农 业 is offered as 农业.
            qv::NormaliseBlanks(meaning, qv::kBlanksRemoveAll);
            const std::string text = item.Code + " (" + meaning + ")";
            longest = std::max(longest, text.size());
            ed->addItem(ToQString(text));
            // Codes are stored in step with the items, since EditorText uses the current index of
            // the box directly as an index here.
            itemCodes_[k - 1].push_back(item.Code);
        }
        // The item 0A (农业) is 9 bytes long and gives (9 + 2) x 8 = 88 pixels. An empty list still
        // leaves a box of 16.
        ed->resize(static_cast<int>(longest + 2) * kCharWidth, ed->height());
    } else {
        // The box must be editable before the next steps, because it has no line edit until then.
        ed->setEditable(true);
        ed->setInsertPolicy(QComboBox::NoInsert);  // Enter moves on; it never adds an item
        rules_[k - 1] = new qv::GbEditRule(*ed->lineEdit());
        rules_[k - 1]->SetMaxLength(field.Width);
        // The text takes width x 8 + 4 pixels; the box's arrow comes on top of that here.
        ed->resize(field.Width * kCharWidth + 4 + kArrowWidth, ed->height());
    }
    ed->setEnabled(editable_);
    filling_ = false;
    ShowField(k);
}

void TDHDM::ShowField(int k) {
    QComboBox* ed = Ed[k - 1];
    filling_ = true;
    const QSignalBlocker quiet(ed);
    // A fully enumerable field selects the item of its whole code on opening, stepping and
    // discarding alike; a code of no item is kept (shown greyed) until the user picks one.
    const std::string stored = layout_.Text(*record_, k);
    if (layout_.FullyEnumerable(k)) {
        const auto& codes = itemCodes_[k - 1];
        const auto found = std::find_if(codes.begin(), codes.end(), [&](const std::string& c) { return SameCode(c, stored); });
        // The placeholder first: clearing it would choose item 0 again.
        ed->setPlaceholderText(ToQString(stored));
        // Index -1 leaves nothing chosen, so the placeholder shows through: a stored 09 beside the
        // items 0A and 0B appears as 09.
        ed->setCurrentIndex(found == codes.end() ? -1 : static_cast<int>(found - codes.begin()));
    } else {
        rules_[k - 1]->SetLoadedText(stored);
    }
    filling_ = false;
}

// Leaves unsaved_ and the discard button alone; CancleClick and ShowStepped reset them after
// calling it.
void TDHDM::ShowRecord() {
    for (int k = 1; k <= layout_.FieldCount(); ++k) ShowField(k);
}

std::string TDHDM::EditorText(int k) const {
    const QComboBox* ed = Ed[k - 1];
    if (layout_.FullyEnumerable(k)) {
        const int index = ed->currentIndex();
        const auto& codes = itemCodes_[k - 1];
        // With nothing chosen the stored code goes back into the check, so a code outside the list
        // is judged as it stands and not blanked.
        return index >= 0 && index < static_cast<int>(codes.size()) ? codes[static_cast<std::size_t>(index)]
                                                                     : layout_.Text(*record_, k);
    }
    return FromQString(ed->currentText());
}

std::optional<std::string> TDHDM::CheckCodes(const std::vector<std::uint8_t>& work) const {
    return qv::CheckUnitCodes(layout_, work);
}

bool TDHDM::CollectAndCheck(std::string& message) {
    // The scratch copy covers the code part alone. A failed check leaves the record buffer as it
    // was, and a passed one leaves the bytes behind the codes untouched.
    std::vector<std::uint8_t> work(static_cast<std::size_t>(layout_.CodeBytes()), 0);
    for (int k = 1; k <= layout_.FieldCount(); ++k) layout_.SetText(work, k, EditorText(k));
    if (const std::optional<std::string> failed = CheckCodes(work)) {
        message = *failed;
        return false;
    }
    std::copy(work.begin(), work.end(), record_->begin());
    return true;
}

// Needs an open file as soon as something is unsaved; its callers test file_ first. A failed check
// or write returns false with unsaved_ still set, which keeps the user on this unit.
bool TDHDM::SaveIfChanged() {
    if (!unsaved_) return true;
    int answer = qv::kAnswerYes;
    // The question is asked only where the main code is locked. Otherwise the save goes ahead at
    // once.
    if (!mainCodeEditable_) {
        answer = qv::ShowCodedMessage(0, qv::kMessageYesNo, Gb("企业: %s\n\n%-50s").c_str(), EditorText(2).c_str(),
                                      Gb("代码被修改,存盘吗?").c_str());
    }
    if (answer == qv::kAnswerYes) {
        std::string message;
        if (!CollectAndCheck(message)) {
            qv::ShowCodedMessage(0, qv::kMessageInformation, "%s", message.c_str());
            return false;
        }
        // Anything but a full record counts as failure, and the next save or step tries the write
        // again.
        if (file_->WriteRecord(recordNumber_, record_->data()) != file_->RecordLength()) {
            qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", FromQString(KnamEd->text()).c_str(),
                                 Gb("写入失败,代码没有存盘").c_str());
            return false;
        }
    } else if (recordNumber_ > file_->RecordCount()) {
        recordNumber_ = std::max(recordNumber_ - 1, 1);
    }
    unsaved_ = false;
    Cancle->setEnabled(false);
    return true;
}

// Reads into a separate buffer, so a failed read leaves the shown unit's bytes in place. The step
// handlers then put the record number back.
bool TDHDM::ReadCurrentRecord() {
    std::vector<std::uint8_t> read(record_->size(), 0);
    if (file_->ReadRecord(recordNumber_, read.data()) <= 0) {
        qv::ShowCodedMessage(0, qv::kMessageError, "(%s)%s", FromQString(KnamEd->text()).c_str(), Gb("读文件错").c_str());
        return false;
    }
    *record_ = std::move(read);
    return true;
}

void TDHDM::ShowStepped() {
    ShowRecord();
    unsaved_ = false;
    Cancle->setEnabled(false);
    FocusFirstEditor();
}

// A locked main code sends the focus to the second field; min keeps the index at 0 when there is
// just one field.
void TDHDM::FocusFirstEditor() {
    if (!editable_) return;
    (mainCodeEditable_ ? Ed[0] : Ed[std::min(1, layout_.FieldCount() - 1)])->setFocus();
}

// With a file this saves and leaves the dialog open. Without one it accepts the checked buffer and
// closes, and a failed check keeps the dialog up.
void TDHDM::OKClick() {
    if (!editable_) return;
    if (file_ != nullptr) {
        SaveIfChanged();
        return;
    }
    std::string message;
    if (!CollectAndCheck(message)) {
        qv::ShowCodedMessage(0, qv::kMessageError, "%s", message.c_str());
        return;
    }
    accepted_ = true;
    unsaved_ = false;
    SetModalResult(qv::ui::mrOk);
}

void TDHDM::UpNumClick() {
    // Saving comes before the test for the first unit, so faulty typing on unit 1 is still
    // reported.
    if (file_ == nullptr || !SaveIfChanged() || recordNumber_ <= 1) return;
    const int was = recordNumber_;
    --recordNumber_;
    if (!ReadCurrentRecord()) {
        recordNumber_ = was;
        return;
    }
    ShowStepped();
}

void TDHDM::DowmNumClick() {
    if (file_ == nullptr) return;
    // A blank new unit with nothing typed stays where it is; otherwise each click would move the
    // number one further past the end.
    if (recordNumber_ > file_->RecordCount() && !unsaved_) return;
    if (!SaveIfChanged()) return;
    // Counted after the save, which may have added a record. With 3 stored and unit 4 just written
    // the count is 4, and the step goes on to a blank unit 5.
    const int count = file_->RecordCount();
    if (recordNumber_ >= count && !(editable_ && mainCodeEditable_)) return;
    ++recordNumber_;
    if (recordNumber_ > count) {
        // A new unit is typed here and written by the next save.
        std::fill_n(record_->begin(), layout_.CodeBytes(), std::uint8_t{0});
    } else if (!ReadCurrentRecord()) {
        --recordNumber_;
        return;
    }
    ShowStepped();
}

void TDHDM::EdChange() {
    Cancle->setEnabled(true);
    unsaved_ = true;
    // Discarding does not clear changed_, so it tells the caller that something was typed, not
    // that it was stored.
    changed_ = true;
}

void TDHDM::CancleClick() {
    // Goes back to the record buffer and does not read the file again.
    ShowRecord();
    unsaved_ = false;
    Cancle->setEnabled(false);
}

void TDHDM::ExitClick() { Close(); }

void TDHDM::ScrClick() {
    QScrollBar* bar = Scr->verticalScrollBar();
    // Rounds down to a row's top, except that one pixel short of a row counts as reached: 51 gives
    // 52 / 26 = 2 and so 52, while 50 gives 26.
    bar->setValue((bar->value() + 1) / kRowHeight * kRowHeight);
}

void TDHDM::DydmClick() {
    // The record as stored: typing not yet saved is not printed.
    if (record_ == nullptr) return;
    const std::vector<qv::FieldDescriptor> fields = layout_.Descriptors();
    PrintUnitBasicInfo(*record_, fields, printSettings_, false, true);
}

void TDHDM::FormShow() {
    accepted_ = false;
    FocusFirstEditor();
}

void TDHDM::FormCloseQuery(bool& canClose) {
    // Closing on a blank unit ends on the last stored one: number 5 with 4 records becomes 4.
    // Unsaved typing is dropped without a question.
    if (file_ != nullptr && recordNumber_ > file_->RecordCount()) recordNumber_ = file_->RecordCount();
    canClose = true;
}

// Setting the key to 0 marks it as used, so the focused editor does not act on it as well.
void TDHDM::FormKeyPress(char& key) {
    if (key == kEscape) {
        key = 0;
        Close();
    } else if (key == kEnter) {
        key = 0;
        focusNextChild();
    }
}

QV_REGISTER_FORM(TDHDM)

}  // namespace orvenda
