/*
 * Shows a modal form on which the user picks a source, a floppy drive or a listed folder, and
 * reads another program's upload from it into the caller's unit record. ShowForUnit builds the
 * source list and lends the record and its fields to the form through two pointers, which are set
 * only while the form is up. OKClick asks for a disk if the source is a floppy, then
 * ReadUploadFiles picks the upload, checks its name and sender and has the values read. A success
 * closes the form with result 1; after a refusal or fault it stays open for another try. The
 * record changes in memory only, so storing it is left to the caller.
 */
#include "tables/uploadform/TRQYSJ.h"

#include <algorithm>
#include <cstring>

#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include "core/inout/InOutPaths.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/pickers/TPICK_BB.h"
#include "core/progress/TSTEP.h"
#include "core/sources/RadioGroup.h"
#include "core/text/TextHelpers.h"
#include "platform/files/DiskState.h"
#include "platform/files/DriveTable.h"
#include "platform/files/HostPath.h"
#include "platform/files/OutsideName.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "tables/upload/UploadReader.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr char kEscape = 27;
constexpr char kEnter = 13;

// The floppy drive a source names: 'A' or 'B' for "A:\" and "B:\", else 0.
char FloppyLetter(std::string_view source) {
    // Exactly three characters are expected, so blanks must be gone by now. Clearing bit 0x20
    // turns a small letter into its capital: 'a' (0x61) becomes 'A' (0x41).
    if (source.size() == 3 && source.substr(1) == ":\\") {
        const char letter = static_cast<char>(source[0] & ~0x20);
        if (letter == 'A' || letter == 'B') return letter;
    }
    return 0;
}

// The text goes in as an argument of "%s", so a percent sign in a file name is not taken as a
// format.
void Say(int kind, const std::string& gbText) { qv::ShowCodedMessage(0, kind, "%s", gbText.c_str()); }

}  // namespace

TRQYSJ::TRQYSJ(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("读企业版数据"));
    SetBorderStyle(qv::ui::bsToolWindow);
    SetPosition(qv::ui::poScreenCenter);
    SetKeyPreview(true);
    SetClientSize(360, 268);
    SetFont(qv::ui::MakeFont("宋体", -12));

    Label1 = new QLabel(ToQString(Gb("当前企业")), this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(12, 14, 60, 20);
    Qymc = new QLineEdit(this);
    Qymc->setObjectName("Qymc");
    Qymc->setReadOnly(true);
    Qymc->setGeometry(76, 12, 272, 22);
    From = new qv::RadioGroup(this, "From", "数据来源");
    From->setGeometry(12, 44, 336, 176);

    auto button = [this](const char* name, const char* caption, int x, void (TRQYSJ::*handler)()) {
        auto* b = new QPushButton(ToQString(Gb(caption)), this);
        b->setObjectName(name);
        // Without auto-default Qt does not let a focused button answer Enter by itself;
        // FormKeyPress gives Enter the meaning of OK wherever the focus is.
        b->setAutoDefault(false);
        b->setGeometry(x, 230, 76, 28);
        // The handler is captured by value, as the parameter is gone by the time of a click.
        connect(b, &QPushButton::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        return b;
    };
    OK = button("OK", "确定", 96, &TRQYSJ::OKClick);
    Exit = button("Exit", "退出", 188, &TRQYSJ::ExitClick);
}

TRQYSJ::~TRQYSJ() = default;

// Text of field k, counted from 1, up to its first zero byte. Empty when no record is lent, the
// layout has fewer than k fields, or the field lies outside the record.
std::string TRQYSJ::CodeText(int k) const {
    if (fields_ == nullptr || record_ == nullptr || static_cast<int>(fields_->size()) < k) return {};
    const qv::FieldDescriptor& field = (*fields_)[static_cast<std::size_t>(k - 1)];
    const std::size_t first = field.First > 0 ? field.First - 1u : 0u;
    if (first >= record_->size() || field.Last < field.First) return {};
    // First and Last count from 1 and both belong to the field, while `first` counts from 0, so
    // the difference is the full length: First 10 and Last 30 give 30 - 9 = 21 bytes. The second
    // bound keeps a layout longer than the record from reading past its end, and strnlen copes
    // with a field that has no closing zero.
    const std::size_t room = std::min<std::size_t>(field.Last - first, record_->size() - first);
    const char* start = reinterpret_cast<const char*>(record_->data() + first);
    return std::string(start, ::strnlen(start, room));
}

// Returns 1 when an upload was read into `record`, and 0 when the user left without one or the
// folder list did not read. Both arguments must stay alive until the return, as the form works on
// them directly.
int TRQYSJ::ShowForUnit(std::vector<std::uint8_t>& record, const std::vector<qv::FieldDescriptor>& fields) {
    EnsureCreated();
    // The form may be shown more than once, so the result and sources of an earlier showing are
    // dropped first.
    result_ = 0;
    sources_.clear();
    const qv::files::DriveTable& drives = qv::files::DriveTable::Instance();
    for (const char letter : {'A', 'B'}) {
        if (drives.Kind(letter) != qv::files::DriveKind::Absent) sources_.push_back(std::string(" ") + letter + ":\\");
    }
    // A folder list that did not read, or is damaged, is said: the form is not shown, so that
    // nothing is read from a source chosen without it.
    const qv::InOutPathsRead read = qv::ReadInOutPathsSayingWhy();
    if (!read.Paths) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", read.Fault.c_str());
        return 0;
    }
    for (const std::string& path : *read.Paths) sources_.push_back(" " + path);
    record_ = &record;
    fields_ = &fields;
    Qymc->setText(ToQString(CodeText(2)));
    ShowModal();
    // The pointers borrow the caller's objects, which need not outlive this call.
    record_ = nullptr;
    fields_ = nullptr;
    return result_;
}

void TRQYSJ::FormShow() {
    From->SetItems(sources_);
    From->SetItemIndex(0);
}

void TRQYSJ::OKClick() {
    const int chosen = From->ItemIndex();
    // No source is selected, as when the list is empty.
    if (chosen < 0) return;
    std::string folder = From->ItemText(chosen);
    // The entries of sources_ begin with a blank; left in, " A:\" would have four characters and
    // FloppyLetter would miss the drive.
    qv::NormaliseBlanks(folder, qv::kBlanksRemoveAll);
    // Only a floppy source asks for a disk, and declining returns to the form. PromptDisk takes
    // the drive as a number: 'A' is 1, 'B' is 2.
    if (const char letter = FloppyLetter(folder); letter != 0 && PromptDisk(letter - 'A' + 1) == 0) return;
    if (const int read = ReadUploadFiles(folder); read != 0) {
        result_ = read;
        SetModalResult(qv::ui::mrOk);
    }
}

void TRQYSJ::ExitClick() { Close(); }

void TRQYSJ::FormKeyPress(char& key) {
    if (key == kEnter) {
        key = 0;
        OKClick();
    } else if (key == kEscape) {
        key = 0;
        ExitClick();
    }
}

// Returns 1 once the drive is ready and 0 when the user does not answer yes. After a disk fault
// the question comes again, so there is no limit on tries.
int TRQYSJ::PromptDisk(int drive) {
    const char letter = static_cast<char>('A' + drive - 1);
    for (;;) {
        if (qv::ShowCodedMessage(0, qv::kMessageYesNo, "%s", Gb("请将企业上报数据盘插入驱动器").c_str()) != qv::kAnswerYes) return 0;
        switch (qv::files::FloppyDiskState(letter)) {
            case qv::files::DiskState::Ready:
                return 1;
            case qv::files::DiskState::NotReady:
                Say(qv::kMessageError, Gb("软盘没有装好,请重新安装"));
                break;
            case qv::files::DiskState::Unreadable:
                Say(qv::kMessageError, Gb("软盘错误,请换软盘"));
                break;
        }
    }
}

// Returns 1 when the values are in the record, else 0 with the record as it was. The sender is
// checked before any value is read, so declining the question costs nothing.
int TRQYSJ::ReadUploadFiles(std::string_view folder) {
    std::string name;
    if (qv::orvenda::PickReportingUnitFile(folder, name, 1, Gb("读企业版数据--选择报入单位")) == 0) return 0;
    // Value-file names are built from this one: it must stay inside the folder.
    if (!qv::files::IsSafeOutsideName(name)) {
        Say(qv::kMessageError, "(" + name + ")" + Gb("文件名错,不能读入"));
        return 0;
    }
    // The upload names its sender; another enterprise's values go in only when the user says so.
    std::string uploadCode;
    const std::string unitCode = CodeText(1);
    const qv::UploadSender sender = qv::UploadIsFromUnit(folder, name, unitCode, uploadCode);
    if (sender == qv::UploadSender::Unread) {
        qv::ShowFileReadFault(qv::files::JoinWindowsPath(folder, name));
        return 0;
    }
    if (sender == qv::UploadSender::Damaged) {
        qv::ShowFileStructureFault(qv::files::JoinWindowsPath(folder, name));
        return 0;
    }
    // Other also covers an upload file that is not there; the question then shows an empty upload
    // code.
    if (sender == qv::UploadSender::Other) {
        const std::string question = Gb("上报数据的单位代码: ") + uploadCode + "\n" + Gb("当前企业的单位代码: ") + unitCode +
                                     "\n\n" + Gb("两者不同,仍然读入吗?");
        if (qv::ShowCodedMessage(0, qv::kMessageYesNo, "%s", question.c_str()) != qv::kAnswerYes) return 0;
    }

    qv::UploadRead read;
    {
        auto progress = qv::ui::NewForm<qv::TSTEP>();
        progress->SetCaption(Gb("读企业版数据"));
        read = qv::ReadUploadIntoRecord(folder, name, *fields_, *record_, *progress);
        progress->End();
    }
    // Each fault returns 0, which keeps the form open. One bad value file rejects the whole
    // upload, including tables already read, because the reader fills a copy.
    switch (read.Result) {
        case qv::UploadReadResult::BadName:
            Say(qv::kMessageError, "(" + name + ")" + Gb("文件名错,不能读入"));
            return 0;
        case qv::UploadReadResult::NoTables:
            Say(qv::kMessageError, Gb("当前任务没有基层报表参数"));
            return 0;
        case qv::UploadReadResult::DirectoryDamaged:
            // For the table directory BadFile is already a full path; for a value file it is a
            // bare name, so the ValuesUnread case joins it to the folder.
            qv::ShowFileStructureFault(read.BadFile);
            return 0;
        case qv::UploadReadResult::DirectoryUnread:
            qv::ShowFileReadFault(read.BadFile);
            return 0;
        case qv::UploadReadResult::ValuesUnread:
            qv::ShowFileReadFault(qv::files::JoinWindowsPath(folder, read.BadFile));
            return 0;
        case qv::UploadReadResult::Refused:
            Say(qv::kMessageError, "(" + read.BadFile + ")" + Gb("文件已损坏,数据没有读入"));
            return 0;
        case qv::UploadReadResult::Read:
            break;
    }
    // Missing value files do not fail the read: the user is told their names, joined by commas,
    // and the result is still 1.
    if (!read.MissingFiles.empty()) {
        std::string names;
        for (const std::string& missing : read.MissingFiles) names += (names.empty() ? "" : ",") + missing;
        Say(qv::kMessageInformation, "(" + names + ")" + Gb("没有找到,这些表的数据保持原样"));
    }
    return 1;
}

QV_REGISTER_FORM(TRQYSJ)

}  // namespace orvenda
