#pragma once
// The seam as the programs run it: every form, box and dialog is a real window.

#include <memory>

#include "platform/ui/DialogSeam.h"

class QFileDialog;

namespace qv::ui {

// The open or save dialog as the programs show it, set up from `spec`, not yet shown.
std::unique_ptr<QFileDialog> MakeFileDialog(FileDialogKind kind, const FileDialogSpec& spec);

class RealDialogs final : public DialogSeam {
public:
    static RealDialogs& Instance();

    int RunForm(TForm& form) override;
    int RunMessage(const MessageSpec& message) override;
    std::optional<std::string> RunFileDialog(FileDialogKind kind, const FileDialogSpec& spec) override;
    bool RunFontDialog(TFont& font) override;
    bool RunPrintDialog(QPrinter& printer, PrintRange& range) override;
    bool RunPrinterSetup(QPrinter& printer) override;
    // The topic's page in the desktop's browser (HelpTopics.h); where the help is not installed
    // as pages, a box says so.
    bool ShowHelp(const HelpRequest& request) override;
};

}  // namespace qv::ui
