/*
 * Lists the units of one code library in a grid and runs the audit over them. Execute fills the
 * picker, opens the library asked for and lists its first page before the form is shown.
 * OpenLibrary replaces the shared state (library_, fields_ and listedTop_) and sizes the grid to
 * the library, so it has to run before ShowPage, which reads just the rows from the grid's top row
 * down. Scrolling and a new choice in the picker both come back to ShowPage, while OKClick hands
 * the same open library to the audit.
 */
#include "codelib/tools/TDM_SH.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "codelib/CodeLibraryAudit.h"
#include "controls/grid/TKvlStringGrid.h"
#include "core/context/TaskContext.h"
#include "core/errout/TErrOut.h"
#include "core/evaluator/FormulaText.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/picklists/FilePickList.h"
#include "core/text/TextHelpers.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "core/database/AuditReportFile.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

TDM_SH::TDM_SH(QWidget* parent) : ProgressForm(parent) {
    SetCaption(Gb("代码库审核"));
    SetKeyPreview(true);
    SetClientSize(520, 480);
    SetFont(qv::ui::MakeFont("宋体", -12));

    DmList = new QComboBox(this);
    DmList->setObjectName("DmList");
    DmList->setGeometry(4, 4, 200, 24);
    // Qt sends activated for a choice by the user, not for addItem or setCurrentIndex, so filling
    // the list in Execute does not open a library a second time.
    connect(DmList, &QComboBox::activated, this, [this] { qv::ui::Guarded([this] { DmListChange(); }); });

    SzTable = new qv::TKvlStringGrid(this);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(4, 32, 512, 400);
    SzTable->SetFileGrid(true);
    SzTable->SetColCount(3);
    SzTable->SetRowCount(2);
    SzTable->SetFixedRows(1);
    SzTable->SetFixedCols(1);
    const int widths[] = {50, 120, 320};
    for (int col = 0; col < 3; ++col) SzTable->SetColWidths(col, widths[col]);
    SzTable->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine, qv::goRowSelect,
                         qv::goDrawFocusSelected});
    SzTable->OnTopLeftChanged = [this] { qv::ui::Guarded([this] { SzTableTopLeftChanged(); }); };

    OK = qv::ui::AddButton(this, "OK", Gb("审核"), QRect(300, 442, 100, 28), [this] { OKClick(); });
    Exit = qv::ui::AddButton(this, "Exit", Gb("退出"), QRect(412, 442, 100, 28), [this] { ExitClick(); });
}

TDM_SH::~TDM_SH() = default;

void TDM_SH::FormCreate() {
    SzTable->ModifyScaled(qv::ui::ScreenPixelsPerInch(), qv::ui::ssBoth);
    const char* titles[] = {"标志", "主代码", "名    称"};
    for (int col = 0; col < 3; ++col) SzTable->SetCells(col, 0, Gb(titles[col]));
}

void TDM_SH::FormShow() {
    SzTable->SetAlignCol(0, qv::myCenter);
    SzTable->setFocus();
}

void TDM_SH::FormKeyPress(char& key) {
    if (key == 27) {
        key = 0;
        ExitClick();
    }
}

void TDM_SH::ExitClick() { Close(); }

bool TDM_SH::OpenLibrary(const std::string& name) {
    library_.Close();
    libraryName_ = name;
    fields_.clear();
    // No top row equals -1, so the next scroll notice lists the page even when the new library
    // starts at the same row as the old one.
    listedTop_ = -1;
    if (const int opened = library_.Open(name, qv::Context().CodeFolder, qv::kAccessUpdateShared); opened <= 0) {
        qv::ShowFileOpenFault(qv::Context().CodeFolder + name, opened);
        // The grid shrinks to one blank row, or units of the previous library would stay listed
        // under the new name.
        SzTable->SetRowCount(2);
        SzTable->SetCells(1, 1, "");
        SzTable->SetCells(2, 1, "");
        return false;
    }
    // A negative count would turn into a huge size in the cast, so it is taken as 0.
    fields_.resize(static_cast<std::size_t>(std::max(library_.FieldCount(), 0)));
    if (!fields_.empty() && library_.ReadFields(fields_.data()) <= 0) {
        // Units listed without their fields would show blank codes.
        qv::ShowFileReadFault(library_.Path());
        fields_.clear();
        library_.Close();
        SzTable->SetRowCount(2);
        SzTable->SetCells(1, 1, "");
        SzTable->SetCells(2, 1, "");
        return false;
    }
    // Row 0 holds the titles, so 60 units need 61 rows; an empty library still gets 2 rows, one of
    // them blank.
    SzTable->SetRowCount(std::max<int>(library_.RecordCount(), 1) + 1);
    SzTable->SetRow(1);
    SzTable->SetTopRow(1);
    return true;
}

void TDM_SH::Execute(const std::string& library) {
    EnsureCreated();
    const std::optional<std::vector<qv::FileFindRecord>> listed = qv::ListPickFilesOrSay(qv::kPickCodeLibraries, 0);
    if (!listed) return;
    const std::vector<qv::FileFindRecord>& files = *listed;
    if (files.empty()) {
        qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb("没有代码库").c_str());
        return;
    }
    // Index of the asked library in the picker, compared in upper case so that a difference in
    // case still finds it.
    int chosen = 0;
    for (std::size_t i = 0; i < files.size() && i < 200; ++i) {
        DmList->addItem(ToQString(files[i].name));
        if (qv::text::UpperCase(files[i].name) == qv::text::UpperCase(library)) chosen = static_cast<int>(i);
    }
    DmList->setMaxVisibleItems(15);
    DmList->setCurrentIndex(chosen);
    // A library that did not open or read (said) offers nothing to audit: the form stays closed.
    if (!OpenLibrary(library) || !ShowPage()) {
        library_.Close();
        return;
    }
    // Blocks until the form closes; the library stays open for paging and auditing until then.
    ShowModal();
    library_.Close();
}

bool TDM_SH::ShowPage() {
    const int top = SzTable->TopRow();
    listedTop_ = top;
    const std::int32_t count = library_.IsOpen() ? library_.RecordCount() : 0;
    std::vector<std::uint8_t> record(library_.IsOpen() ? library_.RecordLength() : 0);
    bool unread = false;
    // Lists at most kListRows rows: with 60 units and top row 41, rows 41 to 60 are read and the
    // loop ends at the grid's last row.
    for (int r = top; r < top + kListRows && r < SzTable->RowCount(); ++r) {
        if (SzTable->GetCells(0, r) != Gb("有错")) SzTable->SetCells(0, r, std::to_string(r));
        // Both start empty for each row, so a row past the last unit or one that did not read
        // clears its old cells.
        std::string_view code;
        std::string_view name;
        if (r <= count) {
            // A read that returns fewer bytes than a whole record counts as failed.
            if (library_.ReadRecord(r, record.data()) == static_cast<int>(record.size())) {
                if (fields_.size() >= 1) qv::RecordText(record, fields_[0].First, fields_[0].Last, code);
                if (fields_.size() >= 2) qv::RecordText(record, fields_[1].First, fields_[1].Last, name);
            } else {
                unread = true;
            }
        }
        SzTable->SetCells(1, r, std::string(code));
        SzTable->SetCells(2, r, std::string(name));
    }
    // A unit left blank is said, never shown as one without codes.
    if (unread) qv::ShowFileReadFault(library_.Path());
    return !unread;
}

void TDM_SH::SzTableTopLeftChanged() {
    // ShowPage records the top row it listed, so a notice without a change of row does not read
    // the page again.
    if (SzTable->TopRow() != listedTop_) (void)ShowPage();  // says a page that did not read
}

// After a failed open, ShowPage finds library_ closed and lists one numbered blank row.
void TDM_SH::DmListChange() {
    (void)OpenLibrary(qv::ui::FromQString(DmList->currentText()));  // says a library it cannot open
    (void)ShowPage();  // says a page that did not read
    SzTable->setFocus();
}

void TDM_SH::OKClick() {
    // A failed choice in the picker leaves the library closed, and the button then does nothing.
    if (!library_.IsOpen()) return;
    const qv::CodeAuditResult result = qv::AuditCodeLibrary(library_, libraryName_, RunProgress("审核代码库"));
    EndProgress();
    // A stopped run also goes on to the error window; other outcomes end here.
    if (result.Run != qv::CodeAuditRun::Done && result.Run != qv::CodeAuditRun::Stopped) return;
    // The error window is created on first use and kept in the global for later runs.
    if (qv::ErrOut == nullptr && qv::ui::Application != nullptr) qv::ui::Application->CreateForm(qv::ErrOut);
    if (qv::ErrOut != nullptr) qv::ErrOut->ShowModal();
    (void)qv::AuditReportFile::Remove();
    // Keys and clicks made during the run are not taken as new commands.
    QCoreApplication::removePostedEvents(this, QEvent::KeyPress);
    QCoreApplication::removePostedEvents(this, QEvent::MouseButtonPress);
}

QV_REGISTER_FORM(TDM_SH)

}  // namespace orvenda
