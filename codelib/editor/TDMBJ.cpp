#include "codelib/editor/TDMBJ.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>

#include <QtCore/QSignalBlocker>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFrame>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "codelib/CodeLibraryRows.h"
#include "codelib/DuplicateMainCodes.h"
#include "codelib/editor/TREAD_DMK.h"
#include "controls/lists/DirectionArrow.h"
#include "core/context/TaskContext.h"
#include "core/clipfiles/ParaClipFile.h"
#include "core/helpers/FileCopy.h"
#include "core/helpers/FileList.h"
#include "core/picklists/FilePickList.h"
#include "core/helpers/PathHelpers.h"
#include "core/layout/CodeStructure.h"
#include "core/layout/DatabaseLayout.h"
#include "core/layout/HeaderItems.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/RecordFileFormat.h"
#include "core/text/FormatText.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/TApplication.h"
#include "tables/unitcodes/TDHDM.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

// Rows the grid may reach: one per unit of the largest library the record store keeps.
constexpr int kMaxGridRows = 2'000'000;

void WorkCopyUnread() { qv::ShowFileReadFault(qv::Context().CodeFolder + TDMBJ::kWorkCopy); }

// The work copy, or the work file of a rewrite of it, could not be made or written.
void WorkCopyUnwritten() { qv::ShowFileWriteFault(qv::Context().CodeFolder + TDMBJ::kWorkCopy); }

// An insert that did not take (r_open's result): records to move did not read, or a write failed.
void InsertFailed(int inserted) {
    if (inserted < 0) WorkCopyUnread();
    else WorkCopyUnwritten();
}

}  // namespace

TDMBJ::TDMBJ(QWidget* parent) : ProgressForm(parent) {
    SetCaption(Gb("代码编辑"));
    SetKeyPreview(true);
    SetCloseOnEscape(true);
    SetClientSize(640, 480);
    SetFont(qv::ui::MakeFont("宋体", -12));

    auto button = [this](QWidget* parent, const char* name, const char* caption, const QRect& where,
                         void (TDMBJ::*handler)()) {
        auto* b = new QPushButton(ToQString(Gb(caption)), parent);
        b->setObjectName(name);
        b->setGeometry(where);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        return b;
    };

    JGList = new QComboBox(this);
    JGList->setObjectName("JGList");
    JGList->setGeometry(4, 6, 220, 24);
    connect(JGList, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { JGListChange(); }); });
    Check = button(this, "Check", "重户检查", QRect(232, 4, 80, 28), &TDMBJ::CheckClick);
    DHBJ = button(this, "DHBJ", "单户编辑", QRect(316, 4, 80, 28), &TDMBJ::DHBJClick);
    ReadDM = button(this, "ReadDM", "读代码库", QRect(400, 4, 80, 28), &TDMBJ::ReadDMClick);
    Panel1 = new QFrame(this);
    Panel1->setObjectName("Panel1");
    Panel1->setGeometry(484, 2, 126, 32);
    OK = button(Panel1, "OK", "存盘", QRect(2, 2, 60, 28), &TDMBJ::OKClick);
    Exit = button(Panel1, "Exit", "退出", QRect(64, 2, 60, 28), &TDMBJ::ExitClick);
    Arrow = new QToolButton(this);
    Arrow->setObjectName("Arrow");
    Arrow->setToolTip(ToQString(Gb("方向")));
    Arrow->setGeometry(612, 6, 24, 24);
    connect(Arrow, &QToolButton::clicked, this, [this] { qv::ui::Guarded([this] { ArrowClick(); }); });

    SzTable = new qv::ParaEditGrid(this);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(4, 38, 632, 438);
    SzTable->SetFileGrid(true);
    SzTable->SetFixedRows(1);
    SzTable->SetFixedCols(1);
    SzTable->SetMaxRow(kMaxGridRows);
    SzTable->AutoEditNextCell = true;
    SzTable->NextCellEdit = qv::nc_upleft;  // opening turns it once, to the right
    SzTable->OnEditClip = [this](qv::TClipValue value, int s, int e, bool& canClip) {
        qv::ui::Guarded([&] { SzTableEditClip(value, s, e, canClip); });
    };
    SzTable->OnTopLeftChangeding = [this] { qv::ui::Guarded([this] { SzTableTopLeftChangeding(); }); };
    SzTable->OnTopLeftChanged = [this] { qv::ui::Guarded([this] { SzTableTopLeftChanged(); }); };
    SzTable->OnAddRow = [this](int row) { qv::ui::Guarded([&] { SzTableAddRow(row); }); };
}

TDMBJ::~TDMBJ() { CloseWork(); }

void TDMBJ::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int ppi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : qv::ui::kPixelsPerInch;
    if (qv::ui::FillScreen(*this, 480)) {
        const int margin = SzTable->x();
        SzTable->setGeometry(margin, SzTable->y(), ClientWidth() - 2 * margin, ClientHeight() - SzTable->y() - 4);
        Arrow->move(ClientWidth() - Arrow->width() - margin - 2, Arrow->y());
        Panel1->move(Arrow->x() - 2 - Panel1->width(), Panel1->y());
    }
    SzTable->ModifyScaled(ppi, qv::ui::ssVertical);
    SzTable->FileName = qv::Context().TempFolder + std::string(qv::kCodeEditorClipFile);
    SzTable->ClipKind = 1;
    SzTable->ClipCol = 1;
}

void TDMBJ::FormShow() {
    ArrowClick();
    SzTable->setFocus();  // the keys go to the grid at once
}

void TDMBJ::FormCloseQuery(bool& canClose) {
    if (SaveLibrary(true) == qv::kAnswerCancel) canClose = false;
}

void TDMBJ::Execute(std::string_view library) {
    EnsureCreated();
    library_ = std::string(library);
    CloseWork();
    // A CODE that did not list (said) is not edited: its libraries are not known.
    if (!ListLibraries()) return;
    LayoutColumns();
    // Nothing to edit from a library that did not read (said): the form stays closed.
    if (!OpenWorkCopy()) {
        qv::DeleteFiles(kWorkCopy, qv::Context().CodeFolder);
        return;
    }
    listIndex_ = JGList->currentIndex();
    shown_ = true;
    ShowModal();
    shown_ = false;
    CloseWork();
    libraryHeld_.LetGo();
    qv::DeleteFiles(kWorkCopy, qv::Context().CodeFolder);
}

bool TDMBJ::ListLibraries() {
    const QSignalBlocker quiet(JGList);
    JGList->clear();
    libraries_.clear();
    const std::string pattern = qv::Context().CodeFolder + "*." + qv::CurrentYearDigits() + "C";
    const std::optional<std::vector<qv::FileFindRecord>> listed = qv::ListFilesOrSay(pattern, kMaxLibraries);
    if (!listed) return false;
    for (const qv::FileFindRecord& file : *listed) {
        libraries_.push_back(file.name);
        JGList->addItem(ToQString(qv::FormatText(" %-12s %8ld", file.name.c_str(), static_cast<long>(file.size))));
    }
    ShowLibraryInList();
    return true;
}

void TDMBJ::ShowLibraryInList() {
    const QSignalBlocker quiet(JGList);
    int index = libraries_.empty() ? -1 : 0;
    for (std::size_t i = 0; i < libraries_.size(); ++i) {
        if (qv::text::UpperCase(libraries_[i]) == qv::text::UpperCase(library_)) index = static_cast<int>(i);
    }
    JGList->setCurrentIndex(index);
}

void TDMBJ::LayoutColumns() {
    bool unread = false;
    layout_ = qv::CodeLibraryLayout::OfCurrentTask(&unread);
    // Said here; the work copy is then refused as of another layout, without a second message.
    structureUnread_ = unread;
    if (unread) qv::ShowFileReadFault(qv::Context().ParaFolder + std::string(qv::kCodeStructureFile));
    const int n = layout_.Count();
    SzTable->SetColCount(n + 1);
    const int u = SzTable->Canvas().TextWidth("A") + 1;
    const qv::CodeColumns columns = qv::CodeColumnsOf(layout_);
    SzTable->SetCells(0, 0, columns.TwoLines ? Gb("序号") + "\r" : Gb("序号"));
    if (columns.TwoLines) SzTable->SetRowHeights(0, 2 * (SzTable->DefaultRowHeight() + SzTable->GridLineWidth()) - 1);
    SzTable->SetAlignCol(0, qv::myCenter);
    SzTable->SetColWidths(0, 7 * u);
    positions_.assign(1, 0);
    widths_.assign(1, 0);
    for (int i = 0; i < n; ++i) {
        const qv::CodeColumn& column = columns.Columns[static_cast<std::size_t>(i)];
        const int width = std::max<int>(layout_.Width(i), 0);
        const int col = i + 1;
        SzTable->SetAlignCol(col, column.Centred ? qv::myCenter : qv::myLeft);
        SzTable->SetColWidths(col, column.Chars * u);
        SzTable->SetCells(col, 0, column.Caption);
        SzTable->SetColMaxLen(col, width);
        positions_.push_back(layout_.Positions[static_cast<std::size_t>(i)]);
        widths_.push_back(width);
    }
}

bool TDMBJ::OpenWork() {
    return work_.Open(kWorkCopy, qv::Context().CodeFolder, qv::kAccessUpdate) > 0;
}

void TDMBJ::CloseWork() { work_.Close(); }

void TDMBJ::SetRows(std::int32_t records) {
    SzTable->SetRowCount(SzTable->FixedRows() + std::max<std::int32_t>(records, 1));
}

bool TDMBJ::OpenWorkCopy() {
    const std::string folder = qv::Context().CodeFolder;
    const bool shownBefore = shown_;
    shown_ = false;
    CloseWork();
    qv::DeleteFiles(kWorkCopy, folder);
    // Held from before its copy is made to each save: another program's save meanwhile is
    // refused rather than lost under the editor's. One another program holds is said in use.
    const bool held = libraryHeld_.TakeOrSay(qv::JoinPath(library_, folder));
    bool ready = false;
    std::string unread;      // the file that did not read, said in place of the refusal
    bool unwritten = false;  // the work copy could not be made: a write fault, not the library's
    bool damaged = false;    // the library is no record file: the refusal names it
    if (!held) {
        // said
    } else if (qv::FileExistsIn(library_, folder)) {
        // The copy's own work file ends in the work copy's extension, so that the message naming
        // the work copy names it too.
        const qv::CopyOutcome copied = qv::CopyFileWhole(folder + library_, folder + kWorkCopy, ".$$$");
        const int opened = copied == qv::CopyOutcome::Copied ? work_.Open(kWorkCopy, folder, qv::kAccessUpdate) : 0;
        if (copied == qv::CopyOutcome::SourceUnread) unread = folder + library_;
        if (opened < 0) unread = folder + kWorkCopy;
        unwritten = copied == qv::CopyOutcome::NotWritten;
        ready = opened > 0;  // the store's open judges the header and its signature
        damaged = copied == qv::CopyOutcome::Copied && opened >= 0 && !ready;
    } else if (layout_.Usable()) {
        // A library not written yet: an empty work copy of the task's layout.
        qv::r_open created(kWorkCopy, qv::kModeCreate, qv::kRecordVersion, qv::kTypePlain, layout_.RecordLength, folder);
        std::vector<qv::FieldDescriptor> fields = layout_.Descriptors();
        ready = created.IsOpen() && created.WriteFields(static_cast<int>(fields.size()), fields.data()) > 0;
        if (ready) created.SetUserInt(qv::kDatabaseCodeFieldsUserInt, layout_.Count());
        ready = created.Close() == 0 && ready && OpenWork();
        unwritten = !ready;
    }
    std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(std::max(work_.FieldCount(), 0)));
    const bool fieldsRead = !ready || fields.empty() || work_.ReadFields(fields.data()) > 0;
    if (!fieldsRead) unread = folder + kWorkCopy;
    bool matches = ready && fieldsRead && layout_.Usable() && work_.RecordLength() == layout_.RecordLength &&
                   !work_.IsFlagged() && layout_.BeginsWith(fields);
    SzTable->SetTopRow(SzTable->FixedRows());
    loadedTop_ = SzTable->FixedRows();
    // A file that did not read, is damaged, was not written or is in use: said.
    bool fault = structureUnread_ || !held;
    if (matches) {
        AfterWorkCopyOpened();
        // A first page that did not read (said) is not edited: the library is shown as refused.
        matches = unreadRecords_.empty();
        fault = !matches;
    } else if (!held) {
        // said
    } else if (!unread.empty()) {
        qv::ShowFileReadFault(unread);
        fault = true;
    } else if (unwritten) {
        WorkCopyUnwritten();
        fault = true;
    } else if (damaged) {
        qv::ShowFileStructureFault(folder + library_);
        fault = true;
    } else if (!structureUnread_) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("代码库与参数不符").c_str());
    }
    if (!matches) {
        CloseWork();
        libraryHeld_.LetGo();
        qv::DeleteFiles(kWorkCopy, folder);
        SetRows(0);
        for (int c = 0; c < SzTable->ColCount(); ++c) SzTable->SetCells(c, SzTable->FixedRows(), "");
        SzTable->SetOptions(SzTable->Options() >> qv::goEditing);
        SzTable->SetMyModify(false);
    }
    shown_ = shownBefore;
    return !fault;
}

void TDMBJ::AfterWorkCopyOpened() {
    SetRows(work_.RecordCount());
    SzTable->SetMyModify(false);
    SzTable->SetRow(SzTable->FixedRows());
    if (SzTable->ColCount() > 1) SzTable->SetCol(1);
    if (work_.RecordCount() == 0) {
        for (int c = 0; c < SzTable->ColCount(); ++c) SzTable->SetCells(c, SzTable->FixedRows(), "");
    }
    SzTable->SetOptions(SzTable->Options() << qv::goEditing);
    SzTable->GridINI(SzTable->Row());
    ShowPage();
}

int TDMBJ::DataRows() const { return SzTable->RowCount() - SzTable->FixedRows(); }

void TDMBJ::ShowPage() {
    if (!work_.IsOpen()) return;
    const std::int32_t count = work_.RecordCount();
    std::vector<std::uint8_t> record(work_.RecordLength());
    const int top = SzTable->TopRow();
    unreadRecords_.clear();
    for (int r = top; r < top + kPageRows && r < SzTable->RowCount(); ++r) {
        const std::int32_t n = RecordOfRow(r);
        SzTable->SetCells(0, r, std::to_string(n));
        if (n > count || work_.ReadRecord(n, record.data()) != work_.RecordLength()) {
            if (n <= count) unreadRecords_.push_back(n);
            for (int c = 1; c < SzTable->ColCount(); ++c) SzTable->SetCells(c, r, "");
            continue;
        }
        for (int c = 1; c < SzTable->ColCount(); ++c) {
            SzTable->SetCells(c, r, qv::CodeFieldText(record.data(), positions_[static_cast<std::size_t>(c)],
                                                      widths_[static_cast<std::size_t>(c)]));
        }
    }
    loadedTop_ = top;
    if (!unreadRecords_.empty()) WorkCopyUnread();
}

std::int32_t TDMBJ::StorePage() {
    if (!work_.IsOpen()) return 0;
    std::vector<std::uint8_t> record(work_.RecordLength());
    bool lastRowEmpty = false;
    bool reachedLast = false;
    for (int r = loadedTop_; r < loadedTop_ + kPageRows && r < SzTable->RowCount(); ++r) {
        // A record that did not read shows empty: stored, it would blank the record.
        if (std::find(unreadRecords_.begin(), unreadRecords_.end(), RecordOfRow(r)) != unreadRecords_.end()) {
            if (r == SzTable->RowCount() - 1) reachedLast = true;
            continue;
        }
        std::fill(record.begin(), record.end(), 0);
        bool empty = true;
        for (int c = 1; c < SzTable->ColCount(); ++c) {
            std::string text = SzTable->GetCells(c, r);
            if (qv::NormaliseBlanks(text, qv::kBlanksRemoveAll) == 0) continue;
            empty = false;
            qv::PutCodeFieldText(record.data(), positions_[static_cast<std::size_t>(c)],
                                 widths_[static_cast<std::size_t>(c)], text);
        }
        work_.WriteRecord(RecordOfRow(r), record.data());
        if (r == SzTable->RowCount() - 1) {
            reachedLast = true;
            lastRowEmpty = empty;
        }
    }
    if (reachedLast && lastRowEmpty) {
        work_.Truncate(DataRows() - 1);
        return DataRows() - 1;
    }
    return work_.RecordCount();
}

void TDMBJ::SzTableTopLeftChangeding() {
    if (SzTable->MyModify() && shown_) work_.Truncate(StorePage());
}

void TDMBJ::SzTableTopLeftChanged() {
    if (SzTable->TopRow() != loadedTop_) ShowPage();
}

void TDMBJ::SzTableAddRow(int row) {
    // Rows beyond the loaded page get their number when their page is loaded.
    if (row >= loadedTop_ && row < loadedTop_ + kPageRows) SzTable->SetCells(0, row, std::to_string(RecordOfRow(row)));
}

int TDMBJ::SaveLibrary(bool ask) {
    if (!work_.IsOpen() || !SzTable->MyModify()) return 0;
    if (ask) {
        const int answer = qv::ShowCodedMessage(qv::kMsgModifiedSave, qv::kMessageYesNoCancel, "(%s)", library_.c_str());
        if (answer != qv::kAnswerYes) return answer;
    }
    const std::int32_t count = StorePage();
    if (CheckDuplicates() != 0) return qv::kAnswerCancel;
    const std::string folder = qv::Context().CodeFolder;
    work_.Truncate(count);
    CloseWork();
    // The library is replaced only by a whole copy, under its hold; an emptied library is
    // deleted. One another program removed or replaced meanwhile is said, and the edits stay.
    qv::CopyOutcome copied = qv::CopyOutcome::NotWritten;
    const qv::WriteBackFile::Saved saved = libraryHeld_.Save([&] {
        copied = count > 0 ? qv::CopyFileWhole(folder + kWorkCopy, folder + library_)
                 : qv::DeleteFiles(library_, folder) == 1 && !qv::FileExistsIn(library_, folder)
                     ? qv::CopyOutcome::Copied
                     : qv::CopyOutcome::NotWritten;
        return copied == qv::CopyOutcome::Copied;
    });
    // Opened again for further edits; a copy that does not open leaves the editor read-only.
    (void)OpenWork();
    if (saved == qv::WriteBackFile::Saved::Refused) return qv::kAnswerCancel;
    if (copied == qv::CopyOutcome::SourceUnread) {
        WorkCopyUnread();
        return qv::kAnswerCancel;
    }
    if (copied != qv::CopyOutcome::Copied) {
        // A library there that this user may no longer read (or that no longer reads) refused
        // the copy: named, never taken for a full disk. Else the library, or its work file
        // beside it, could not be written.
        qv::r_open probe;
        const int opened = count > 0 ? probe.Open(library_, folder, qv::kAccessRead) : 0;
        if (opened < 0 && opened != -ENOENT) {
            qv::ShowFileReadFault(folder + library_);
        } else {
            qv::ShowFileWriteFault(folder + library_);
        }
        return qv::kAnswerCancel;
    }
    SzTable->SetMyModify(false);
    return 0;
}

std::int32_t TDMBJ::CheckDuplicates() {
    if (!work_.IsOpen() || work_.RecordCount() == 0 || layout_.Count() == 0) return 0;
    const bool sort = SzTable->MyModify();
    const std::string folder = qv::Context().CodeFolder;
    CloseWork();
    const qv::DuplicateCheck check =
        qv::FindDuplicateMainCode(kWorkCopy, folder, layout_.Width(0), sort, RunProgress(),
                                  qv::FormatText(Gb("正在查重码: %s").c_str(), library_.c_str()));
    EndProgress();
    const std::int32_t here = std::max(1, RecordOfRow(SzTable->Row()));
    // A copy that did not read, in the check or shown again after its sort, is not saved.
    if (!OpenWork()) {
        WorkCopyUnread();
        return here;
    }
    if (sort) ShowPage();
    if (!unreadRecords_.empty()) return here;
    switch (check.Outcome) {
    case qv::DuplicateCheck::None: return 0;
    case qv::DuplicateCheck::Duplicate:
        qv::ShowCodedMessage(qv::kMsgDuplicateCodes, qv::kMessageError, "%s", check.Code.c_str());
        return check.Record;
    case qv::DuplicateCheck::Stopped: return here;
    case qv::DuplicateCheck::Unread: WorkCopyUnread(); return here;
    case qv::DuplicateCheck::Failed: break;
    }
    WorkCopyUnwritten();
    return here;
}

void TDMBJ::OKClick() { SaveLibrary(false); }

void TDMBJ::ExitClick() { Close(); }

void TDMBJ::CheckClick() {
    if (!work_.IsOpen()) return;
    work_.Truncate(StorePage());
    if (CheckDuplicates() == 0) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageInformation, "%s", Gb("没有重码").c_str());
        SzTable->SetRow(SzTable->FixedRows());
    }
}

void TDMBJ::DHBJClick() {
    if (!work_.IsOpen()) return;
    // The page is stored first, so the editor sees what is typed on it.
    if (SzTable->MyModify()) work_.Truncate(StorePage());
    const std::int32_t n = RecordOfRow(SzTable->Row());
    std::vector<std::uint8_t> record(work_.RecordLength(), 0);
    if (n <= work_.RecordCount() && work_.ReadRecord(n, record.data()) != work_.RecordLength()) {
        // A blank record edited and stored would stand for the code that did not read.
        WorkCopyUnread();
        return;
    }
    const std::int32_t before = work_.RecordCount();
    int ended = n;
    {
        auto editor = qv::ui::NewForm<TDHDM>();
        editor->SetSource(Gb("当前代码库"), library_);
        ended = editor->Execute(layout_.Count(), layout_.Fields, n, &work_, true, true, record);
        if (editor->Changed()) SzTable->SetMyModify(true);
    }
    if (work_.RecordCount() > before || work_.RecordCount() > DataRows()) SetRows(work_.RecordCount());
    ended = std::max(ended, 1);
    ShowPage();
    SzTable->SetRow(std::min(SzTable->FixedRows() + ended - 1, SzTable->RowCount() - 1));
    if (SzTable->ColCount() > 1) SzTable->SetCol(1);
}

void TDMBJ::ReadDMClick() {
    if (qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageYesNo, "%s", Gb("原有代码将被清除,是否继续?").c_str()) !=
        qv::kAnswerYes) {
        return;
    }
    CloseWork();
    {
        auto reader = qv::ui::NewForm<TREAD_DMK>();
        if (reader->Execute(kWorkCopy) != 0) SzTable->SetMyModify(true);
    }
    const bool modified = SzTable->MyModify();
    if (const int opened = work_.Open(kWorkCopy, qv::Context().CodeFolder, qv::kAccessUpdate); opened <= 0) {
        // None there is a library that was refused before; one there that did not open is said.
        if (opened != -ENOENT) qv::ShowFileOpenFault(qv::Context().CodeFolder + kWorkCopy, opened);
        SetRows(0);
        SzTable->SetOptions(SzTable->Options() >> qv::goEditing);
        return;
    }
    std::vector<qv::FieldDescriptor> fields(static_cast<std::size_t>(std::max(work_.FieldCount(), 0)));
    if (!fields.empty() && work_.ReadFields(fields.data()) <= 0) {
        WorkCopyUnread();
        CloseWork();
        SetRows(0);
        SzTable->SetOptions(SzTable->Options() >> qv::goEditing);
        return;
    }
    if (work_.RecordLength() != layout_.RecordLength || !layout_.BeginsWith(fields)) {
        // Only a work copy of the task's layout is edited.
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("代码库与参数不符").c_str());
        CloseWork();
        SetRows(0);
        SzTable->SetOptions(SzTable->Options() >> qv::goEditing);
        return;
    }
    const bool wasShown = shown_;
    shown_ = false;
    SzTable->SetTopRow(SzTable->FixedRows());
    loadedTop_ = SzTable->FixedRows();
    AfterWorkCopyOpened();
    SzTable->SetMyModify(modified);
    shown_ = wasShown;
}

void TDMBJ::ArrowClick() {
    qv::TurnDirection(*SzTable, *Arrow);
}

void TDMBJ::JGListChange() {
    const int index = JGList->currentIndex();
    if (index < 0 || index >= static_cast<int>(libraries_.size())) return;
    const int answer = SaveLibrary(true);
    if (answer == qv::kAnswerCancel) {
        // Cancelled, or refused for duplicates: the edits stay where they are.
        ShowLibraryInList();
        SzTable->setFocus();
        return;
    }
    if (answer != 0) {
        ShowLibraryInList();
    } else {
        library_ = libraries_[static_cast<std::size_t>(index)];
    }
    (void)OpenWorkCopy();  // says a library that did not read; the editor shows it empty
    listIndex_ = JGList->currentIndex();
    SzTable->setFocus();
}

void TDMBJ::SzTableEditClip(qv::TClipValue value, int startRow, int endRow, bool& canClip) {
    canClip = false;
    if (!work_.IsOpen()) return;
    std::int32_t count = StorePage();
    work_.Truncate(count);
    const std::int32_t d = RecordOfRow(SzTable->Row());
    const std::string clip = SzTable->FileName;
    switch (value) {
    case qv::clipInsertRow:
        if (d > count) break;
        if (const int inserted = work_.InsertRecords(d, 1); inserted != 1) {
            InsertFailed(inserted);
            break;
        }
        SetRows(count + 1);
        SzTable->SetMyModify(true);
        break;
    case qv::clipCopyAbove: {
        if (d <= 1) break;
        // The record above is read before anything moves: one that did not read is no record.
        std::vector<std::uint8_t> record(work_.RecordLength(), 0);
        if (work_.ReadRecord(d - 1, record.data()) <= 0) {
            WorkCopyUnread();
            break;
        }
        // Not moved down, record d would be written over by the copy.
        if (const int inserted = d <= count ? work_.InsertRecords(d, 1) : 1; inserted != 1) {
            InsertFailed(inserted);
            break;
        }
        work_.WriteRecord(d, record.data());
        SetRows(std::max(count + 1, d));
        SzTable->SetMyModify(true);
        break;
    }
    case qv::clipCopy: {
        const std::vector<int> positions(positions_.begin() + 1, positions_.end());
        const std::vector<int> widths(widths_.begin() + 1, widths_.end());
        const qv::ClipCopy copy =
            qv::CopyRecordsToClip(work_, RecordOfRow(startRow), RecordOfRow(endRow), positions, widths, clip);
        if (copy.RefusedRecord > 0) {
            const std::string n = std::to_string(copy.RefusedRecord);
            const std::string text = copy.RefusedForSeparator
                                         ? Gb("第") + n + Gb("行含有分隔符\"|\",不能复制")
                                         : Gb("第") + n + Gb("行超过") + std::to_string(qv::kParaClipMaxText) +
                                               Gb("个字符,不能复制");
            qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", text.c_str());
        } else if (!copy.Written) {
            qv::ShowFileWriteFault(clip);
        }
        break;
    }
    case qv::clipPaste: {
        const std::vector<int> positions(positions_.begin() + 1, positions_.end());
        const std::vector<int> widths(widths_.begin() + 1, widths_.end());
        const std::int32_t k = qv::PasteClipRecords(work_, std::min(d, count + 1), count, positions, widths, clip);
        if (k < 0) WorkCopyUnwritten();
        if (k > 0) count += k;
        SetRows(count);
        if (k != 0) SzTable->SetMyModify(true);
        break;
    }
    case qv::clipDelete: {
        const int s = std::max(startRow, SzTable->FixedRows());
        const int e = std::min(endRow, SzTable->RowCount() - 1);
        if (s > e) break;
        const bool wasShown = shown_;
        shown_ = false;
        if (!qv::RemoveRecords(work_, RecordOfRow(s), std::min(RecordOfRow(e), count))) WorkCopyUnwritten();
        for (int r = s; r < SzTable->RowCount(); ++r) SzTable->SetXzMark(r - SzTable->FixedRows(), false);
        count = work_.RecordCount();
        SetRows(count);
        loadedTop_ = SzTable->TopRow();
        shown_ = wasShown;
        SzTable->SetRow(std::min(s, SzTable->RowCount() - 1));
        SzTable->SetXzMark(SzTable->Row() - SzTable->FixedRows(), true);
        SzTable->SetMyModify(true);
        break;
    }
    }
    ShowPage();
}

QV_REGISTER_FORM(TDMBJ)

}  // namespace orvenda
