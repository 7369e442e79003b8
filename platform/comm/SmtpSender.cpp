#include "platform/comm/SmtpSender.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

namespace qv::comm {

namespace {

struct Transfer {
    MailStream* message;
    const SmtpTrace* trace;
};

std::size_t ReadMessage(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = t->message->Read(buffer, size * count);
    // A file that failed half-way must not end the mail as if it were whole.
    if (n == 0 && !t->message->Error().empty()) return CURL_READFUNC_ABORT;
    return n;
}

int Debug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    const auto* t = static_cast<Transfer*>(user);
    if (!*t->trace) return 0;
    switch (type) {
    case CURLINFO_DATA_OUT: (*t->trace)("Sent " + std::to_string(size) + " bytes", size); break;
    case CURLINFO_TEXT:
    case CURLINFO_HEADER_IN:
    case CURLINFO_HEADER_OUT: {
        std::string line(data, size);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        (*t->trace)(line, 0);
        break;
    }
    default: break;
    }
    return 0;
}

bool HostName(std::string_view host) {
    return !host.empty() && std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '.' || c == '-';
    });
}

}  // namespace

int SmtpPort() {
    if (const char* port = std::getenv("QV_SMTP_PORT")) {
        const int p = std::atoi(port);
        if (p > 0 && p < 65536) return p;
    }
    return 25;
}

SmtpResult SendSmtpMail(std::string_view host, int port, std::string_view from, std::string_view to, MailStream& message,
                        const SmtpTrace& trace) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (!HostName(host)) return {false, "No such mail server"};
    if (!message.OpenError().empty()) return {false, "Cannot read " + message.OpenError()};

    CURL* curl = curl_easy_init();
    if (curl == nullptr) return {false, "Out of memory"};
    char errors[CURL_ERROR_SIZE] = {};
    Transfer transfer{&message, &trace};
    const std::string url = "smtp://" + std::string(host) + ":" + std::to_string(port);
    const std::string sender = "<" + std::string(from) + ">";
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + std::string(to) + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, sender.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, &ReadMessage);
    curl_easy_setopt(curl, CURLOPT_READDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.TotalSize()));
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, &Debug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stops taking data for a minute is given up.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK) return {true, {}};
    if (!message.Error().empty()) return {false, "Cannot read " + message.Error()};
    return {false, errors[0] != '\0' ? std::string(errors) : std::string(curl_easy_strerror(code))};
}

}  // namespace qv::comm
