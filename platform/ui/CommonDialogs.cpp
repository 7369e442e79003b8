#include "platform/ui/CommonDialogs.h"

#include <QtCore/QStringList>

#include "platform/files/HostPath.h"
#include "platform/ui/QtText.h"

namespace qv::ui {

std::optional<std::string> OpenDialog(const FileDialogSpec& spec) {
    return Seam().RunFileDialog(FileDialogKind::Open, spec);
}

std::optional<std::string> SaveDialog(const FileDialogSpec& spec) {
    return Seam().RunFileDialog(FileDialogKind::Save, spec);
}

std::optional<std::string> WorkbookSaveDialog(const std::string& folder) {
    FileDialogSpec spec;
    spec.folder = folder;
    spec.filter = "Excel files (*.xlsx)|*.xlsx|All files (*.*)|*.*";
    spec.defaultExt = "xlsx";
    return SaveDialog(spec);
}

bool FontDialog(TFont& font) { return Seam().RunFontDialog(font); }

bool PrintDialog(QPrinter& printer, PrintRange& range) { return Seam().RunPrintDialog(printer, range); }

bool PrinterSetupDialog(QPrinter& printer) { return Seam().RunPrinterSetup(printer); }

QString QtFileFilter(const std::string& gbFilter) {
    const QStringList parts = ToQString(gbFilter).split('|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            if (p == "*.*") p = "*";
        }
        filters << QString("%1 (%2)").arg(parts[i].trimmed(), patterns.join(' '));
    }
    return filters.join(";;");
}

std::optional<std::string> ChosenPath(const QString& hostPath) {
    const std::filesystem::path host(hostPath.toStdString());
    if (auto win = files::ToWindowsPath(host)) return win;
    std::string gb;
    if (TryFromQString(hostPath, gb)) return gb;
    return std::nullopt;
}

}  // namespace qv::ui
