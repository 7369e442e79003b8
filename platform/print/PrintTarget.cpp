#include "platform/print/PrintTarget.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <QtCore/QDir>
#include <QtCore/QString>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include "core/messages/CodedMessage.h"
#include "platform/files/DriveTable.h"
#include "platform/files/FileInfo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/QtText.h"

namespace qv::print {

namespace {

namespace fs = std::filesystem;

// What the person chose for a printer that writes PDF files, in this run.
struct PdfChoice {
    QString setUpFile;  // the file named under 打印属性, proposed at the next print
    fs::path own;       // the last file the person named: the program numbers beside it
    fs::path printed;   // the file of the last print
};

std::map<const QPrinter*, PdfChoice>& PdfChoices() {
    static std::map<const QPrinter*, PdfChoice> choices;
    return choices;
}

// The files the program itself named (PrintIntoFile).
std::map<const QPrinter*, QString>& ProgramFiles() {
    static std::map<const QPrinter*, QString> files;
    return files;
}

bool PrintsPdf(const QPrinter& printer) { return printer.outputFormat() == QPrinter::PdfFormat; }

bool PrintsToProgramFile(const QPrinter& printer) {
    const auto it = ProgramFiles().find(&printer);
    return PrintsPdf(printer) && it != ProgramFiles().end() && !it->second.isEmpty() &&
           it->second == printer.outputFileName();
}

// A name that could not be looked up is taken as there: nothing is written over it unasked.
bool Exists(const fs::path& file) { return !files::LookUpHostPath(file).Missing(); }

bool IsFolder(const fs::path& file) { return !file.has_filename() || files::LookUpHostPath(file).IsFolder(); }

fs::path WithPdfExtension(fs::path file) {
    if (!file.has_extension()) file += ".pdf";
    return file;
}

// `file` when no file has that name, else the free name beside it.
fs::path FreeOrBeside(const fs::path& file) { return Exists(file) ? FreePdfNameBeside(file) : file; }

bool ReplaceAgreed(const fs::path& file) {
    return ShowCodedMessage(kMsgExistsOverwrite, kMessageYesNo, "(%s)", ShownPdfPath(file).c_str()) == kAnswerYes;
}

// The file of a print, asked with `proposed` offered; a file that exists is taken only when the
// person agrees to replace it, else the choosing starts again. `proposed` ends as the last name
// offered. Nullopt when left without one.
std::optional<fs::path> AskPdfFile(fs::path& proposed) {
    for (;;) {
        ui::FileDialogSpec spec;
        spec.title = Gb("打印到文件");
        spec.folder = ShownPdfPath(proposed.parent_path());
        spec.fileName = ui::FromQString(QString::fromStdString(proposed.filename().string()));
        spec.filter = Gb("PDF文件(*.pdf)|*.pdf|所有文件(*.*)|*.*");
        spec.defaultExt = "pdf";
        spec.asksReplace = false;
        const std::optional<std::string> chosen = ui::SaveDialog(spec);
        if (!chosen) return std::nullopt;
        const files::HostPath host = files::ToHostPath(*chosen);
        if (!host) return std::nullopt;
        if (!Exists(host.path) || ReplaceAgreed(host.path)) return host.path;
        proposed = FreePdfNameBeside(host.path);
    }
}

// The folder of the last PDF, kept in the machine root from one run to the next.
constexpr const char* kPrintSettingsFile = "printing.ini";
constexpr std::string_view kPdfFolderKey = "pdf-folder=";

fs::path PrintSettingsPath() { return files::DriveTable::Instance().MachineRoot() / kPrintSettingsFile; }

// The folder remembered, when it is still there; empty otherwise (also when the settings do not
// read: the home folder is offered then, nothing is lost).
fs::path RememberedPdfFolder() {
    std::string text;
    if (!files::ReadWholeFile(PrintSettingsPath().string(), text)) return {};
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        const std::string_view line = std::string_view(text).substr(at, end - at);
        if (line.starts_with(kPdfFolderKey)) {
            const fs::path folder(std::string(line.substr(kPdfFolderKey.size())));
            return files::LookUpHostPath(folder).IsFolder() ? folder : fs::path();
        }
        at = end + 1;
    }
    return {};
}

// A settings file that cannot be written only costs the proposal next time: the print goes on.
void RememberPdfFolder(const fs::path& file) {
    const fs::path folder = file.parent_path();
    if (folder.empty() || folder == RememberedPdfFolder()) return;
    (void)files::WriteFileReplacing(PrintSettingsPath().string(), std::string(kPdfFolderKey) + folder.string() + "\n");
}

// The name offered for the next print's file.
fs::path ProposedPdfFile(PdfChoice& choice) {
    if (!choice.setUpFile.isEmpty()) {
        fs::path named(choice.setUpFile.toStdString());
        choice.setUpFile.clear();
        // A set-up that named a folder only (its dialog fills in the folder it starts in).
        if (IsFolder(named)) named /= fs::path(u8"打印.pdf");
        choice.own = WithPdfExtension(named);
        return FreeOrBeside(choice.own);
    }
    if (choice.own.empty()) {
        fs::path folder = RememberedPdfFolder();
        if (folder.empty()) folder = fs::path(QDir::homePath().toStdString());
        choice.own = folder / fs::path(u8"打印.pdf");
    }
    return FreeOrBeside(choice.own);
}

}  // namespace

std::string ShownPdfPath(const fs::path& host) {
    if (auto win = files::ToWindowsPath(host)) return *win;
    return ui::FromQString(QString::fromStdString(host.string()));
}

fs::path FreePdfNameBeside(const fs::path& own) {
    const fs::path file = WithPdfExtension(own);
    std::string stem = file.stem().string();
    // A number of the person's own stays theirs: the program's follows a '-'.
    if (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back())) != 0) stem += '-';
    const std::string extension = file.extension().string();
    // Each step names a file of its own; a folder of this many numbered files is not met.
    for (int step = 1; step <= 100000; ++step) {
        fs::path candidate = file.parent_path() / (stem + std::to_string(step) + extension);
        if (!Exists(candidate)) return candidate;
    }
    return file;
}

bool HasPrintTarget(const QPrinter& printer) {
    if (PrintsPdf(printer)) return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty() && !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

bool ChoosePrinter(QPrinter& printer) {
    // For a PDF named nowhere yet the set-up proposes "print.pdf" in the home folder of its own:
    // the folder of the last PDF, kept from an earlier run, is proposed in its place.
    const QString before = printer.outputFileName();
    const QPrinter::OutputFormat format = printer.outputFormat();
    if (before.isEmpty() && (PrintsPdf(printer) || !HasPrintTarget(printer))) {
        if (const fs::path folder = RememberedPdfFolder(); !folder.empty()) {
            printer.setOutputFileName(QString::fromStdString((folder / fs::path(u8"打印.pdf")).string()));
        }
    }
    if (!ui::PrinterSetupDialog(printer)) {
        // Left without OK: the printer as it was, no file named on its behalf.
        if (printer.outputFileName() != before) {
            printer.setOutputFileName(before);
            printer.setOutputFormat(format);
        }
        return false;
    }
    ProgramFiles().erase(&printer);
    if (!PrintsPdf(printer)) {
        PdfChoices().erase(&printer);
        return true;
    }
    PdfChoice& choice = PdfChoices()[&printer];
    // The file of the last print, kept as it was, is not offered again: a name beside it is.
    const QString file = printer.outputFileName();
    choice.setUpFile = fs::path(file.toStdString()) == choice.printed ? QString() : file;
    if (choice.setUpFile.isEmpty() && choice.own.empty()) choice.own = choice.printed;
    return true;
}

bool EnsurePrintTarget(QPrinter& printer) {
    if (PrintsToProgramFile(printer)) return true;
    // A PDF setting not chosen in this run is asked for, as a printer that is not there.
    const bool chosen = PdfChoices().contains(&printer);
    if (PrintsPdf(printer) ? !chosen : !HasPrintTarget(printer)) {
        if (!ChoosePrinter(printer)) return false;
    }
    if (!PrintsPdf(printer)) return HasPrintTarget(printer);
    PdfChoice& choice = PdfChoices()[&printer];
    fs::path proposed = ProposedPdfFile(choice);
    const std::optional<fs::path> file = AskPdfFile(proposed);
    if (!file) return false;
    // A name of the person's own (not the one offered) is what later names are numbered beside.
    if (*file != proposed) choice.own = *file;
    choice.printed = *file;
    RememberPdfFolder(*file);
    printer.setOutputFileName(QString::fromStdString(file->string()));
    return true;
}

void PrintIntoFile(QPrinter& printer, const fs::path& pdf) {
    PdfChoices().erase(&printer);
    const QString file = QString::fromStdString(pdf.string());
    printer.setOutputFileName(file);
    // After the name: Qt takes an empty name for a printer of its own.
    printer.setOutputFormat(QPrinter::PdfFormat);
    if (file.isEmpty()) {
        ProgramFiles().erase(&printer);
    } else {
        ProgramFiles()[&printer] = file;
    }
}

}  // namespace qv::print
