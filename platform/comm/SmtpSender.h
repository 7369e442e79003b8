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

struct SmtpResult {
    bool ok = false;
    std::string error;  // why not, in English as the library words it
};

// `trace` gets each line of the dialogue and, for the message's bytes as they go out, a line
// "Sent <n> bytes" with n as its size (0 for the other lines).
using SmtpTrace = std::function<void(const std::string& text, std::size_t size)>;

// `host` is a server name or dotted address (letters, digits, dots and dashes only).
SmtpResult SendSmtpMail(std::string_view host, int port, std::string_view from, std::string_view to, MailStream& message,
                        const SmtpTrace& trace);

}  // namespace qv::comm
