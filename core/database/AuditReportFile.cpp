#include "core/database/AuditReportFile.h"

#include <cstdio>

#include "core/context/TaskContext.h"
#include "platform/clock/Clock.h"
#include "platform/text/Gb2312.h"

namespace qv {

namespace {

constexpr int kRuleWidth = 80;
constexpr std::size_t kWriteBytes = 256 * 1024;

std::string Plain(std::string_view text) { return std::string(text); }

}  // namespace

bool AuditReportFile::Open(bool first) {
    first_ = first;
    failed_ = false;
    pending_.clear();
    // Binary: the lines are given their CR LF here and leave in large writes.
    return file_.Open(kAuditReportName, Context().TempFolder, first ? "w+b" : "a+b");
}

std::string AuditReportFile::Path() { return Context().TempFolder + std::string(kAuditReportName); }

void AuditReportFile::Line(std::string_view text) {
    if (!file_.IsOpen()) return;
    pending_.append(text);
    pending_.append("\r\n");
    if (pending_.size() >= kWriteBytes) Flush();
}

void AuditReportFile::Flush() {
    if (!pending_.empty() && !file_.Write(pending_.data(), pending_.size())) {
        failed_ = true;
    }
    pending_.clear();
}

void AuditReportFile::Separator(bool firstOfRun) {
    if (!firstOfRun) {
        for (int i = 0; i < 4; ++i) Line("");
    }
    Line(std::string(kRuleWidth, '='));
}

void AuditReportFile::Heading(std::string head) {
    const DateTime now = Now();
    char when[64];
    std::snprintf(when, sizeof when, "%s %02d:%02d",
                  Gb(std::to_string(now.year) + "年" + std::to_string(now.month) + "月" + std::to_string(now.day) + "日")
                      .c_str(),
                  now.hour, now.minute);
    Line(head + ")[" + std::string(when) + "]");
    Line(std::string(kRuleWidth, '-'));
}

void AuditReportFile::BeginDatabase(std::string_view database, std::int64_t units, std::int64_t marked) {
    Separator(first_);
    first_ = false;
    std::string heading = Gb("  分户数据审核 (") + Plain(database) + ": " + std::to_string(units) + Gb("户");
    if (marked >= 0) heading += Gb(" 选择") + std::to_string(marked) + Gb("户");
    Heading(std::move(heading));
}

void AuditReportFile::BeginCodeLibrary(std::string_view library, std::int64_t units) {
    Separator(false);
    first_ = false;
    Heading(Gb("  企业代码审核 (") + Plain(library) + ": " + std::to_string(units) + Gb("户"));
}

void AuditReportFile::Parts(std::initializer_list<std::string_view> parts) {
    if (!file_.IsOpen()) return;
    for (std::string_view part : parts) pending_.append(part);
    Line("");
}

void AuditReportFile::Unit(std::string_view code, std::string_view name) { Parts({code, " ", name}); }

void AuditReportFile::Rule(std::string_view title, std::string_view message) {
    static const std::string interTable = Gb("表间");
    Parts({"    ", title.empty() ? std::string_view(interTable) : title, ": ", message});
}

void AuditReportFile::Values(std::string_view line) { Line(line); }

void AuditReportFile::CodeRule(std::string_view message) { Parts({"    ", message}); }

void AuditReportFile::OutOfRange(std::string_view field, std::string_view value) {
    static const std::string outside = Gb(" 不符合枚举范围");
    Parts({"     ", field, "=", value, outside});
}

void AuditReportFile::EndUnits() { Line(std::string(kRuleWidth, '-')); }

void AuditReportFile::NotEvaluated(std::string_view title, int rule, std::int64_t units) {
    Line("    " + (title.empty() ? Gb("表间") : Plain(title)) + ": " + Gb("第") + std::to_string(rule) +
         Gb("条公式不能计算(") + std::to_string(units) + Gb("户)"));
}

void AuditReportFile::Stopped() { Line(Gb("  用户终止")); }

void AuditReportFile::Summary(std::string_view database, std::int64_t failingUnits) {
    Line("  " + Plain(database) + ": " + std::to_string(failingUnits) + Gb("户有错"));
}

void AuditReportFile::AllCorrect() { Line(Gb("  全部正确")); }

void AuditReportFile::EndDatabase() { Line(std::string(kRuleWidth, '=')); }

void AuditReportFile::NotOpened(std::string_view fault) {
    Separator(first_);
    first_ = false;
    Line("  " + Plain(fault) + Gb(" 未审核"));
    Line(std::string(kRuleWidth, '='));
}

bool AuditReportFile::Close() {
    if (!file_.IsOpen()) return false;
    Flush();
    const bool flushed = file_.Flush();
    return file_.Close() == 0 && flushed && !failed_;
}

}  // namespace qv
