#pragma once
// Sends one mail over SMTP (libcurl): MAIL FROM, one RCPT TO and the message read from a
// MailStream as the connection takes it. Port 25, or the one QV_SMTP_PORT names.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "platform/comm/MailMessage.h"

namespace qv::comm {

int SmtpPort();

// Why a mail did not go, as the person is told it.
enum class SmtpFailure {
    None,
    Unreachable,       // no connection to the server came about
    SenderRefused,     // the server answered MAIL FROM with a refusal
    RecipientRefused,  // ... RCPT TO
    MessageRefused,    // ... the message itself
    LoginFailed,       // the server wants a login this mail route cannot give, or refused it
    Dropped,           // the connection broke off or the server stopped answering
    Unreadable,        // a file to go with the mail could not be read
    Other,             // the mail library missing, a bad server name, no memory
};

struct SmtpResult {
    bool ok = false;
    std::string error;  // why not, in English as the library words it: for the log
    SmtpFailure failure = SmtpFailure::None;
};

// `trace` gets each line of the dialogue and, for the message's bytes as they go out, a line
// "Sent <n> bytes" with n as its size (0 for the other lines).
using SmtpTrace = std::function<void(const std::string& text, std::size_t size)>;

// `host` is a server name or dotted address (letters, digits, dots and dashes only).
SmtpResult SendSmtpMail(std::string_view host, int port, std::string_view from, std::string_view to, MailStream& message,
                        const SmtpTrace& trace);

}  // namespace qv::comm
