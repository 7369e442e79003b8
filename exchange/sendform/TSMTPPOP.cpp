/*
 * Sends a unit's files as one mail over SMTP and tells the person how it went. SendMail first
 * checks the server address, both mail addresses and the files, so that bad input is refused
 * before a connection is tried. It then builds the mail, opens its stream and hands it to
 * SendSmtpMail, whose trace calls reach SMTPTrace and move the progress window. The window pointer
 * and the trace list are shared between the two, the pointer being set only for the length of a
 * send.
 */
#include "exchange/sendform/TSMTPPOP.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <memory>
#include <utility>

#include "core/context/TaskContext.h"
#include "core/messages/CodedMessage.h"
#include "core/progress/TSTEP.h"
#include "core/store/RecordFileCheck.h"
#include "exchange/netform/TDialUpNet.h"
#include "exchange/netsettings/AddressTexts.h"
#include "platform/comm/IpAddress.h"
#include "exchange/netsettings/TransferMail.h"
#include "platform/comm/SmtpSender.h"
#include "platform/files/DirectorySearch.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/TForm.h"

namespace orvenda {

using qv::Gb;
namespace net = qv::exchange::net;

TSMTPPOP::TSMTPPOP(SayFunction say) : say_(std::move(say)) {
    if (!say_) {
        // The text goes in as an argument of "%s", so a percent sign in a file name or address is
        // shown as it is. From here on say_ can be called without a test.
        say_ = [](int kind, const std::string& gbText) { return qv::ShowCodedMessage(qv::kMsgNone, kind, "%s", gbText.c_str()); };
    }
}

// Returns false in every case, so a caller can report and leave with one return statement.
bool TSMTPPOP::Failed(const std::string& gbReason) const {
    say_(qv::kMessageError, Gb("传输失败") + ": " + gbReason);
    return false;
}

TSMTPPOP::~TSMTPPOP() { delete progress_; }

std::string TSMTPPOP::FailureText(const qv::comm::SmtpResult& result, const std::string& host, const std::string& from,
                                  const std::string& to, const std::string& unreadable) {
    using qv::comm::SmtpFailure;
    // No default label, so a compiler that warns about unhandled enum values can point here when
    // SmtpFailure grows. None and Other end in the general sentence below.
    switch (result.failure) {
    case SmtpFailure::Unreachable: return Gb("连接不上SMTP服务器") + " " + host;
    case SmtpFailure::SenderRefused: return Gb("SMTP服务器拒收发信人") + " " + from;
    case SmtpFailure::RecipientRefused: return Gb("SMTP服务器拒收收信人") + " " + to;
    case SmtpFailure::MessageRefused: return Gb("SMTP服务器拒收此邮件");
    case SmtpFailure::LoginFailed: return Gb("SMTP服务器登录失败");
    case SmtpFailure::Dropped: return Gb("与SMTP服务器的连接中断");
    case SmtpFailure::Unreadable: return unreadable + Gb("不能读");
    case SmtpFailure::None:
    case SmtpFailure::Other: break;
    }
    return Gb("邮件没有发出");
}

void TSMTPPOP::SMTPTrace(const std::string& s, std::size_t size, int) {
    trace_.push_back(s);
    // All texts are kept in the trace, but only those beginning with SENT, in upper or lower case,
    // count as progress. Server replies leave the bar where it is.
    if (s.size() < 4 || qv::text::UpperCase(s.substr(0, 4)) != "SENT" || progress_ == nullptr) return;
    progress_->AdvanceProgress(static_cast<int>(std::min<std::size_t>(size, INT_MAX)));
}

bool TSMTPPOP::SendMail(int mode, const std::string& recipient, const std::vector<std::string>& names,
                        const std::string& given) {
    // The trace covers the latest send only.
    trace_.clear();
    const qv::TaskContext& context = qv::Context();
    // A folder given by the caller wins over the mode. File names are appended directly, so it
    // must end in a backslash.
    const std::string folder = !given.empty()                               ? given
                               : mode == qv::exchange::kMailCodeLibraries    ? context.CodeFolder
                               : mode == qv::exchange::kMailAggregatedData ? context.DataFolder + "DATA\\"
                                                                          : context.DataFolder;
    // A copy, so one send works with one set of values. Without the dial-up window the record is
    // empty, and its empty server text fails the address check that follows.
    const qv::exchange::NetworkSettingsRecord settings =
        qv::exchange::DialUpNet != nullptr ? qv::exchange::DialUpNet->Settings() : qv::exchange::NetworkSettingsRecord();
    const std::string host = settings.Text(net::kSmtpHost);
    // The server must be a dotted number; a host name is refused and not looked up.
    if (!qv::comm::ParseIpAddress(host)) return Failed("(" + Gb("SMTP服务器") + ")" + Gb("地址错"));
    if (!qv::exchange::IsMailAddress(settings.Text(net::kSender))) return Failed("(" + Gb("发信人") + ")" + Gb("地址错"));
    if (!qv::exchange::IsMailAddress(recipient)) return Failed("(" + Gb("收信人") + ")" + Gb("地址错"));
    for (const std::string& name : names) {
        const std::vector<qv::files::DirEntry> found = qv::files::SearchDirectory(folder + name);
        // A name with * or ? could match some other file, and one with a separator or colon could
        // lead out of the folder. The test for an empty result comes before front(), which needs
        // an entry.
        if (name.empty() || name.find_first_of("*?\\/:") != std::string::npos || found.empty() || found.front().isDirectory)
            return Failed(name + Gb("不能读"));
    }
    // Every file mailed is a record file: a damaged one would reach the other side as data.
    if (const std::string refusal = qv::RefuseUnwholeRecordFiles(folder, names, Gb("传送")); !refusal.empty()) {
        // Shown as it stands, without the words that Failed puts in front.
        say_(qv::kMessageError, refusal);
        return false;
    }

    const qv::comm::MailContent mail =
        qv::exchange::TransferMail(mode, context.CurrentTask, context.CurrentPeriod, settings, recipient, names, folder);
    qv::comm::MailStream stream(mail);
    // Asked before the progress window exists, so this return has nothing to clean up.
    if (!stream.OpenError().empty()) return Failed(stream.OpenError() + Gb("不能读"));

    // release() gives up the smart pointer's ownership: from here SendMail must delete the window
    // itself, or the destructor does.
    progress_ = qv::ui::NewForm<qv::TSTEP>().release();
    progress_->SetCaption(Gb("信箱管理"));
    // The scale is the stream's size in bytes, the unit in which SMTPTrace advances. Both are
    // capped at INT_MAX because the window counts in int.
    progress_->StartProgress(mail.gbSubject, static_cast<int>(std::min<std::uint64_t>(stream.TotalSize(), INT_MAX)), false);
    // Paints at once, since the call below returns only when the send has ended.
    progress_->repaint();
    const qv::comm::SmtpResult result =
        qv::comm::SendSmtpMail(host, qv::comm::SmtpPort(), mail.from, mail.to, stream,
                               [this](const std::string& text, std::size_t size) { SMTPTrace(text, size, 0); });
    progress_->Close();
    delete progress_;
    // Cleared so that neither SMTPTrace nor the destructor touches the deleted window.
    progress_ = nullptr;
    if (!result.ok) {
        // The library's own words go to the log; the person is told in the system's.
        trace_.push_back("not sent: " + result.error);
        std::fprintf(stderr, "mail not sent: %s\n", result.error.c_str());
        // stream.Error() names the file that stopped being readable during the send; it is used
        // only for that kind of failure.
        return Failed(FailureText(result, host, mail.from, mail.to, stream.Error()));
    }
    say_(qv::kMessageInformation, Gb("传输成功"));
    return true;
}

}  // namespace orvenda
