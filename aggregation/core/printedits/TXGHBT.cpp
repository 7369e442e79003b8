/*
 * Fits the shared printed-header editor to the aggregation program. The constructor hands the base
 * a profile of callbacks, LoadAggHeader passes the items on to its EditItems, and the installed
 * hook makes a new editor for each call, so no state carries over between edits.
 */
#include "aggregation/core/printedits/TXGHBT.h"

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/pageui/AggHeaderPageUi.h"
#include "aggregation/core/pages/HZ_HBT.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

::orvenda::PrintedHeaderProfile SumbrantHeaderProfile() {
    ::orvenda::PrintedHeaderProfile profile;
    profile.itemsPerPage = 10;
    profile.makePage = [](int kind) -> std::unique_ptr<ColumnHeaderPage> { return std::make_unique<HZ_HBT>(kind); };
    // The cast holds because makePage above builds nothing but HZ_HBT pages.
    profile.fromSource = [](ColumnHeaderPage& page) { return GetFromSource(static_cast<HZ_HBT&>(page)); };
    profile.toBlockFile = [](ColumnHeaderPage& page) { WriteTempFile(static_cast<HZ_HBT&>(page)); };
    // The text goes in through "%s", so a percent sign in it is not read as a format.
    profile.say = [](int style, const std::string& gbText) { ShowPrompt(kPromptPlain, style, "%s", gbText.c_str()); };
    return profile;
}

TXGHBT::TXGHBT(QWidget* parent) : ::orvenda::TXGHBT(parent, SumbrantHeaderProfile()) {}

int TXGHBT::LoadAggHeader(int kind, int count, int /*flag*/, std::vector<HeaderColumnItem>& items) {
    return EditItems(kind, count, items);
}

void InstallPrintedHeaderEditor() {
    HeaderEditor() = [](int mode, std::vector<HeaderColumnItem>& items) {
        auto editor = ui::NewForm<TXGHBT>();
        // The count is dropped; Confirmed() alone tells the preview whether to take the items.
        editor->LoadAggHeader(mode, static_cast<int>(items.size()), 0, items);
        return editor->Confirmed();
    };
}

QV_REGISTER_FORM(TXGHBT)

}  // namespace qv::sumbrant
