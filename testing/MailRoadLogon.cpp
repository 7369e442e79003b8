#include "testing/MailRoadLogon.h"

#include <gtest/gtest.h>

#include "core/context/TaskContext.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "testing/MachineRoot.h"

namespace qv::test {

MailRoadLogon::MailRoadLogon(const MachineRoot& machine) : pppd_(machine) {
    pppd_.Script({"exit 8"});
    exchange::NetworkSettingsRecord settings = exchange::NetworkSettingsRecord::Defaults();
    settings.SetText(exchange::net::kPhoneNumber, "2633");
    settings.SetFlag(exchange::net::kUseMail, true);
    settings.SetText(exchange::net::kSmtpHost, "127.0.0.1");
    settings.SetText(exchange::net::kSender, "unit@bj.cn");
    settings.SetRecipients({"office@tj.cn"});
    EXPECT_TRUE(exchange::WriteNetworkSettings(Context().InstallRoot, settings));
}

}  // namespace qv::test
