#pragma once
// Everything that waits for a person goes through this one seam: modal forms, message boxes and
// the open, save, font, print and printer dialogs. The programs run the real windows; a test
// installs a scripted seam (testing/ScriptedDialogs.h) that drives the live forms and answers the
// rest, so that nothing waits for a person who is not there.

#include <functional>
#include <optional>
#include <string>

#include "platform/messagebox/MessageBox.h"

class QAbstractButton;
class QMessageBox;
class QPrinter;

namespace qv::ui {

class TForm;
struct TFont;

enum class FileDialogKind { Open, Save };

// What an open or save dialog starts from. Texts GB2312.
struct FileDialogSpec {
    std::string title;       // empty: the dialog's own
    std::string folder;      // first folder shown, a Windows path
    std::string fileName;    // the name proposed
    std::string filter;      // "文本文件(*.TXT)|*.TXT|所有文件(*.*)|*.*": pairs of caption and patterns (';' between patterns)
    std::string defaultExt;  // added to a name typed without an extension ("TXT")
    // When set, the open dialog offers a read-only box and writes whether it was ticked here.
    bool* readOnly = nullptr;
    // Whether the save dialog asks before a chosen file is replaced; false where the caller asks
    // in the system's own box.
    bool asksReplace = true;
};

// A help topic asked for: the application's help file (a Windows path, GB2312) and the topic's
// help context.
struct HelpRequest {
    std::string helpFile;
    int context = 0;
    bool operator==(const HelpRequest&) const = default;
};

// Pages to print: the dialog offers minPage..maxPage; fromPage = toPage = 0 means all pages.
struct PrintRange {
    int minPage = 1;
    int maxPage = 1;
    int fromPage = 0;
    int toPage = 0;
    int copies = 1;
};

class DialogSeam {
public:
    virtual ~DialogSeam() = default;
    // Runs `form` modally; returns its modal result.
    virtual int RunForm(TForm& form) = 0;
    // Shows a message box; returns the modal result of the button pressed.
    virtual int RunMessage(const MessageSpec& message) = 0;
    // The file chosen, as a Windows path (a host path when it lies under no drive); nullopt when
    // the dialog was cancelled.
    virtual std::optional<std::string> RunFileDialog(FileDialogKind kind, const FileDialogSpec& spec) = 0;
    // True when a font was chosen; `font` is then changed.
    virtual bool RunFontDialog(TFont& font) = 0;
    // True when printing was confirmed; the printer and the range are then set.
    virtual bool RunPrintDialog(QPrinter& printer, PrintRange& range) = 0;
    // True when the printer settings were confirmed.
    virtual bool RunPrinterSetup(QPrinter& printer) = 0;
    // Opens the help at a topic; false when there is none to open (the person is told).
    virtual bool ShowHelp(const HelpRequest& request) = 0;
};

// The seam in use: the real windows unless a test installed its own.
DialogSeam& Seam();
// Installs `seam` (nullptr: the real windows); returns the one it replaces (nullptr for the real
// windows).
DialogSeam* InstallSeam(DialogSeam* seam);

// The real modal loops, used by both seams so that a test runs the forms as the programs do.
// `whenShown` runs from inside the loop once the window is up and is the active modal window.
int ExecForm(TForm& form, const std::function<void()>& whenShown = {});
int ExecMessage(const MessageSpec& message, const std::function<void(QMessageBox&)>& whenShown = {});
// The modal result a button of a box shown by ExecMessage gives (mrNone for any other button).
int MessageButtonResult(const QAbstractButton* button);
// The button of `box` that gives `result`; nullptr when the box has none.
QAbstractButton* MessageButtonFor(const QMessageBox& box, int result);

}  // namespace qv::ui
