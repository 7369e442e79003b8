/*
 * Connects the shell's form hooks to the modem dialog; each reads the global pointer when called,
 * so without a dialog nothing is connected and a reset succeeds.
 */
#include "core/shell/FormEntries.h"
#include "exchange/modemform/TDialUpGet.h"
#include "platform/ui/TApplication.h"

namespace qv::exchange {

TDialUpGet* DialUpGet = nullptr;

void RegisterModemDialog() {
    orvenda::FormEntries& forms = orvenda::Forms();
    forms.CreateModemDialog = [] { ui::Application->CreateForm(DialUpGet); };
    forms.ModemConnected = [] { return DialUpGet != nullptr && DialUpGet->Connected(); };
    forms.ResetModemLine = [](bool close) { return DialUpGet == nullptr || DialUpGet->ResetLine(close); };
}

}  // namespace qv::exchange
