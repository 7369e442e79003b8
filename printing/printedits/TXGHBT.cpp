#include "printing/printedits/TXGHBT.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include "controls/lists/ParaEditGrid.h"
#include "controls/small/TMultiBaseEdit.h"
#include "controls/small/TUpDown.h"
#include "core/context/TaskContext.h"
#include "core/defpages/FH_HBT.h"
#include "core/defpages/HeaderPageCommands.h"
#include "core/messages/PageMessages.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/headerlayout/ColumnPages.h"
#include "core/headerlayout/HeaderBreaks.h"
#include "core/headerlayout/HeaderTree.h"
#include "core/messages/CodedMessage.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace orvenda {

using qv::Gb;
using qv::ui::ToQString;

namespace {

constexpr int kCaptionCol = 1;
constexpr int kAttribCol = 4;
constexpr int kLastCol = 5;
constexpr char kPageMark = '@';
constexpr char kGroupMark = '#';

bool StartsWithMark(const std::string& caption) {
    return !caption.empty() && (caption[0] == kPageMark || caption[0] == kGroupMark);
}

void Say(qv::MessageKind kind, const char* utf8Text) { qv::ShowCodedMessage(0, kind, "%s", Gb(utf8Text).c_str()); }

}  // namespace

TXGHBT::TXGHBT(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("修改打印横表头"));
    SetBorderStyle(qv::ui::bsSingle);
    SetPosition(qv::ui::poScreenCenter);
    SetClientSize(720, 470);
    SetFont(qv::ui::MakeFont("宋体", -12));

    SzTable = new qv::ParaEditGrid(this);
    SzTable->setObjectName("SzTable");
    SzTable->setGeometry(8, 8, 580, 420);
    SzTable->OnModify = [this] { SzTableModify(); };
    SzTable->OnClick = [this] { SzTableClick(); };

    int y = 8;
    auto button = [&](const char* name, const char* caption, void (TXGHBT::*handler)()) {
        auto* b = new QPushButton(ToQString(Gb(caption)), this);
        b->setObjectName(name);
        b->setToolTip(ToQString(Gb(caption)));
        b->setGeometry(600, y, 110, 26);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, handler] { qv::ui::Guarded([this, handler] { (this->*handler)(); }); });
        y += 30;
        return b;
    };
    OK = button("OK", "确定", &TXGHBT::OKClick);
    Exit = button("Exit", "放弃", &TXGHBT::ExitClick);
    Check = button("Check", "检查", &TXGHBT::CheckClick);
    Getfile = button("Getfile", "读文件", &TXGHBT::GetfileClick);
    WriteFile = button("WriteFile", "写文件", &TXGHBT::WriteFileClick);
    Page_Up = button("Page_Up", "到上一页", &TXGHBT::Page_UpClick);
    Page_Down = button("Page_Down", "到下一页", &TXGHBT::Page_DownClick);
    Page_Add = button("Page_Add", "增加一页", &TXGHBT::Page_AddClick);
    Page_Dec = button("Page_Dec", "减少一页", &TXGHBT::Page_DecClick);
    Page_Auto = button("Page_Auto", "自动分页", &TXGHBT::Page_AutoClick);
    Up = button("Up", "上移一行", &TXGHBT::UpClick);
    Down = button("Down", "下移一行", &TXGHBT::DownClick);
    SetCancelButton(Exit);

    auto spinPanel = [&](const char* panelName, QWidget*& panel, const char* editName, qv::TMultiBaseEdit*& edit,
                         const char* spinName, qv::TUpDown*& spin, int position) {
        panel = new QWidget(this);
        panel->setObjectName(panelName);
        panel->setGeometry(600, y, 110, 26);
        edit = new qv::TMultiBaseEdit(panel);
        edit->setObjectName(editName);
        edit->setReadOnly(true);
        edit->setGeometry(70, 2, 24, 22);
        spin = new qv::TUpDown(panel);
        spin->setObjectName(spinName);
        spin->setGeometry(94, 2, 16, 22);
        spin->SetAssociate(edit);
        spin->SetMin(1);
        spin->SetMax(99);
        spin->SetPosition(position);
        y += 30;
    };
    spinPanel("LS_Panel", LS_Panel, "LS_Edit", LS_Edit, "LS_UpDown", LS_UpDown, 12);
    auto* lsLabel = new QLabel(ToQString(Gb(" 每页栏数")), LS_Panel);
    lsLabel->setGeometry(0, 2, 68, 22);
    LS_Panel->hide();
    spinPanel("LK_Panel", LK_Panel, "LK_Edit", LK_Edit, "LK_UpDown", LK_UpDown, 10);
    LKSet = new QPushButton(ToQString(Gb("设数据栏宽")), LK_Panel);
    LKSet->setObjectName("LKSet");
    LKSet->setGeometry(0, 0, 68, 26);
    LKSet->setAutoDefault(false);
    connect(LKSet, &QPushButton::clicked, this, [this] { qv::ui::Guarded([this] { LKSetClick(); }); });

    const int widths[3] = {120, 120, 472};
    int x = 0;
    for (int i = 0; i < 3; ++i) {
        StatusPanels[i] = new QLabel(this);
        StatusPanels[i]->setObjectName(QStringLiteral("StatusBar%1").arg(i));
        StatusPanels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusPanels[i]->setGeometry(x, 446, widths[i], 22);
        x += widths[i] + 2;
    }
}

TXGHBT::~TXGHBT() {
    SzTable->OnKeyPress = nullptr;
}

void TXGHBT::FormCreate() {
    SzTable->ModifyScaled(SzTable->logicalDpiY(), qv::ui::ssBoth);
    SzTable->FileName = qv::Context().TempFolder + "HXC.@@@";
    SzTable->SetOptions(SzTable->Options() << qv::goEditing);
    SzTable->AutoEditNextCell = true;
}

char TXGHBT::Structure() const { return page_->Record().Structure; }

int TXGHBT::Execute(int kind, int count, std::vector<qv::HeaderColumnItem>& items) {
    EnsureCreated();
    count = std::clamp(count, 0, static_cast<int>(items.size()));
    const std::span<const qv::HeaderColumnItem> given(items.data(), static_cast<std::size_t>(count));
    startGroupColumns_ = qv::CountMaxGroupDataColumns(given);
    page_ = std::make_unique<qv::FH_HBT>(kind);
    qv::TableParamRecord record;
    const bool parallel =
        std::any_of(given.begin(), given.end(), [](const qv::HeaderColumnItem& i) { return !i.Caption.empty() && i.Caption[0] == kGroupMark; });
    page_->Load(1, record);  // no structure yet: nothing is read
    record.Structure = parallel ? 'B' : 'N';
    record.Type = 'Q';
    page_->Record() = record;
    page_->Items().assign(given.begin(), given.end());
    ShowItems();
    SzTable->setEnabled(true);
    changed_ = confirmed_ = false;
    labelsFirst_ = count > 0 && items[0].Attrib == 'W';
    LS_Panel->setVisible(labelsFirst_ && !parallel);
    Page_Auto->setEnabled(labelsFirst_ && !parallel);
    Up->setEnabled(labelsFirst_);
    Down->setEnabled(labelsFirst_);
    ShowBlockStatus();
    ShowModal();
    int result = count;
    if (confirmed_) {
        items = page_->Items();
        result = page_->Count();
    }
    SzTable->OnKeyPress = nullptr;
    page_.reset();
    return result;
}

void TXGHBT::ShowItems() { qv::ShowInGrid(*page_, SzTable->logicalDpiY(), *SzTable); }

void TXGHBT::ShowBlockStatus() {
    if (!page_) return;
    const char mark = Structure() == 'N' ? kPageMark : kGroupMark;
    std::array<int, 10> out{};
    const int blocks = page_->MeasureBlocks(mark, out);
    const std::array<std::string, 3> text = qv::BlockStatusTexts(true, mark, blocks, out);
    for (int i = 0; i < 3; ++i) StatusPanels[i]->setText(ToQString(text[static_cast<std::size_t>(i)]));
}

void TXGHBT::Changed() {
    changed_ = true;
    ShowBlockStatus();
}

char TXGHBT::Attrib(int row) const {
    if (row < 1 || row >= SzTable->RowCount()) return 0;
    for (char c : SzTable->GetCells(kAttribCol, row)) {
        if (c != ' ') return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return 0;
}

bool TXGHBT::IsLabelRow(int row) const {
    const char a = Attrib(row);
    return a == 'W' || a == 'H';
}

bool TXGHBT::ReadCheckedLevels() {
    page_->ReadGrid();
    const int bad = qv::CheckHeaderLevels(page_->Items());
    if (bad == 0) return true;
    qv::ShowRowFault("第%d行层次错", bad);
    SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
    return false;
}

void TXGHBT::SzTableModify() { changed_ = true; }

void TXGHBT::SzTableClick() { ShowBlockStatus(); }

void TXGHBT::CheckClick() {
    if (const int bad = page_->Check()) {
        SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
        return;
    }
    const bool same = qv::CountMaxGroupDataColumns(page_->Items()) == startGroupColumns_;
    Say(qv::kMessageInformation, same ? "全部正确" : "有效栏被改变");
}

void TXGHBT::OKClick() {
    if (changed_) {
        if (const int bad = page_->Check()) {
            SzTable->SetRow(std::min(bad, SzTable->RowCount() - 1));
            return;
        }
        // The printed pages number their data columns from the original header.
        if (qv::CountMaxGroupDataColumns(page_->Items()) != startGroupColumns_) {
            Say(qv::kMessageInformation, "有效栏被改变");
            return;
        }
        confirmed_ = true;
    }
    Close();
}

void TXGHBT::ExitClick() { Close(); }

void TXGHBT::GetfileClick() {
    if (qv::GetFromSource(*page_)) Changed();
}

void TXGHBT::WriteFileClick() { qv::WriteTempFile(*page_); }

void TXGHBT::Page_UpClick() {
    if (const int to = qv::PreviousBlockRow(*page_->Cells())) {
        SzTable->SetRow(to);
        ShowBlockStatus();
    }
}

void TXGHBT::Page_DownClick() {
    if (const int to = qv::NextBlockRow(*page_->Cells())) {
        SzTable->SetRow(to);
        ShowBlockStatus();
    }
}

void TXGHBT::Page_AddClick() {
    const int r = SzTable->Row();
    if (r <= 2 || StartsWithMark(SzTable->GetCells(kCaptionCol, r))) return;
    const bool pages = Structure() == 'N';
    if (labelsFirst_) {
        if (Attrib(1) != 'W') {
            Say(qv::kMessageError, pages ? "第一行不是(W)栏,不能分页" : "第一行不是(W)栏,不能并列");
            return;
        }
        if (Attrib(r) == 'H') {
            Say(qv::kMessageError, pages ? "该行为(H)栏,此处不能分页" : "该行为(H)栏,此处不能并列");
            return;
        }
        if (!ReadCheckedLevels()) return;
        qv::InsertHeaderBreak(Structure(), page_->Items(), r);
        ShowItems();
    } else {
        SzTable->SetCells(kCaptionCol, r, std::string(1, pages ? kPageMark : kGroupMark) + SzTable->GetCells(kCaptionCol, r));
    }
    Changed();
}

void TXGHBT::Page_DecClick() {
    const int r = SzTable->Row();
    const std::string caption = SzTable->GetCells(kCaptionCol, r);
    if (!StartsWithMark(caption)) return;
    if (labelsFirst_) {
        if (!ReadCheckedLevels()) return;
        qv::RemoveHeaderBreak(page_->Items(), r);
        ShowItems();
    } else {
        SzTable->SetCells(kCaptionCol, r, caption.substr(1));
    }
    Changed();
}

void TXGHBT::Page_AutoClick() {
    if (!ReadCheckedLevels()) return;
    qv::AutoPaginateHeader(page_->Items(), LS_UpDown->Position());
    ShowItems();
    Changed();
}

void TXGHBT::SwapRows(int a, int b) {
    for (int col = 1; col <= kLastCol; ++col) {
        const std::string ta = SzTable->GetCells(col, a);
        SzTable->SetCells(col, a, SzTable->GetCells(col, b));
        SzTable->SetCells(col, b, ta);
    }
}

bool TXGHBT::LabelBlock(int r, int& first, int& last) const {
    first = last = r;
    if (Attrib(r) == 'W') {
        if (Attrib(r + 1) == 'H') last = r + 1;
    } else if (Attrib(r) == 'H') {
        if (Attrib(r - 1) == 'W') first = r - 1;
    } else {
        return false;
    }
    return true;
}

void TXGHBT::UpClick() {
    const int r = SzTable->Row();
    int first = 0;
    int last = 0;
    if (!LabelBlock(r, first, last)) return;
    if (first <= 1 || IsLabelRow(first - 1)) return;
    for (int i = first - 1; i < last; ++i) SwapRows(i, i + 1);
    SzTable->SetRow(r - 1);
    Changed();
}

void TXGHBT::DownClick() {
    const int r = SzTable->Row();
    int first = 0;
    int last = 0;
    if (!LabelBlock(r, first, last)) return;
    const int below = last + 1;
    // The row below must hold an item.
    if (below >= SzTable->RowCount() || Attrib(below) == 0 || IsLabelRow(below)) return;
    for (int i = last; i >= first; --i) SwapRows(i, i + 1);
    SzTable->SetRow(r + 1);
    Changed();
}

void TXGHBT::LKSetClick() {
    page_->ReadGrid();
    for (qv::HeaderColumnItem& item : page_->Items()) {
        if (item.Attrib == 'F' || item.Attrib == 'N') item.Width = static_cast<std::int16_t>(LK_UpDown->Position());
    }
    ShowItems();
    Changed();
}

QV_REGISTER_FORM(TXGHBT)

}  // namespace orvenda
