#include "printing/printedits/TXGHBT.h"

#include "core/defpages/FH_HBT.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/messages/CodedMessage.h"
#include "platform/ui/FormRegistry.h"

namespace orvenda {

namespace {
constexpr int kOrvendaItemsPerPage = 12;
}  // namespace

TXGHBT::TXGHBT(QWidget* parent) : PrintedHeaderForm(parent, kOrvendaItemsPerPage) {}

int TXGHBT::Execute(int kind, int count, std::vector<qv::HeaderColumnItem>& items) { return EditItems(kind, count, items); }

std::unique_ptr<qv::ColumnHeaderPage> TXGHBT::MakePage(int kind) { return std::make_unique<qv::FH_HBT>(kind); }

bool TXGHBT::PageFromSource(qv::ColumnHeaderPage& page) { return qv::GetFromSource(static_cast<qv::FH_HBT&>(page)); }

void TXGHBT::PageToBlockFile(qv::ColumnHeaderPage& page) { qv::WriteTempFile(static_cast<qv::FH_HBT&>(page)); }

void TXGHBT::Say(int style, const std::string& gbText) { qv::ShowCodedMessage(0, style, "%s", gbText.c_str()); }

QV_REGISTER_FORM(TXGHBT)

}  // namespace orvenda
