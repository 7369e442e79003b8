/*
 * Runs the shared part of a modal retrieval dialog: it lays out rows, moves values between the
 * controls and settings_, and reports how a retrieval ended. A derived form builds its rows and
 * then the buttons, and calls ClearSettings when it wants defaults before AskSettings. 确定 takes
 * the controls into settings_ and lets the form's Accept decide whether the dialog closes. The
 * result of AskSettings travels through confirmed_, not through the modal result.
 */
#include "tables/retrievalform/RetrievalSettingsForm.h"

#include <cstdlib>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/prompt/LoadOrSaveConditionFile.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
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
constexpr int kRowHeight = 32;

// The text goes through "%s" so that a percent sign in a database name or path is not read as a
// format.
void Say(int kind, const std::string& gbText) { qv::ShowCodedMessage(0, kind, "%s", gbText.c_str()); }

}  // namespace

RetrievalSettingsForm::RetrievalSettingsForm(QWidget* parent, int clientHeight) : TForm(parent) {
    SetCaption(Gb("产生检索结果"));
    SetBorderStyle(qv::ui::bsToolWindow);
    SetPosition(qv::ui::poScreenCenter);
    SetKeyPreview(true);
    SetHelpContext(13100);
    SetClientSize(520, clientHeight);
    SetFont(qv::ui::MakeFont("宋体", -12));
}

// rowTop_ is the shared cursor for both kinds of row, so call order is screen order: it starts at
// 12 and the third row lands at 76. The default label width of 96 puts the edit at 112, in line
// with the combo boxes.
QLineEdit* RetrievalSettingsForm::AddEditRow(const char* caption, const char* name, int width, int labelWidth,
                                             const char* labelName) {
    auto* label = new QLabel(ToQString(Gb(caption)), this);
    if (labelName != nullptr) label->setObjectName(labelName);
    label->setGeometry(12, rowTop_ + 3, labelWidth, 18);
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setGeometry(16 + labelWidth, rowTop_, width, 22);
    rowTop_ += kRowHeight;
    return edit;
}

QComboBox* RetrievalSettingsForm::AddComboRow(const char* caption, const char* name,
                                              std::initializer_list<const char*> items) {
    auto* label = new QLabel(ToQString(Gb(caption)), this);
    label->setGeometry(12, rowTop_ + 3, 96, 18);
    auto* combo = new QComboBox(this);
    combo->setObjectName(name);
    for (const char* item : items) combo->addItem(ToQString(Gb(item)));
    combo->setGeometry(112, rowTop_, 120, 22);
    rowTop_ += kRowHeight;
    return combo;
}

// The item order matters: TakeControls and ShowSettings treat index 0 as S and index 1 as J.
void RetrievalSettingsForm::AddDirectionRow() { PxDir = AddComboRow("排 序  方 向", "PxDir", {"S:升序", "J:降序"}); }

// Call this after the last row, because the position comes from rowTop_ at that moment. Four rows
// leave it at 140, which puts the buttons at 182.
void RetrievalSettingsForm::AddButtons() {
    const int top = rowTop_ + 42;
    OK = qv::ui::AddButton(this, "OK", Gb("确定"), QRect(52, top, 80, 28), this, &RetrievalSettingsForm::OKClick);
    Exit = qv::ui::AddButton(this, "Exit", Gb("退出"), QRect(160, top, 80, 28), this, &RetrievalSettingsForm::ExitClick);
    Readfile = qv::ui::AddButton(this, "Readfile", Gb("读文件"), QRect(268, top, 80, 28), this,
                                 &RetrievalSettingsForm::ReadfileClick);
    WriteFile = qv::ui::AddButton(this, "WriteFile", Gb("写文件"), QRect(376, top, 80, 28), this,
                                  &RetrievalSettingsForm::WriteFileClick);
}

void RetrievalSettingsForm::ClearSettings() {
    settings_ = qv::ConditionRecord{};
    compiledCondition_.clear();
    compiledSort_.clear();
    // ShowSettings leaves the combo box alone for a direction other than J or S, so a fresh record
    // needs an explicit one.
    PutFieldText(settings_.Direction, "S");
}

// The row controls must exist by now, since ShowSettings uses them unchecked. Clearing confirmed_
// first makes closing the dialog by any way other than an accepted 确定 count as a cancel.
bool RetrievalSettingsForm::AskSettings() {
    ShowSettings();
    confirmed_ = false;
    ShowModal();
    return confirmed_;
}

void RetrievalSettingsForm::TakeControls() {
    PutFieldText(settings_.Condition, qv::ui::FromQString(JSTJ->text()));
    PutFieldText(settings_.SortExpression, qv::ui::FromQString(PxBds->text()));
    // An unselected combo box has index -1 and so is stored as ascending.
    PutFieldText(settings_.Direction, PxDir->currentIndex() == 1 ? "J" : "S");
    settings_.UnitsKept =
        static_cast<std::int32_t>(std::strtol(qv::ui::FromQString(BLHS->text()).c_str(), nullptr, 10));
}

void RetrievalSettingsForm::ShowSettings() {
    JSTJ->setText(ToQString(FieldText(settings_.Condition)));
    PxBds->setText(ToQString(FieldText(settings_.SortExpression)));
    if (settings_.Direction[0] == 'J') PxDir->setCurrentIndex(1);
    if (settings_.Direction[0] == 'S') PxDir->setCurrentIndex(0);
    BLHS->setText(QString::number(settings_.UnitsKept));
}

bool RetrievalSettingsForm::ReportOutcome(const qv::RetrievalOutcome& outcome, bool nameLayoutDiffers) {
    switch (outcome.Status) {
        case qv::RetrievalStatus::Done:
            return true;
        case qv::RetrievalStatus::LayoutDiffers:
            if (nameLayoutDiffers) {
                Say(qv::kMessageError, "(" + outcome.Database + ")" + Gb("数据库结构与第一个数据库不同,不能一起检索"));
                return false;
            }
            // Without a database name to give, a differing layout is told with the same message as
            // a missing source.
            [[fallthrough]];
        case qv::RetrievalStatus::SourceMissing:
            Say(qv::kMessageError, Gb("来源数据库不存在"));
            return false;
        case qv::RetrievalStatus::DiskError:
            // The run names the work file or result it could not write.
            Say(qv::kMessageError, qv::FileWriteFaultText(qv::Context().DataFolder + outcome.Database));
            return false;
        case qv::RetrievalStatus::ReadError:
            Say(qv::kMessageError, qv::FileReadFaultText(qv::Context().DataFolder + outcome.Database));
            return false;
        case qv::RetrievalStatus::Damaged:
            Say(qv::kMessageError, qv::FileDamagedText(qv::Context().DataFolder + outcome.Database));
            return false;
        case qv::RetrievalStatus::FormulaReadError:
            Say(qv::kMessageError, outcome.Fault);
            return false;
        case qv::RetrievalStatus::NoneSelected:
            Say(qv::kMessageInformation, Gb("没有满足条件的企业"));
            return false;
        case qv::RetrievalStatus::MixedKeys:
            Say(qv::kMessageError, Gb("排序表达式错误,请检查"));
            return false;
        // A stopped run gets no message, yet still counts as not done.
        case qv::RetrievalStatus::Stopped:
            return false;
    }
    return false;
}

void RetrievalSettingsForm::OKClick() {
    TakeControls();
    // Accept works on settings_, so the controls are taken first. On a refusal the dialog stays
    // open with confirmed_ still false.
    if (!Accept()) return;
    confirmed_ = true;
    SetModalResult(qv::ui::mrOk);
}

void RetrievalSettingsForm::ExitClick() {
    confirmed_ = false;
    Close();
}

void RetrievalSettingsForm::ReadfileClick() {
    // A zero result leaves the controls as they were, keeping what was typed.
    if (qv::LoadOrSaveConditionFile(settings_, true) == 0) return;
    ShowSettings();
}

void RetrievalSettingsForm::WriteFileClick() {
    // Starting from a fresh record keeps values that no control holds, left from an earlier read,
    // out of the written file. Accept is not called here, so unchecked formulas can be saved.
    settings_ = qv::ConditionRecord{};
    TakeControls();
    qv::LoadOrSaveConditionFile(settings_, false);
}

void RetrievalSettingsForm::FormShow() { confirmed_ = false; }

void RetrievalSettingsForm::FormKeyPress(char& key) {
    if (key == kEnter) {
        // Enter moves to the next control instead of confirming. Zeroing the key, which is passed
        // by reference, tells the caller that it has been used up.
        key = 0;
        focusNextChild();
    } else if (key == kEscape) {
        key = 0;
        ExitClick();
    }
}

}  // namespace orvenda
