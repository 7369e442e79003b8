#pragma once
// The tests' mail server (smtp_sink.py on aiosmtpd): started on 127.0.0.1 at a free port for one
// test, it keeps each message's envelope, headers and decoded parts. Available() is false where
// aiosmtpd is not installed (scripts/install.sh installs it); tests then skip.

#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace qv::test {

struct ReceivedMail {
    std::string from;
    std::vector<std::string> to;
    std::map<std::string, std::string> headers;  // decoded values, UTF-8
    std::string body;                             // the text part's bytes
    std::vector<std::pair<std::string, std::string>> attachments;  // decoded name (UTF-8), bytes
};

// How the server treats every mail: takes it; asks for a login that never succeeds; or takes the
// message whole and drops the connection before answering it.
enum class SmtpSinkMode { Open, LoginRequired, DropInData };

class SmtpSink {
public:
    // Keeps its messages under `folder`; the senders and recipients in `refused` get 550.
    explicit SmtpSink(const std::filesystem::path& folder, const std::vector<std::string>& refused = {},
                      SmtpSinkMode mode = SmtpSinkMode::Open);
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    bool Available() const { return port_ > 0; }
    int Port() const { return port_; }
    // The messages kept so far, in the order they came.
    std::vector<ReceivedMail> Messages() const;

private:
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    int input_ = -1;
    int port_ = 0;
};

}  // namespace qv::test
