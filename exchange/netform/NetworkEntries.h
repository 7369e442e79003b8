#pragma once
// Orvenda's main-window entries of the network forms: "网络传输设置", and the logon form made at
// start-up, its connected state and its hang-up for the main window's close.

namespace qv::exchange {

void RegisterNetworkForms();

}  // namespace qv::exchange
