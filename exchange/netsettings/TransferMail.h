#pragma once
// The report mail of a unit: the period's databases (mode 0) or the task's code libraries (mode
// 1) sent as attachments of one mail from the settings' sender, its subject and four body lines
// telling the collecting office what the mail carries.

#include <string>
#include <vector>

#include "core/context/TaskRecord.h"
#include "exchange/netsettings/NetworkSettingsRecord.h"
#include "platform/comm/MailMessage.h"

namespace qv::exchange {

inline constexpr int kMailDatabases = 0;
inline constexpr int kMailCodeLibraries = 1;
inline constexpr int kMailAggregatedData = 2;  // the aggregation program's upload files

// "工业2004年03月份数据库(北京市统计局)" and the like, by mode and the task's period kind; the
// aggregation program's "工业2004年03月份数据(北京市统计局)".
std::string TransferMailSubject(int mode, const TaskRecord& task, int period, const NetworkSettingsRecord& settings);
// "FHBDATA", "FHBCODE" or "HZBDATA", the task's name, its period letter and its year, each ending in CR LF.
std::string TransferMailBody(int mode, const TaskRecord& task);

// The whole mail: the named files of `folder` as attachments, dated by the program's clock.
comm::MailContent TransferMail(int mode, const TaskRecord& task, int period, const NetworkSettingsRecord& settings,
                               const std::string& recipient, const std::vector<std::string>& names,
                               const std::string& folder);

}  // namespace qv::exchange
