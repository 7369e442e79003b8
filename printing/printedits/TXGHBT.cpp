/*
 * Plugs a program's own header page, source dialog, block file writer and message box into the
 * shared header editor. The form holds a profile of callbacks and forwards each of the base form's
 * virtual calls to the matching one.
 */
#include "printing/printedits/TXGHBT.h"

#include <utility>

#include "core/defpages/FH_HBT.h"
#include "core/defpageui/HeaderPageUi.h"
#include "core/messages/CodedMessage.h"
#include "platform/ui/FormRegistry.h"

namespace orvenda {

PrintedHeaderProfile OrvendaHeaderProfile() {
    PrintedHeaderProfile profile;
    profile.makePage = [](int kind) -> std::unique_ptr<qv::ColumnHeaderPage> { return std::make_unique<qv::FH_HBT>(kind); };
    // The cast relies on makePage above having made an FH_HBT; a profile with another page type
    // must replace these callbacks too.
    profile.fromSource = [](qv::ColumnHeaderPage& page) { return qv::GetFromSource(static_cast<qv::FH_HBT&>(page)); };
    profile.toBlockFile = [](qv::ColumnHeaderPage& page) { qv::WriteTempFile(static_cast<qv::FH_HBT&>(page)); };
    profile.say = [](int style, const std::string& gbText) { qv::ShowCodedMessage(0, style, "%s", gbText.c_str()); };
    return profile;
}

// The base is built first, so itemsPerPage is read before the profile is moved into the member.
TXGHBT::TXGHBT(QWidget* parent, PrintedHeaderProfile profile)
    : PrintedHeaderForm(parent, profile.itemsPerPage), profile_(std::move(profile)) {}

int TXGHBT::Execute(int kind, int count, std::vector<qv::HeaderColumnItem>& items) { return EditItems(kind, count, items); }

std::unique_ptr<qv::ColumnHeaderPage> TXGHBT::MakePage(int kind) { return profile_.makePage(kind); }

bool TXGHBT::PageFromSource(qv::ColumnHeaderPage& page) { return profile_.fromSource(page); }

void TXGHBT::PageToBlockFile(qv::ColumnHeaderPage& page) { profile_.toBlockFile(page); }

void TXGHBT::Say(int style, const std::string& gbText) { profile_.say(style, gbText); }

QV_REGISTER_FORM(TXGHBT)

}  // namespace orvenda
