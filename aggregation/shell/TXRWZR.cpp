/*
 * Runs the shared install form over the aggregation task list and supplies a disk prompt for that
 * family's parameter floppies.
 */
#include "aggregation/shell/TXRWZR.h"

#include <QtWidgets/QComboBox>

#include "core/tasks/TaskFamily.h"
#include "exchange/floppy/PromptDisk.h"
#include "exchange/transfer/ParameterTransfer.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

TXRWZR::TXRWZR(QWidget* parent) : ::orvenda::TXRWZR(parent, kAggTaskList, kHelpContext) {
    // A source may be typed as well as chosen.
    if (auto* from = findChild<QComboBox*>("From")) from->setEditable(true);
}

std::int64_t TXRWZR::PromptForDisk(int drive, int n) {
    DiskPrompt prompt;
    // Drive and file prefix together identify the disk set; n selects the disk within it.
    prompt.Set = {drive, std::string(AggParameterCarriers().SetPrefix)};
    prompt.Install = true;
    return PromptDisk(prompt, n);
}

QV_REGISTER_FORM(TXRWZR)

}  // namespace qv::sumbrant
