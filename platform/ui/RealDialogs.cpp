/*
 * Shows the programs' dialogs through Qt and carries the choices back in the programs' own types.
 * Each Run method fills a dialog from the caller's values, runs it modally and writes results back
 * only once it is accepted, so a cancelled dialog leaves the caller's values as they were. File
 * dialogs are built separately by MakeFileDialog, which lets them be set up without being shown.
 * ShowHelp opens a page outside the program and reports failure in a message box.
 */
#include "platform/ui/RealDialogs.h"

#include <filesystem>

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>
#include <QtPrintSupport/QPrintDialog>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QFontDialog>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QPushButton>

#include "platform/files/HostPath.h"
#include "platform/files/ShareMode.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/FileListColumns.h"
#include "platform/ui/HelpTopics.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"
#include "platform/ui/TFont.h"

namespace qv::ui {

namespace {

// The page opens for reading (the viewer gets a page it can show).
bool HelpPageReadable(const std::filesystem::path& page) {
    // Finding the page does not prove that it may be read, so it is opened once as a test and
    // closed before the browser gets it.
    const int fd = files::OpenShared(page, files::Access::Read, files::Disposition::OpenExisting, files::Share::DenyNone);
    if (fd < 0) return false;
    (void)files::CloseShared(fd);  // read only: a failed close loses nothing
    return true;
}

}  // namespace

RealDialogs& RealDialogs::Instance() {
    static RealDialogs real;
    return real;
}

int RealDialogs::RunForm(TForm& form) { return ExecForm(form); }

int RealDialogs::RunMessage(const MessageSpec& message) { return ExecMessage(message); }

std::unique_ptr<QFileDialog> MakeFileDialog(FileDialogKind kind, const FileDialogSpec& spec) {
    QString folder;
    if (!spec.folder.empty()) {
        // A folder that has no host path leaves `folder` empty, and the dialog then opens without
        // a starting folder from the caller.
        if (const files::HostPath host = files::ToHostPath(spec.folder)) {
            folder = QString::fromStdString(host.path.string());
        }
    }
    auto dialog = std::make_unique<QFileDialog>(nullptr, ToQString(spec.title), folder, QtFileFilter(spec.filter));
    UseFileListColumns(*dialog);
    const bool save = kind == FileDialogKind::Save;
    dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Opening accepts only a file that exists; saving must also accept a name not yet used.
    dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (save && !spec.asksReplace) dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (!spec.defaultExt.empty()) dialog->setDefaultSuffix(ToQString(spec.defaultExt));
    if (!spec.fileName.empty()) dialog->selectFile(ToQString(spec.fileName));
    return dialog;
}

std::optional<std::string> RealDialogs::RunFileDialog(FileDialogKind kind, const FileDialogSpec& spec) {
    const std::unique_ptr<QFileDialog> dialog = MakeFileDialog(kind, spec);
    QCheckBox* readOnly = nullptr;
    if (spec.readOnly != nullptr && kind == FileDialogKind::Open) {
        // If the dialog has no grid layout, no box is added and the caller's flag stays as it was.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
            readOnly = new QCheckBox(ToQString(Gb("以只读方式打开")), dialog.get());
            readOnly->setObjectName("ReadOnly");
            readOnly->setChecked(*spec.readOnly);
            // Rows count from 0, so rowCount() is the first free one: in a grid of 4 rows the box
            // goes into row 4, below the rest and across all columns.
            grid->addWidget(readOnly, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return std::nullopt;
    // `spec` is const, but readOnly points at the caller's own flag, which receives the choice
    // here.
    if (readOnly != nullptr) *spec.readOnly = readOnly->isChecked();
    return ChosenPath(dialog->selectedFiles().front());
}

bool RealDialogs::RunFontDialog(TFont& font) {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font.ToQFont());
    // A QFont carries no colour, so the present one is handed over to survive the change.
    if (ok) font = FromQFont(chosen, font.Color);
    return ok;
}

bool RealDialogs::RunPrintDialog(QPrinter& printer, PrintRange& range) {
    QPrintDialog dialog(&printer);
    dialog.setMinMax(range.minPage, range.maxPage);
    // A fromPage of 0 means that no range is preset, and the dialog keeps its own default choice.
    if (range.fromPage > 0) {
        dialog.setFromTo(range.fromPage, range.toPage);
        dialog.setPrintRange(QAbstractPrintDialog::PageRange);
    }
    if (dialog.exec() != QDialog::Accepted) return false;
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        range.fromPage = dialog.fromPage();
        range.toPage = dialog.toPage();
    } else {
        // Zeros tell the caller that no page range was chosen. Pages 2 to 5 would come back as 2
        // and 5, and preset the dialog if the same `range` is used again.
        range.fromPage = range.toPage = 0;
    }
    range.copies = printer.copyCount();
    return true;
}

bool RealDialogs::RunPrinterSetup(QPrinter& printer) {
    // The printer is chosen here too: the printers Qt knows and a PDF file, with the paper,
    // orientation and margins under the dialog's properties. Nothing prints from it.
    QPrintDialog dialog(&printer);
    // setOptions replaces the whole set, so the options left out, such as the page range, are
    // switched off for this dialog.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintShowPageSize);
    dialog.setWindowTitle(ToQString(Gb("打印属性")));
    // Should the button box or its OK button not be found, the dialog still runs with Qt's own
    // label.
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) {
            ok->setText(ToQString(Gb("确定")));
            ok->setObjectName("OK");  // as the forms name theirs, for a scripted person
        }
    }
    return dialog.exec() == QDialog::Accepted;
}

bool RealDialogs::ShowHelp(const HelpRequest& request) {
    const HelpTopic topic = FindHelpTopic(request.helpFile, request.context);
    std::string problem;
    // Tested first, because a failed lookup also leaves `installed` false or `page` empty and
    // would otherwise be reported as missing help.
    if (topic.unread) {
        problem = Gb("无法打开帮助文件") + " " + request.helpFile;
    } else if (!topic.installed) {
        problem = Gb("找不到帮助文件") + (request.helpFile.empty() ? std::string() : " " + request.helpFile);
    } else if (topic.page.empty()) {
        // A context of 0 or less ends here too when the folder exists, as FindHelpTopic looks for
        // no page then; the number shown is the one asked for.
        problem = Gb("帮助文件") + " " + request.helpFile + " " + Gb("中没有这一主题") + " (" +
                  std::to_string(request.context) + ")";
    } else if (!HelpPageReadable(topic.page)) {
        problem = Gb("无法打开帮助文件") + " " + request.helpFile;
    } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(topic.page.string())))) {
        // The pages are there and readable: what is missing is a program that shows them.
        problem = Gb("找不到显示帮助的程序,请安装网页浏览器后再看帮助");
    }
    if (problem.empty()) return true;
    // The box goes through the seam like any other message, and has an empty title while there is
    // no Application object.
    MessageBox(problem, Application != nullptr ? Application->Title() : std::string(), MessageButtons::Ok,
               MessageIcon::Warning);
    return false;
}

}  // namespace qv::ui
