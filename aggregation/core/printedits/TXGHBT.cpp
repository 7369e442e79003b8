#include "aggregation/core/printedits/TXGHBT.h"

#include "aggregation/core/messages/ShowPrompt.h"
#include "aggregation/core/pageui/AggHeaderPageUi.h"
#include "aggregation/core/pages/HZ_HBT.h"
#include "aggregation/core/print/SumbrantPreForm.h"
#include "platform/ui/FormRegistry.h"

namespace qv::sumbrant {

namespace {
constexpr int kAggItemsPerPage = 10;
}  // namespace

TXGHBT::TXGHBT(QWidget* parent) : PrintedHeaderForm(parent, kAggItemsPerPage) {}

int TXGHBT::LoadAggHeader(int kind, int count, int /*flag*/, std::vector<HeaderColumnItem>& items) {
    return EditItems(kind, count, items);
}

std::unique_ptr<ColumnHeaderPage> TXGHBT::MakePage(int kind) { return std::make_unique<HZ_HBT>(kind); }

bool TXGHBT::PageFromSource(ColumnHeaderPage& page) { return GetFromSource(static_cast<HZ_HBT&>(page)); }

void TXGHBT::PageToBlockFile(ColumnHeaderPage& page) { WriteTempFile(static_cast<HZ_HBT&>(page)); }

void TXGHBT::Say(int style, const std::string& gbText) { ShowPrompt(kPromptPlain, style, "%s", gbText.c_str()); }

void InstallPrintedHeaderEditor() {
    HeaderEditor() = [](int mode, std::vector<HeaderColumnItem>& items) {
        auto editor = ui::NewForm<TXGHBT>();
        editor->LoadAggHeader(mode, static_cast<int>(items.size()), 0, items);
        return editor->Confirmed();
    };
}

QV_REGISTER_FORM(TXGHBT)

}  // namespace qv::sumbrant
