/*
 * Passes each common dialog request to the installed seam and converts between the GB2312 texts of
 * the callers and Qt's strings. QtFileFilter and ChosenPath are the helpers for filters going into
 * a Qt dialog and paths coming out of it.
 */
#include "platform/ui/CommonDialogs.h"

#include <QtCore/QStringList>

#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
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
    spec.filter = Gb("Excel 文件(*.xlsx)|*.xlsx|所有文件(*.*)|*.*");
    spec.defaultExt = "xlsx";
    return SaveDialog(spec);
}

bool FontDialog(TFont& font) { return Seam().RunFontDialog(font); }

bool PrintDialog(QPrinter& printer, PrintRange& range) { return Seam().RunPrintDialog(printer, range); }

bool PrinterSetupDialog(QPrinter& printer) { return Seam().RunPrinterSetup(printer); }

QString QtFileFilter(const std::string& gbFilter) {
    const QStringList parts = ToQString(gbFilter).split('|');
    QStringList filters;
    // Parts are taken in twos, so a last caption without patterns is dropped. "A(*.X)|*.X;*.Y"
    // becomes "A (*.X *.Y)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        for (QString& p : patterns) {
            p = p.trimmed();
            // As a wildcard "*.*" asks for a dot in the name and would hide files without an
            // extension.
            if (p == "*.*") p = "*";
        }
        // A caption that names its patterns already ("文本文件(*.TXT)") names them once.
        QString caption = parts[i].trimmed();
        if (caption.endsWith(')')) {
            if (const qsizetype open = caption.lastIndexOf('('); open >= 0) caption = caption.left(open).trimmed();
        }
        const QString shown = "(" + patterns.join(' ') + ")";
        filters << (caption.isEmpty() ? shown : caption + " " + shown);
    }
    return filters.join(";;");
}

std::optional<std::string> ChosenPath(const QString& hostPath) {
    const std::filesystem::path host(hostPath.toStdString());
    // The Windows form is tried first; the host path is the fallback, provided GB2312 can hold it.
    if (auto win = files::ToWindowsPath(host)) return win;
    std::string gb;
    if (TryFromQString(hostPath, gb)) return gb;
    return std::nullopt;
}

}  // namespace qv::ui
