/*
 * Lets the user pick a source task, a tab and a file, then builds the target library from that
 * file. Execute loads the current task's layout first, because every later source choice is
 * compared with it, and then shows the form modally. While the form is open, the handlers only
 * keep the source task, the file names listed and the file chosen; a change of task or tab lists
 * the files again. The copy or extraction runs after the form has closed, and the tab still
 * selected decides which of the two it is.
 */
#include "codelib/editor/TREAD_DMK.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QtCore/QSignalBlocker>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>

#include "codelib/CodeLibrarySource.h"
#include "controls/lists/TMyStringGrid.h"
#include "controls/small/TCEOTabControl.h"
#include "core/context/TaskContext.h"
#include "core/helpers/FileList.h"
#include "core/messages/CodedMessage.h"
#include "core/picklists/FilePickList.h"
#include "core/tasks/TaskList.h"
#include "core/tasks/TaskPaths.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

void Say(const char* utf8) { qv::ShowCodedMessage(qv::kMsgNone, qv::kMessageError, "%s", Gb(utf8).c_str()); }

}  // namespace

TREAD_DMK::TREAD_DMK(QWidget* parent) : ProgressForm(parent) {
    SetCaption(Gb("读取代码库"));
    SetKeyPreview(true);
    SetClientSize(520, 400);
    SetFont(qv::ui::MakeFont("宋体", -12));

    LYRW = new QComboBox(this);
    LYRW->setObjectName("LYRW");
    LYRW->setGeometry(8, 8, 300, 24);
    // The signal also comes when code changes the index, so code that sets the list itself blocks
    // it first.
    connect(LYRW, &QComboBox::currentIndexChanged, this, [this] { qv::ui::Guarded([this] { LYRWChange(); }); });

    BlockRead = new qv::TCEOTabControl(this);
    BlockRead->setObjectName("BlockRead");
    BlockRead->setGeometry(8, 40, 504, 310);
    BlockRead->AddTab(Gb("代码库"));
    BlockRead->AddTab(Gb("数据库"));
    BlockRead->UseTabMarks();
    BlockRead->OnChanging = [this](bool& allow) { qv::ui::Guarded([&] { BlockReadChanging(allow); }); };
    BlockRead->OnChange = [this] { qv::ui::Guarded([this] { BlockReadChange(); }); };

    // One grid serves both tabs: it is laid inside the page area once, and a tab change only
    // refills it.
    const qv::ui::TRect page = BlockRead->DisplayRect();
    XZDB = new qv::TMyStringGrid(BlockRead);
    XZDB->setObjectName("XZDB");
    XZDB->setGeometry(page.Left + 2, page.Top + 2, page.Right - page.Left - 4, page.Bottom - page.Top - 4);
    XZDB->SetColCount(5);
    XZDB->SetFixedRows(1);
    XZDB->SetFixedCols(1);
    XZDB->SetRowCount(2);
    XZDB->SetColWidths(0, 40);
    XZDB->SetColWidths(1, 110);
    XZDB->SetColWidths(2, 100);
    XZDB->SetColWidths(3, 90);
    XZDB->SetColWidths(4, 70);
    XZDB->SetOptions({qv::goFixedVertLine, qv::goFixedHorzLine, qv::goVertLine, qv::goHorzLine, qv::goRowSelect,
                      qv::goDrawFocusSelected});
    XZDB->MultiSelect = false;
    XZDB->OnDblClick = [this] { qv::ui::Guarded([this] { OKClick(); }); };

    auto button = [this](const char* name, const char* caption, int x, void (TREAD_DMK::*handler)()) {
        auto* b = new QPushButton(ToQString(Gb(caption)), this);
        b->setObjectName(name);
        b->setGeometry(x, 360, 80, 30);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        return b;
    };
    OK = button("OK", "确定", 330, &TREAD_DMK::OKClick);
    Exit = button("Exit", "退出", 420, &TREAD_DMK::ExitClick);
}

TREAD_DMK::~TREAD_DMK() = default;

void TREAD_DMK::FormCreate() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int ppi = screen != nullptr ? static_cast<int>(screen->logicalDotsPerInch()) : qv::ui::kPixelsPerInch;
    XZDB->ModifyScaled(ppi, qv::ui::ssBoth);
    const char* titles[] = {"标志", "文件名", "文件大小", "日期", "时间"};
    for (int col = 0; col < 5; ++col) XZDB->SetCells(col, 0, Gb(titles[col]));
}

void TREAD_DMK::FormShow() {
    BlockRead->SetImage(kLibraryTab, BlockRead->TabIndex() == kLibraryTab ? 1 : 0);
    BlockRead->SetImage(kDatabaseTab, BlockRead->TabIndex() == kDatabaseTab ? 1 : 0);
    {
        // Clearing, filling and selecting would each run LYRWChange while the list and source_ are
        // still half set.
        const QSignalBlocker quiet(LYRW);
        LYRW->clear();
        tasks_.clear();
        if (std::optional<qv::TaskList> list = qv::ReadTaskListOrSay(qv::kUnitTaskList)) tasks_ = list->Tasks;
        for (const qv::TaskRecord& task : tasks_) LYRW->addItem(ToQString(task.Name));
        const qv::TaskContext& context = qv::Context();
        // Task numbers count from 1, list indexes from 0: task 3 of 5 gives index 2, and task 3 of
        // a list of 2 is held to 1. The inner max keeps the upper bound at 0 for an empty list, as
        // std::clamp needs bounds in order.
        sourceIndex_ = std::clamp(context.CurrentTaskNumber - 1, 0, std::max(0, static_cast<int>(tasks_.size()) - 1));
        LYRW->setCurrentIndex(tasks_.empty() ? -1 : sourceIndex_);
    }
    // Taken from the context and not from tasks_, so the current task's files can be listed even
    // when the task list did not read.
    source_ = qv::Context().CurrentTask;
    ListSourceFiles();
    XZDB->setFocus();
}

void TREAD_DMK::FormKeyPress(char& key) {
    if (key == 27) {
        key = 0;
        ExitClick();
    } else if (key == 13) {
        key = 0;
        OKClick();
    }
}

int TREAD_DMK::Execute(std::string_view target) {
    EnsureCreated();
    target_ = std::string(target);
    std::optional<qv::CodeLibraryLayout> layout = qv::CodeLibraryLayout::OfCurrentTaskOrSay();
    if (!layout) return 0;  // named: a structure that did not read is no task without code fields
    layout_ = std::move(*layout);
    if (layout_.Count() == 0) {
        Say("当前任务没有企业代码结构");
        return 0;
    }
    // Cleared before each showing; only OKClick sets it, so closing the form in another way counts
    // as a cancel.
    ok_ = false;
    ShowModal();
    if (!ok_) return 0;
    return BlockRead->TabIndex() == kLibraryTab ? CopySourceLibrary() : ExtractFromDatabase();
}

// Rebuilds names_ and the grid together from source_ and the selected tab. The year suffix is the
// source task's own, while the period letter does not depend on source_: suffix 04 lists *.04C on
// the library tab, and suffix 03 with period letter 3 lists *.033 on the database tab.
void TREAD_DMK::ListSourceFiles() {
    names_.clear();
    std::string folder;
    const bool library = BlockRead->TabIndex() == kLibraryTab;
    qv::UnitTaskPaths(source_, folder, library ? qv::kCodePath : qv::kDataPath);
    const std::string year = source_.YearSuffix();
    std::vector<qv::FileFindRecord> files;
    if (!folder.empty() && !year.empty()) {
        const std::string pattern = folder + "*." + year + (library ? 'C' : qv::PeriodLetter());
        // A folder that did not list is said, not shown as one without files.
        files = qv::ListFilesOrSay(pattern, kMaxFiles).value_or(std::vector<qv::FileFindRecord>{});
    }
    const int n = static_cast<int>(files.size());
    // One data row stays even without files: 0 files give 2 rows, 3 files give 4. Row 1 is blanked
    // next, so an empty list does not keep the text of the one before.
    XZDB->SetRowCount(1 + std::max(n, 1));
    for (int c = 0; c < XZDB->ColCount(); ++c) XZDB->SetCells(c, 1, "");
    for (int i = 0; i < n; ++i) {
        const qv::FileFindRecord& file = files[static_cast<std::size_t>(i)];
        // Entry i of names_ belongs to grid row i + 1; OKClick relies on this to find the chosen
        // file.
        names_.push_back(file.name);
        const auto texts = qv::FileRowTexts(file);
        for (int c = 0; c < 4; ++c) XZDB->SetCells(c + 1, i + 1, texts[static_cast<std::size_t>(c)]);
    }
    XZDB->SetAvRow(n);
    XZDB->GridINI(1);
    XZDB->SetRow(1);
}

// Puts the list back without running LYRWChange again.
void TREAD_DMK::SelectSource(int index) {
    const QSignalBlocker quiet(LYRW);
    LYRW->setCurrentIndex(index);
}

// A task becomes the source only when its structure matches layout_. Otherwise the list returns to
// sourceIndex_, and source_ and the files shown stay as they were; source_ and sourceIndex_
// therefore change together.
void TREAD_DMK::LYRWChange() {
    const int index = LYRW->currentIndex();
    if (index < 0 || index >= static_cast<int>(tasks_.size())) return;
    const qv::TaskRecord& task = tasks_[static_cast<std::size_t>(index)];
    switch (qv::CompareSourceStructure(layout_, task)) {
    case qv::SourceStructure::Missing:
        Say("来源任务没有企业代码结构");
        SelectSource(sourceIndex_);
        return;
    case qv::SourceStructure::Different:
        Say("企业代码结构不一致,请用“取基础代码库”");
        SelectSource(sourceIndex_);
        return;
    case qv::SourceStructure::Unread:  // already named
        SelectSource(sourceIndex_);
        return;
    case qv::SourceStructure::Same: break;
    }
    source_ = task;
    sourceIndex_ = index;
    ListSourceFiles();
}

void TREAD_DMK::BlockReadChanging(bool& allowChange) {
    // The tab being left is still the selected one here, so its mark goes off now; BlockReadChange
    // marks the new one.
    BlockRead->SetImage(BlockRead->TabIndex(), 0);
    allowChange = true;
}

void TREAD_DMK::BlockReadChange() {
    BlockRead->SetImage(BlockRead->TabIndex(), 1);
    ListSourceFiles();
}

void TREAD_DMK::OKClick() {
    // Grid row 1 is index 0. With no files the blank row passes for no choice, and the form stays
    // open.
    const int i = XZDB->Row() - XZDB->FixedRows();
    if (names_.empty() || i < 0 || i >= static_cast<int>(names_.size())) return;
    chosen_ = names_[static_cast<std::size_t>(i)];
    ok_ = true;
    Close();
}

void TREAD_DMK::ExitClick() { Close(); }

int TREAD_DMK::CopySourceLibrary() { return qv::CopySourceLibrary(source_, chosen_, target_, layout_); }

int TREAD_DMK::ExtractFromDatabase() {
    // The result is held so that the progress display is ended on failure as well as on success.
    const int result = qv::ExtractSourceDatabase(source_, chosen_, target_, layout_, RunProgress());
    EndProgress();
    return result;
}

QV_REGISTER_FORM(TREAD_DMK)

}  // namespace orvenda
