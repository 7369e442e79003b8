#include "core/errout/TErrOut.h"

#include <algorithm>
#include <vector>

#include <QtCore/QMetaObject>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyledItemDelegate>

#include "controls/small/THSListBox.h"
#include "core/database/AuditReportFile.h"
#include "core/messages/CodedMessage.h"
#include "core/messages/PageMessages.h"
#include "core/store/r_fopen.h"
#include "platform/files/FileInfo.h"
#include "platform/print/PrintFile.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/FormRegistry.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TCanvas.h"

namespace qv {

using namespace ui;

TErrOut* ErrOut = nullptr;

namespace {

constexpr int kRowHeight = 20;

// Rows of one fixed height.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), kRowHeight};
    }
};

// This program's own report: no other program's audit writes over it while it is shown.
std::string ReportPath() { return AuditReportFile::Path(); }

// Reads the report's lines in pieces of at most kLineChars characters; calls `line` with each
// until it returns false. A missing report reads as empty; false when a read of it failed, or
// when it is there (or may be) and did not open.
template <class F>
bool ReadReport(F&& line) {
    r_fopen report(kAuditReportName, AuditReportFile::Folder(), "rb");
    if (!report.IsOpen()) return !files::FileExists(ReportPath());
    std::vector<char> buffer(TErrOut::kLineChars + 1);
    int got = 0;
    while ((got = report.ReadLine(buffer.data(), static_cast<int>(buffer.size()))) >= 0) {
        if (!line(std::string_view(buffer.data()))) return true;
    }
    return got != r_fopen::kReadFailed;
}

void ShowReportUnread() { ShowFileReadFault(ReportPath()); }

// The report reads, but not as the list shows it: nothing of it is damaged, it is another one.
void ShowReportChanged() {
    ShowCodedMessage(kMsgNone, kMessageError, Gb("(%s)显示后已改变,没有打印").c_str(), ReportPath().c_str());
}

}  // namespace

TErrOut::TErrOut(QWidget* parent) : TForm(parent) {
    SetCaption(Gb("出错信息"));
    SetBorderStyle(bsDialog);
    SetClientSize(600, 420);
    SetFont(MakeFont("宋体", -14));
    SetKeyPreview(true);

    EdBox = new THSListBox(this);
    EdBox->setObjectName("EdBox");
    EdBox->setGeometry(8, 8, 584, 370);
    EdBox->setSelectionMode(QAbstractItemView::SingleSelection);
    EdBox->setItemDelegate(new FixedRowDelegate(EdBox));

    PrnErr = new QPushButton(ToQString(Gb("打印")), this);
    PrnErr->setObjectName("PrnErr");
    PrnErr->setGeometry(412, 386, 84, 26);
    connect(PrnErr, &QPushButton::clicked, this, [this] { Guarded([this] { PrnErrClick(); }); });

    Exit = new QPushButton(ToQString(Gb("退出")), this);
    Exit->setObjectName("Exit");
    Exit->setGeometry(508, 386, 84, 26);
    connect(Exit, &QPushButton::clicked, this, [this] { ExitClick(); });
}

TErrOut::~TErrOut() = default;

QPrinter& TErrOut::Printer() {
    if (printer_ == nullptr) printer_ = std::make_unique<QPrinter>();
    return *printer_;
}

void TErrOut::FormShow() {
    EdBox->clear();
    shown_.clear();
    std::vector<std::string> report;
    const bool read = ReadReport([&](std::string_view line) {
        report.emplace_back(line);
        return true;
    });
    if (!read) {
        // A report that did not read is no list of errors, nor a short one.
        ShowReportUnread();
        // Closed once shown: a close while it is being shown would leave the modal loop waiting.
        QMetaObject::invokeMethod(this, [this] { Close(); }, Qt::QueuedConnection);
        return;
    }
    QStringList lines;
    const std::size_t listed = std::min(report.size(), static_cast<std::size_t>(kMaxLines));
    for (std::size_t n = 0; n < listed; ++n) lines.append(ToQString(report[n]));
    if (report.size() > listed) lines.append(ToQString(Gb("......以下省略......")));
    EdBox->addItems(lines);
    if (EdBox->count() > 0) EdBox->setCurrentRow(0);
    shown_ = std::move(report);
}

void TErrOut::FormClose(TCloseAction&) { shown_.clear(); }

void TErrOut::FormKeyPress(char& key) {
    if (key == 27) {
        key = 0;
        ExitClick();
    }
}

void TErrOut::ExitClick() { Close(); }

void TErrOut::PrnErrClick() {
    // The print is the report the list shows: one changed or cut since is said, not printed. It
    // is read to its end all the same, so that a read failing is said as such.
    std::size_t lines = 0;
    bool differs = false;
    if (!ReadReport([&](std::string_view line) {
            differs = differs || lines >= shown_.size() || shown_[lines] != line;
            ++lines;
            return true;
        })) {
        ShowReportUnread();
        return;
    }
    if (differs || lines != shown_.size()) {
        ShowReportChanged();
        return;
    }
    PrintRange range;  // pages 1 to 1, one copy
    QPrinter& printer = Printer();
    if (!PrintDialog(printer, range)) return;
    // The copies are printed here, each from a new page, so the printer must not repeat them.
    const int copies = std::max(range.copies, 1);
    printer.setCopyCount(1);
    printer.setDocName(ToQString(Gb("澄屿岚冈泰岫枢分户管理系统打印模块")));
    // A PDF file is written whole or not at all (a work file beside it replaces it).
    print::PrintFile file(printer);
    QPainter painter;
    if (!file.Ready() || !painter.begin(&printer)) {
        file.Commit(false);
        print::ShowPrintFailed(&printer);
        return;
    }
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0) printer.newPage();
        PrintReport(painter, shown_);
    }
    if (!file.Commit(painter.end())) print::ShowPrintFailed(&printer);
}

void TErrOut::PrintReport(QPainter& painter, const std::vector<std::string>& report) {
    TCanvas canvas;
    canvas.Begin(painter, TRect{0, 0, painter.device()->width(), painter.device()->height()});
    canvas.Font = FromQFont(EdBox->font(), clBlack);
    // 10 points at the printer's resolution, kept even.
    int height = -MulDiv(10, painter.device()->logicalDpiY(), 72);
    if (height % 2 != 0) --height;
    canvas.Font.Height = height;
    canvas.Brush.Style = bsClear;
    const int lineHeight = canvas.TextHeight("Hi there!") + 10;
    const int pageHeight = painter.device()->height();
    int n = 2;
    bool pageFull = false;
    for (const std::string& line : report) {
        // A full page is left only when another line follows, so no empty page ends the job.
        if (pageFull) {
            Printer().newPage();
            n = 2;
        }
        canvas.TextOut(20, lineHeight * n, line);
        ++n;
        pageFull = lineHeight * n >= pageHeight;
    }
    canvas.End();
}

QV_REGISTER_FORM(TErrOut)

}  // namespace qv
