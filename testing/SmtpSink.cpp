/*
 * Runs a Python mail server as a child process and reads back from disk what it received. The
 * constructor joins the child's standard input and output to two pipes and takes the port from the
 * first line it prints; the port stays 0 when a step on the way fails. Messages() works from the
 * folder alone, and the destructor ends the child through its input pipe.
 */
#include "testing/SmtpSink.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace qv::test {

namespace {

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

SmtpSink::SmtpSink(const std::filesystem::path& folder, const std::vector<std::string>& refused, SmtpSinkMode mode)
    : folder_(folder) {
    std::filesystem::create_directories(folder_);
    int out[2];
    int in[2];
    // Close-on-exec leaves the child only the copies made on 0 and 1. If it inherited the write
    // end of its own input, closing ours would not end that input and the destructor's wait would
    // hang.
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    if (::pipe2(in, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    std::vector<std::string> args = {"/usr/bin/python3", QV_SMTP_SINK_SCRIPT, folder_.string()};
    if (mode == SmtpSinkMode::LoginRequired) args.emplace_back("--login");
    if (mode == SmtpSinkMode::DropInData) args.emplace_back("--drop");
    args.insert(args.end(), refused.begin(), refused.end());
    // The pointers lead into the strings of `args`, so it must be complete before this loop.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int spawned = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    if (spawned != 0) {
        pid_ = -1;
        ::close(out[0]);
        return;
    }
    // The first line: "PORT <n>", or "NO-AIOSMTPD"; bounded by a generous start-up time.
    std::string line;
    char c = 0;
    pollfd p{out[0], POLLIN, 0};
    // One byte per turn; the 20000 ms limit starts anew for each byte.
    while (line.find('\n') == std::string::npos && ::poll(&p, 1, 20000) > 0) {
        if (::read(out[0], &c, 1) != 1) break;
        line += c;
    }
    ::close(out[0]);
    // "PORT 40123" gives 40123; stoi stops at the newline.
    if (line.rfind("PORT ", 0) == 0) port_ = std::stoi(line.substr(5));
}

SmtpSink::~SmtpSink() {
    if (input_ >= 0) ::close(input_);  // the sink ends at the end of its input
    if (pid_ > 0) {
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

std::vector<ReceivedMail> SmtpSink::Messages() const {
    std::vector<ReceivedMail> mails;
    // Folders count from 1, and the first number missing ends the list.
    for (int n = 1;; ++n) {
        const std::filesystem::path dir = folder_ / std::to_string(n);
        if (!std::filesystem::is_directory(dir)) break;
        ReceivedMail m;
        m.from = Slurp(dir / "from");
        std::istringstream to(Slurp(dir / "to"));
        for (std::string line; std::getline(to, line);) m.to.push_back(line);
        std::istringstream headers(Slurp(dir / "headers"));
        for (std::string line; std::getline(headers, line);) {
            // Splits at the first ": " only, so "Subject: a: b" keeps "a: b"; a repeated name
            // keeps its last value.
            const std::size_t colon = line.find(": ");
            if (colon != std::string::npos) m.headers[line.substr(0, colon)] = line.substr(colon + 2);
        }
        m.body = Slurp(dir / "body");
        for (int i = 0; std::filesystem::exists(dir / ("name-" + std::to_string(i))); ++i)
            m.attachments.emplace_back(Slurp(dir / ("name-" + std::to_string(i))), Slurp(dir / ("data-" + std::to_string(i))));
        mails.push_back(std::move(m));
    }
    return mails;
}

}  // namespace qv::test
