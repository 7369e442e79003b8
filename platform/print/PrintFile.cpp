#include "platform/print/PrintFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string_view>
#include <system_error>

#include <QtCore/QString>
#include <QtPrintSupport/QPrinter>

#include "core/messages/CodedMessage.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"

namespace qv::print {

namespace {

struct Failure {
    std::string file;
    bool existed = false;
};

std::map<const QPrinter*, Failure>& Failures() {
    static std::map<const QPrinter*, Failure> failures;
    return failures;
}

}  // namespace

PrintFile::PrintFile(QPrinter& printer) : printer_(printer) {
    Failures().erase(&printer);
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) return;
    const std::filesystem::path target(printer.outputFileName().toStdString());
    shown_ = ShownPdfPath(target);
    std::error_code error;
    existed_ = std::filesystem::exists(target, error);
    // The work file ends in .pdf as well: Qt takes a file name without it for another format.
    replace_ = std::make_unique<files::ReplaceFile>(shown_, ".pdf");
    const files::HostPath work = files::ToHostPath(replace_->WorkPath());
    file_ = printer.outputFileName();
    ready_ = static_cast<bool>(work);
    if (ready_) printer.setOutputFileName(QString::fromStdString(work.path.string()));
}

PrintFile::~PrintFile() {
    if (!done_ && replace_ != nullptr) printer_.setOutputFileName(file_);
}

bool PrintFile::Commit(bool written) {
    if (done_) return false;
    done_ = true;
    if (replace_ == nullptr) return written;
    const QString work = printer_.outputFileName();
    printer_.setOutputFileName(file_);
    if (ready_ && written && IsWholePdf(work.toStdString()) && replace_->Commit()) return true;
    Failures()[&printer_] = Failure{shown_, existed_};
    return false;
}

std::string UnwrittenFile(const QPrinter& printer) {
    const auto it = Failures().find(&printer);
    return it == Failures().end() ? std::string() : it->second.file;
}

void ShowPrintFailed(const QPrinter* printer) {
    const QPrinter& p = printer != nullptr ? *printer : SharedPrinter();
    const auto it = Failures().find(&p);
    if (it == Failures().end()) {
        ShowPrinterCannotStart();
        return;
    }
    const std::string what = Gb(it->second.existed ? "打印文件写入失败,原文件未动" : "打印文件写入失败,没有打印");
    ShowCodedMessage(kMsgNone, kMessageError, "(%s)%s", it->second.file.c_str(), what.c_str());
}

bool IsWholePdf(const std::string& hostPath) {
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool whole = false;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        // The mark ends the file, at most a line end after it.
        constexpr off_t kTail = 16;
        const off_t from = info.st_size > kTail ? info.st_size - kTail : 0;
        char tail[kTail] = {};
        const ssize_t got = files::ReadAt(fd, tail, static_cast<std::size_t>(info.st_size - from), from);
        if (got == info.st_size - from) {
            std::string_view text(tail, static_cast<std::size_t>(got));
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
            whole = text.ends_with("%%EOF");
        }
    }
    ::close(fd);
    return whole;
}

}  // namespace qv::print
