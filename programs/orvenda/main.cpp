// Orvenda, the per-unit reporting program.

#include "platform/ui/TApplication.h"
#include "programs/EndAfterFirstPaint.h"
#include "programs/EndOnRequest.h"
#include "programs/orvenda/OrvendaForms.h"

int main(int argc, char** argv) {
    return qv::ui::RunProgram(argc, argv, [] {
        // The signal handlers and the paint filter go in before the main window is shown, so that
        // its first paint is caught.
        qv::CloseMainWindowOnTerminate();
        qv::EndAfterFirstPaintWhenAsked();
        orvenda::StartOrvendaProgram();
    });
}
