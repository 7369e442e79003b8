/*
 * Edits the in/out folder list in a grid with a number and a path column. ShowIfRead notes the
 * file, reads the list into paths_ and then shows the form; FormShow copies paths_ into the grid,
 * which holds the edits from then on. OKClick gathers and checks the rows and stores them through
 * shown_, which refuses when the file has changed since it was noted. Open the dialog through
 * ShowIfRead, as ShowModal alone would neither read the list nor note its file.
 */
#include "core/shell/TBRBC.h"

#include <utility>

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/lists/ParaEditGrid.h"
#include "core/context/TaskContext.h"
#include "core/helpers/CheckTargetPath.h"
#include "core/inout/InOutPaths.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/text/TextHelpers.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::orvenda {

using namespace ui;

namespace {

constexpr int kPathColumnLength = 60;

}  // namespace

TBRBC::TBRBC(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("报入报出路径设置"));
    SetHelpContext(kHelpContext);
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Lets the form see a key before the focused control, so FormKeyPress gets Esc while the grid
    // has the focus.
    SetKeyPreview(true);
    SetClientSize(520, 330);

    Title = new QLabel(ToQString(Gb("报入报出路径设置")), this);
    Title->setObjectName("Title");
    Title->setAlignment(Qt::AlignCenter);
    Title->setGeometry(8, 6, 504, 28);

    SzTable = new ParaEditGrid(this);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(8, 40, 504, 244);

    OK = new QPushButton(ToQString(Gb("确定")), this);
    OK->setObjectName("OK");
    OK->setGeometry(332, 294, 84, 28);
    // Return ends the typing in a cell; without autoDefault a Qt dialog does not take this button
    // as the one Return presses.
    OK->setAutoDefault(false);
    connect(OK, &QPushButton::clicked, this, [this] { Guarded([this] { OKClick(); }); });
    Exit = new QPushButton(ToQString(Gb("退出")), this);
    Exit->setObjectName("Exit");
    Exit->setGeometry(428, 294, 84, 28);
    Exit->setAutoDefault(false);
    connect(Exit, &QPushButton::clicked, this, [this] { ExitClick(); });
}

void TBRBC::FormCreate() {
    Title->setFont(font());
    SzTable->FileName = Context().TempFolder + "HXC.@@@";
    SzTable->SetColCount(2);
    SzTable->SetFixedCols(1);
    SzTable->SetFixedRows(1);
    SzTable->SetMaxRow(kMaxInOutPaths);
    SzTable->SetColWidths(0, 40);
    SzTable->SetColWidths(1, 440);
    SzTable->SetCells(0, 0, Gb("序号"));
    SzTable->SetCells(1, 0, Gb("  路      径       名"));
    SzTable->SetColMaxLen(1, kPathColumnLength);
    // Acts on typed keys only: a path put in with SetCells keeps its case in the grid.
    SzTable->SetColCharCase(1, ecUpperCase);
    SzTable->SetAlignCol(0, myCenter);
    SzTable->SetOptions(SzTable->Options() << goEditing);
    SzTable->AutoEditNextCell = true;
    SzTable->OnAddRow = [this](int row) { SzTableAddRow(row); };
    SzTable->ModifyScaled(SzTable->logicalDpiY(), ssBoth);
}

int TBRBC::ShowIfRead() {
    // A list that did not read may be sound, and a damaged one is the person's to see to: an
    // empty grid confirmed would remove either.
    // Its bytes noted before the read: 确定 finds what another program saved meanwhile and
    // refuses rather than write over it.
    if (!shown_.NoteOrSay(files::JoinWindowsPath(Context().InstallRoot, kInOutPathFile))) return 0;
    InOutPathsRead read = ReadInOutPathsSayingWhy();
    if (!read.Paths) {
        // The text goes through "%s", so a percent sign in it is not taken for a format.
        ShowCodedMessage(kMsgNone, kMessageError, "%s", read.Fault.c_str());
        return 0;
    }
    paths_ = std::move(*read.Paths);
    ShowModal();
    // Tells that the dialog was shown, not that anything was stored.
    return 1;
}

void TBRBC::FormShow() {
    SzTable->SetRowCount(1 + static_cast<int>(paths_.size()));
    // Runs to the grid's own row count: an empty list asks for the heading alone, yet the grid
    // keeps one row to type in. Row 1 then has no path, and the bound test below gives it an empty
    // cell.
    for (int r = 1; r < SzTable->RowCount(); ++r) {
        SzTable->SetCells(0, r, std::to_string(r));
        SzTable->SetCells(1, r, r <= static_cast<int>(paths_.size()) ? paths_[static_cast<std::size_t>(r - 1)] : "");
    }
    SzTable->SetMyModify(false);
    SzTable->setFocus();
}

void TBRBC::OKClick() {
    // Any answer but yes closes the dialog and drops the edits; it does not lead back to the grid.
    if (ShowCodedMessage(kMsgNone, kMessageYesNo, "%s", Gb("确实要存盘吗?").c_str()) != kAnswerYes) {
        Close();
        return;
    }
    std::vector<std::string> paths;
    for (int r = 1; r < SzTable->RowCount(); ++r) {
        std::string path = SzTable->GetCells(1, r);
        if (NormaliseBlanks(path, kBlanksRemoveAll) == 0) continue;
        // The first refused row stops the whole save before anything is written, and becomes the
        // selected row. The reason has been said by the check itself.
        if (CheckTargetPath(path, kTargetSetting) == 0) {
            SzTable->SetRow(r);
            return;
        }
        paths.push_back(path);
    }
    // With every row blank the list is empty, and storing it removes the file.
    const WriteBackFile::Saved saved = shown_.Save([&] { return WriteInOutPaths(paths); });
    if (saved == WriteBackFile::Saved::Refused) return;  // said; what was typed stays
    if (saved == WriteBackFile::Saved::Failed) {
        ShowFileWriteFault(files::JoinWindowsPath(Context().InstallRoot, kInOutPathFile));
        return;
    }
    Close();
}

void TBRBC::ExitClick() { Close(); }

void TBRBC::FormKeyPress(char& key) {
    if (key == 27) {
        // Clears the key so that Esc goes no further, then leaves without the question that
        // OKClick asks.
        key = 0;
        ExitClick();
    }
}

// Row 0 is the heading, so a row's index is also its number, as in FormShow.
void TBRBC::SzTableAddRow(int row) { SzTable->SetCells(0, row, std::to_string(row)); }

QV_REGISTER_FORM(TBRBC)

}  // namespace qv::orvenda
