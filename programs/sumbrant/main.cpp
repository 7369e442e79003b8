// Sumbrant, the aggregation program.

#include "platform/ui/TApplication.h"
#include "programs/EndAfterFirstPaint.h"
#include "programs/EndOnRequest.h"
#include "programs/sumbrant/SumbrantForms.h"

// Hands RunProgram a start-up step that sets up both ways of ending before the forms are
// registered and the window shown.
int main(int argc, char** argv) {
    return qv::ui::RunProgram(argc, argv, [] {
        qv::CloseMainWindowOnTerminate();
        qv::EndAfterFirstPaintWhenAsked();
        sumbrant::StartSumbrantProgram();
    });
}
