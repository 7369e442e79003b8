// Dialbrant, the modem receiving server.

#include "dialserver/DialbrantStartUp.h"
#include "platform/ui/TApplication.h"
#include "programs/EndAfterFirstPaint.h"
#include "programs/EndOnRequest.h"

int main(int argc, char** argv) {
    return qv::ui::RunProgram(argc, argv, [] {
        // Both calls use the application object, so they stand inside the callback, ahead of the
        // forms StartDialbrant makes.
        qv::CloseMainWindowOnTerminate();
        qv::EndAfterFirstPaintWhenAsked();
        qv::dialbrant::StartDialbrant();
    });
}
