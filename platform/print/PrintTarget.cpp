#include "platform/print/PrintTarget.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <system_error>

#include <QtCore/QString>
#include <QtPrintSupport/QPrinter>
#include <QtPrintSupport/QPrinterInfo>

#include "core/messages/CodedMessage.h"
#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/QtText.h"

namespace qv::print {

namespace {

// The PDF file the person last named for a printer, and whether a print has written it since.
// A file the program itself names (a test's) is not in here and is printed to as it stands.
struct PdfChoice {
    QString file;
    bool printed = false;
};

std::map<const QPrinter*, PdfChoice>& PdfChoices() {
    static std::map<const QPrinter*, PdfChoice> choices;
    return choices;
}

bool PrintsToFile(const QPrinter& printer) {
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
}

std::filesystem::path HostFile(const QString& file) { return std::filesystem::path(file.toStdString()); }

bool Exists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::exists(file, error);
}

// A path as the dialogs and boxes take it: its Windows form under a drive, else the host path.
std::string ShownPath(const std::filesystem::path& host) {
    if (auto win = files::ToWindowsPath(host)) return *win;
    return ui::FromQString(QString::fromStdString(host.string()));
}

// A name beside `file` that no file has: its stem with a number added ("表.pdf" -> "表1.pdf"),
// or with its own trailing number counted on ("表1.pdf" -> "表2.pdf").
std::filesystem::path FreeNameBeside(const std::filesystem::path& file) {
    const std::string stem = file.stem().string();
    std::size_t digits = stem.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(stem[digits - 1])) != 0) --digits;
    // A run of digits too long to count on is kept as part of the name.
    if (stem.size() - digits > 12) digits = stem.size();
    const std::string base = stem.substr(0, digits);
    const long long number = digits < stem.size() ? std::stoll(stem.substr(digits)) : 0;
    const std::string extension = file.has_extension() ? file.extension().string() : std::string(".pdf");
    // Each step names a file of its own; a folder of this many numbered files is not met.
    for (int step = 1; step <= 100000; ++step) {
        std::filesystem::path candidate = file.parent_path() / (base + std::to_string(number + step) + extension);
        if (!Exists(candidate)) return candidate;
    }
    return file;
}

bool ReplaceAgreed(const std::filesystem::path& file) {
    return ShowCodedMessage(kMsgExistsOverwrite, kMessageYesNo, "(%s)", ShownPath(file).c_str()) == kAnswerYes;
}

// The file of a print, asked with `proposed` offered; a file that exists is taken only when the
// person agrees to replace it, else the choosing starts again. Nullopt when left without one.
std::optional<QString> AskPdfFile(std::filesystem::path proposed) {
    for (;;) {
        ui::FileDialogSpec spec;
        spec.title = Gb("打印到文件");
        spec.folder = ShownPath(proposed.parent_path());
        spec.fileName = ui::FromQString(QString::fromStdString(proposed.filename().string()));
        spec.filter = Gb("PDF文件(*.pdf)|*.pdf|所有文件(*.*)|*.*");
        spec.defaultExt = "pdf";
        spec.asksReplace = false;
        const std::optional<std::string> chosen = ui::SaveDialog(spec);
        if (!chosen) return std::nullopt;
        const files::HostPath host = files::ToHostPath(*chosen);
        if (!host) return std::nullopt;
        if (!Exists(host.path) || ReplaceAgreed(host.path)) return QString::fromStdString(host.path.string());
        proposed = FreeNameBeside(host.path);
    }
}

}  // namespace

bool HasPrintTarget(const QPrinter& printer) {
    if (printer.outputFormat() == QPrinter::PdfFormat) return !printer.outputFileName().isEmpty();
    return !printer.printerName().isEmpty() && !QPrinterInfo::printerInfo(printer.printerName()).isNull();
}

bool ChoosePrinter(QPrinter& printer) {
    if (!ui::PrinterSetupDialog(printer)) return false;
    if (!PrintsToFile(printer)) {
        PdfChoices().erase(&printer);
        return true;
    }
    // The file kept from the last print, unchanged, is still asked for at the next print.
    PdfChoice& choice = PdfChoices()[&printer];
    if (choice.file != printer.outputFileName()) choice = PdfChoice{printer.outputFileName(), false};
    return true;
}

bool EnsurePrintTarget(QPrinter& printer) {
    if (!HasPrintTarget(printer) && !(ChoosePrinter(printer) && HasPrintTarget(printer))) return false;
    if (!PrintsToFile(printer)) return true;
    const auto it = PdfChoices().find(&printer);
    if (it == PdfChoices().end() || it->second.file != printer.outputFileName()) return true;
    PdfChoice& choice = it->second;
    if (choice.printed) {
        const std::optional<QString> file = AskPdfFile(FreeNameBeside(HostFile(choice.file)));
        if (!file) return false;
        printer.setOutputFileName(*file);
        choice.file = *file;
    }
    choice.printed = true;
    return true;
}

}  // namespace qv::print
