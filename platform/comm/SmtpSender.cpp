#include "platform/comm/SmtpSender.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>

namespace qv::comm {

namespace {

struct Transfer {
    MailStream* message;
    const SmtpTrace* trace;
    // The dialogue as far as it came: a reply seen at all, the last command sent, and the first
    // command the server refused with that refusal's code.
    bool answered = false;
    std::string command;
    std::string refusedCommand;
    int refusal = 0;
};

// The verb of a command line the library sent ("MAIL FROM:<a>" -> "MAIL").
std::string Verb(std::string_view line) {
    std::string verb;
    for (const char c : line) {
        if (c == ' ' || c == ':' || c == '\r' || c == '\n') break;
        verb += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return verb;
}

// The code of a server reply line, 0 when the line does not start with three digits.
int ReplyCode(std::string_view line) {
    if (line.size() < 3 || !std::all_of(line.begin(), line.begin() + 3, [](char c) { return c >= '0' && c <= '9'; })) return 0;
    return (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
}

void Follow(Transfer& t, curl_infotype type, std::string_view data) {
    if (type == CURLINFO_HEADER_OUT) {
        t.command = Verb(data);
    } else if (type == CURLINFO_HEADER_IN) {
        t.answered = true;
        const int code = ReplyCode(data);
        if (code >= 400 && t.refusal == 0) {
            t.refusal = code;
            t.refusedCommand = t.command;
        }
    }
}

SmtpFailure Classify(const Transfer& t, CURLcode code) {
    if (code == CURLE_COULDNT_RESOLVE_HOST || code == CURLE_COULDNT_CONNECT || !t.answered) return SmtpFailure::Unreachable;
    if (code == CURLE_LOGIN_DENIED || t.refusedCommand == "AUTH") return SmtpFailure::LoginFailed;
    // 530 and 534 to 538: authentication required, too weak, failed or to be set up first.
    if (t.refusal == 530 || (t.refusal >= 534 && t.refusal <= 538)) return SmtpFailure::LoginFailed;
    if (t.refusal != 0 && t.refusedCommand == "MAIL") return SmtpFailure::SenderRefused;
    if (t.refusal != 0 && t.refusedCommand == "RCPT") return SmtpFailure::RecipientRefused;
    if (t.refusal != 0 && t.refusedCommand == "DATA") return SmtpFailure::MessageRefused;
    if (t.refusal == 0 && code == CURLE_OUT_OF_MEMORY) return SmtpFailure::Other;
    return SmtpFailure::Dropped;
}

std::size_t ReadMessage(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = t->message->Read(buffer, size * count);
    // A file that failed half-way must not end the mail as if it were whole.
    if (n == 0 && !t->message->Error().empty()) return CURL_READFUNC_ABORT;
    return n;
}

int Debug(CURL*, curl_infotype type, char* data, std::size_t size, void* user) {
    auto* t = static_cast<Transfer*>(user);
    Follow(*t, type, std::string_view(data, size));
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

// libcurl is opened on the first mail, not linked: with it come TLS, Kerberos, LDAP and SSH
// libraries, some thirty in all, which would otherwise be loaded and relocated at every start of
// the programs, though most runs send no mail.
struct CurlLibrary {
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) init = nullptr;
    decltype(&curl_easy_setopt) setopt = nullptr;
    decltype(&curl_easy_perform) perform = nullptr;
    decltype(&curl_easy_cleanup) cleanup = nullptr;
    decltype(&curl_easy_strerror) strerror = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
};

template <class F>
bool Bind(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

// Null when the library or one of its functions is missing.
const CurlLibrary* Curl() {
    static const CurlLibrary* loaded = [] () -> const CurlLibrary* {
        void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static CurlLibrary curl;
        const bool bound = Bind(library, "curl_global_init", curl.globalInit) && Bind(library, "curl_easy_init", curl.init) &&
                           Bind(library, "curl_easy_setopt", curl.setopt) && Bind(library, "curl_easy_perform", curl.perform) &&
                           Bind(library, "curl_easy_cleanup", curl.cleanup) &&
                           Bind(library, "curl_easy_strerror", curl.strerror) &&
                           Bind(library, "curl_slist_append", curl.slistAppend) &&
                           Bind(library, "curl_slist_free_all", curl.slistFreeAll);
        if (!bound || curl.globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &curl;
    }();
    return loaded;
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
    if (!HostName(host)) return {false, "No such mail server", SmtpFailure::Other};
    if (!message.OpenError().empty()) return {false, "Cannot read " + message.OpenError(), SmtpFailure::Unreadable};
    const CurlLibrary* library = Curl();
    if (library == nullptr) return {false, "The mail library libcurl.so.4 cannot be loaded", SmtpFailure::Other};

    CURL* curl = library->init();
    if (curl == nullptr) return {false, "Out of memory", SmtpFailure::Other};
    char errors[CURL_ERROR_SIZE] = {};
    Transfer transfer{&message, &trace};
    const std::string url = "smtp://" + std::string(host) + ":" + std::to_string(port);
    const std::string sender = "<" + std::string(from) + ">";
    curl_slist* recipients = library->slistAppend(nullptr, ("<" + std::string(to) + ">").c_str());
    library->setopt(curl, CURLOPT_URL, url.c_str());
    library->setopt(curl, CURLOPT_MAIL_FROM, sender.c_str());
    library->setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    library->setopt(curl, CURLOPT_UPLOAD, 1L);
    library->setopt(curl, CURLOPT_READFUNCTION, &ReadMessage);
    library->setopt(curl, CURLOPT_READDATA, &transfer);
    library->setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.TotalSize()));
    library->setopt(curl, CURLOPT_DEBUGFUNCTION, &Debug);
    library->setopt(curl, CURLOPT_DEBUGDATA, &transfer);
    library->setopt(curl, CURLOPT_VERBOSE, 1L);
    library->setopt(curl, CURLOPT_ERRORBUFFER, errors);
    library->setopt(curl, CURLOPT_NOSIGNAL, 1L);
    library->setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that stops taking data for a minute is given up.
    library->setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    library->setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    const CURLcode code = library->perform(curl);
    library->slistFreeAll(recipients);
    library->cleanup(curl);
    if (code == CURLE_OK) return {true, {}};
    if (!message.Error().empty()) return {false, "Cannot read " + message.Error(), SmtpFailure::Unreadable};
    return {false, errors[0] != '\0' ? std::string(errors) : std::string(library->strerror(code)), Classify(transfer, code)};
}

}  // namespace qv::comm
