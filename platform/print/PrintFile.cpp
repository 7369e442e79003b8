/*
 * Diverts a PDF print to a work file and puts that in place of the real file only when it proves
 * whole. The constructor renames the printer's output, the print runs, and Commit gives the name
 * back and decides; without Commit the destructor gives it back. Failures are kept per printer
 * outside the object, so UnwrittenFile and ShowPrintFailed can still answer once the PrintFile is
 * gone.
 */
#include "platform/print/PrintFile.h"

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string_view>

#include <QtCore/QString>
#include <QtPrintSupport/QPrinter>

#include "core/messages/CodedMessage.h"
#include "platform/files/FileInfo.h"
#include "platform/files/FileIo.h"
#include "platform/files/HostPath.h"
#include "platform/files/ReplaceFile.h"
#include "platform/files/ShareMode.h"
#include "platform/print/PrintTarget.h"
#include "platform/print/SharedPrinter.h"
#include "platform/text/Gb2312.h"

namespace qv::print {

namespace {

// What a failure message needs; existed picks between saying that the old file was left alone and
// that nothing was printed.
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
    // Done before the early return, so that a print to paper does not inherit the failure of an
    // earlier PDF.
    Failures().erase(&printer);
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()) return;
    const std::filesystem::path target(printer.outputFileName().toStdString());
    shown_ = ShownPdfPath(target);
    // A file that could not be looked up may be there: its message then says it was left alone.
    existed_ = !files::LookUpHostPath(target).Missing();
    // The work file ends in .pdf as well: Qt takes a file name without it for another format.
    replace_ = std::make_unique<files::ReplaceFile>(shown_, ".pdf");
    const files::HostPath work = files::ToHostPath(replace_->WorkPath());
    file_ = printer.outputFileName();
    ready_ = static_cast<bool>(work);
    // When the work file has no host path the printer still names the real file, which is why a
    // print must not start unless Ready().
    if (ready_) printer.setOutputFileName(QString::fromStdString(work.path.string()));
}

PrintFile::~PrintFile() {
    // Without a work file file_ was never filled, and restoring it would wipe the printer's own
    // name.
    if (!done_ && replace_ != nullptr) printer_.setOutputFileName(file_);
}

bool PrintFile::Commit(bool written) {
    // A second call returns false whatever the first one gave, and notes nothing.
    if (done_) return false;
    done_ = true;
    if (replace_ == nullptr) return written;
    // Taken before the name is given back, as the check below reads the work file.
    const QString work = printer_.outputFileName();
    printer_.setOutputFileName(file_);
    // The order matters: the real file is replaced last, after the print ended well and the work
    // file was found whole.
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
    // With no file noted, the printer itself is taken to have failed.
    if (it == Failures().end()) {
        ShowPrinterCannotStart();
        return;
    }
    const std::string what = Gb(it->second.existed ? "打印文件写入失败,原文件未动" : "打印文件写入失败,没有打印");
    ShowCodedMessage(kMsgNone, kMessageError, "(%s)%s", it->second.file.c_str(), what.c_str());
}

bool IsWholePdf(const std::string& hostPath) {
    const files::PathLookup found = files::LookUpHostPath(hostPath);
    if (!found.IsFile() || found.info.size == 0) return false;
    const int fd = files::OpenShared(hostPath, files::Access::Read, files::Disposition::OpenExisting, files::Share::DenyNone);
    if (fd < 0) return false;
    // The mark ends the file, at most a line end after it.
    constexpr off_t kTail = 16;
    const off_t size = static_cast<off_t>(found.info.size);
    // A file of 1000 bytes is read from 984, one of 10 bytes from its start.
    const off_t from = size > kTail ? size - kTail : 0;
    char tail[kTail] = {};
    const ssize_t got = files::ReadAt(fd, tail, static_cast<std::size_t>(size - from), from);
    bool whole = false;
    // A short or failed read counts as not whole, so the old file is kept.
    if (got == size - from) {
        std::string_view text(tail, static_cast<std::size_t>(got));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
        whole = text.ends_with("%%EOF");
    }
    (void)files::CloseShared(fd);  // read only: a failed close loses nothing
    return whole;
}

}  // namespace qv::print
