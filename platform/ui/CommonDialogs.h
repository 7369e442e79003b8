#pragma once
// The open, save, font, print and printer dialogs, through the dialog seam. Small on purpose:
// each takes what the forms set before showing it and gives back what they read after.

#include <optional>
#include <string>

#include <QtCore/QString>

#include "platform/ui/DialogSeam.h"

namespace qv::ui {

// The file chosen (Windows path, GB2312), or nullopt when cancelled.
std::optional<std::string> OpenDialog(const FileDialogSpec& spec);
std::optional<std::string> SaveDialog(const FileDialogSpec& spec);
// The save dialog of the editors' 写文件: Excel workbooks (.xlsx), starting in `folder` (the
// install root's TEMP).
std::optional<std::string> WorkbookSaveDialog(const std::string& folder);
// Changes `font` and returns true when a font was chosen.
bool FontDialog(TFont& font);
bool PrintDialog(QPrinter& printer, PrintRange& range);
bool PrinterSetupDialog(QPrinter& printer);

// "Caption|*.A;*.B|..." -> "Caption (*.A *.B);;..." for QFileDialog; patterns that the caption
// names itself ("文本文件(*.TXT)") give way to the pair's, so they show once.
QString QtFileFilter(const std::string& gbFilter);
// A host path chosen in a dialog -> the Windows path the system stores (GB2312); a path under no
// drive stays a host path; nullopt when the name has no GB2312 form.
std::optional<std::string> ChosenPath(const QString& hostPath);

}  // namespace qv::ui
