#pragma once
// The report mail sent from the transfer dialogs: one mail with the named files of the task's
// DATA (mode 0) or CODE (mode 1) folder, or the aggregation program's upload files in its
// staging folder DATA\DATA (mode 2), as attachments, to one recipient, through the SMTP
// server of the network settings, with its progress in a progress window "信箱管理". Never shown.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace qv {
class TSTEP;
namespace comm {
struct SmtpResult;
}
}  // namespace qv

namespace orvenda {

class TSMTPPOP {
public:
    // Shows a GB2312 text as a message of `kind` (qv::MessageKind) in the program's own box.
    using SayFunction = std::function<int(int kind, const std::string& gbText)>;
    // Without `say`, the per-unit program's coded message box.
    explicit TSMTPPOP(SayFunction say = {});
    ~TSMTPPOP();

    // Checks the named files first (one that cannot be read stops the mail, named), sends the mail
    // and closes the progress window on every path. True after "传输成功" (information icon), so
    // the person knows the mail went and does not send it again; false after "传输失败" with the
    // reason (stop icon). The files are taken from `folder`, or when it is empty from the
    // mode's folder.
    bool SendMail(int mode, const std::string& recipient, const std::vector<std::string>& names,
                  const std::string& folder = {});
    // The mail library's trace: a line beginning "Sent" (any case) moves the progress on by Size.
    void SMTPTrace(const std::string& s, std::size_t size, int level);

    // Why a mail did not go, in GB2312 as the person is told it (after "传输失败: "): the server
    // `host` not reached, the sender `from` or recipient `to` refused, the message refused, the
    // login failed, the connection broken off, or the file `unreadable` not read.
    static std::string FailureText(const qv::comm::SmtpResult& result, const std::string& host, const std::string& from,
                                   const std::string& to, const std::string& unreadable);

    // The trace lines of the last mail, and the library's words when it did not go (tests read
    // them; the password is never among them, as the mail route takes none).
    const std::vector<std::string>& Trace() const { return trace_; }

private:
    bool Failed(const std::string& gbReason) const;

    SayFunction say_;
    qv::TSTEP* progress_ = nullptr;
    std::vector<std::string> trace_;
};

}  // namespace orvenda
