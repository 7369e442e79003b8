/*
 * Fills the shared table of form entries with lambdas that read the dial-up form's pointer at each
 * call; while it is null, the connected entry answers false and the hang-up entry does nothing.
 */
#include "exchange/netform/NetworkEntries.h"

#include "core/shell/FormEntries.h"
#include "exchange/netform/TDialUpNet.h"
#include "exchange/netform/TQVNetWork.h"
#include "platform/ui/TApplication.h"

namespace qv::exchange {

void RegisterNetworkForms() {
    orvenda::FormEntries& forms = orvenda::Forms();
    forms.NetworkSettings = [] { ui::NewForm<TQVNetWork>()->Execute(); };
    forms.CreateDialUpNet = [] { ui::Application->CreateForm(DialUpNet); };
    forms.DialUpConnected = [] { return DialUpNet != nullptr && DialUpNet->Connected(); };
    forms.HangUpDialUp = [] {
        if (DialUpNet != nullptr) DialUpNet->HangUp();
    };
}

}  // namespace qv::exchange
