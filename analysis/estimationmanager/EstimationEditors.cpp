/*
 * Keeps one set of editor callbacks, built on first use so it exists whenever an editor fills it,
 * and picks among them by type letter.
 */
#include "analysis/estimationmanager/EstimationEditors.h"

namespace orvenda {

EstimationEditorEntries& EstimationEditors() {
    static EstimationEditorEntries entries;
    return entries;
}

const EstimationEditorEntries::Entry& EstimationEditorFor(char type) {
    const EstimationEditorEntries& entries = EstimationEditors();
    return type == 'C' ? entries.EditFloatingColumns : type == 'F' ? entries.EditFloatingRows : entries.EditFixed;
}

}  // namespace orvenda
