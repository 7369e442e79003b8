/*
 * Starts pdftotext and pdfinfo as child processes and parses what they print. Text and word
 * positions go through RunOnPdf, which keeps outputs for the life of the process under a mutex;
 * the page count asks pdfinfo each time. A tool that fails is reported as a test expectation, and
 * the caller still gets whatever was printed.
 */
#include "testing/PdfText.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>

#include <QtCore/QByteArray>
#include <QtCore/QCryptographicHash>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include "testing/HostFileBytes.h"

namespace qv::test {
namespace {

// Waits up to 60 seconds. The expectations don't stop the test, so `ran` tells the caller whether
// the output comes from a normal exit with code 0.
std::string Run(const QString& program, const QStringList& args, bool* ran = nullptr) {
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    if (ran != nullptr) *ran = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput().toStdString();
}

QString Path(const std::filesystem::path& pdf) { return QString::fromStdString(pdf.string()); }

// A PDF's bytes less its creation time, which is all that tells two prints of the same pages
// apart.
QByteArray Timeless(const std::filesystem::path& pdf) {
    // An unreadable file gives empty bytes, which RunOnPdf takes as having no key: it then runs
    // the tool without the cache.
    const std::optional<std::string> bytes = HostFileBytes(pdf);
    if (!bytes) return {};
    static const QRegularExpression stamp(R"(/(CreationDate|ModDate) \(D:[^)]*\))");
    // Latin-1 maps each byte to one character and back, so binary streams survive the replacing.
    // "/ModDate (D:2026)" becomes "/ModDate ()".
    return QString::fromLatin1(bytes->data(), static_cast<qsizetype>(bytes->size())).replace(stamp, "/\\1 ()").toLatin1();
}

// `program` on `pdf` after `args`, started once for each distinct PDF: a sweep reads back the
// same pages after each of its runs.
std::string RunOnPdf(const QString& program, const QStringList& args, const std::filesystem::path& pdf) {
    const QByteArray timeless = Timeless(pdf);
    if (timeless.isEmpty()) return Run(program, args + QStringList{Path(pdf), "-"});
    static std::mutex mutex;
    static std::map<QByteArray, std::string> read;
    // The arguments are in the key because -layout and -bbox give different outputs for one PDF.
    // The path is not, so equal pages under another name are found too.
    const QByteArray key = (program + "\n" + args.join("\n")).toUtf8() + "\n" +
                           QCryptographicHash::hash(timeless, QCryptographicHash::Sha256);
    {
        std::lock_guard lock(mutex);
        if (const auto found = read.find(key); found != read.end()) return found->second;
    }
    // The tool runs outside the lock. Two threads may both miss and run it; emplace then keeps the
    // first output.
    bool ran = false;
    std::string out = Run(program, args + QStringList{Path(pdf), "-"}, &ran);
    // A failed run is not kept, so the next call tries again.
    if (ran) {
        std::lock_guard lock(mutex);
        read.emplace(key, out);
    }
    return out;
}

}  // namespace

std::string PdfText(const std::filesystem::path& pdf) { return RunOnPdf("pdftotext", {"-layout"}, pdf); }

std::vector<std::string> PdfPages(const std::filesystem::path& pdf) { return PdfPagesOf(PdfText(pdf)); }

std::vector<std::string> PdfPagesOf(const std::string& text) {
    std::vector<std::string> pages;
    std::size_t start = 0;
    // An empty page between two form feeds is kept, so an index stays the page number less one.
    for (std::size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', start)) {
        pages.push_back(text.substr(start, ff - start));
        start = ff + 1;
    }
    // What follows the last form feed is a page only if it holds more than newlines: "a\fb\f\n"
    // gives two pages.
    if (start < text.size() && text.find_first_not_of("\n", start) != std::string::npos) {
        pages.push_back(text.substr(start));
    }
    return pages;
}

int PdfPageCount(const std::filesystem::path& pdf) {
    const QString info = QString::fromStdString(Run("pdfinfo", {Path(pdf)}));
    const QRegularExpressionMatch m = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
    // -1 when pdfinfo printed no page count.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf) {
    const QString html = QString::fromStdString(RunOnPdf("pdftotext", {"-bbox"}, pdf));
    std::vector<PdfWord> words;
    int page = 0;
    // Page tags and words are matched by one pattern so that they come in document order, and each
    // word gets the number of the page tag before it.
    static const QRegularExpression tag(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (m.captured(0).startsWith("<page")) {
            ++page;
            continue;
        }
        words.push_back({m.captured(5).toStdString(), m.captured(1).toDouble(), m.captured(2).toDouble(),
                         m.captured(3).toDouble(), m.captured(4).toDouble(), page});
    }
    return words;
}

double PdfWordTop(const std::vector<PdfWord>& words, const std::string& utf8) {
    for (const PdfWord& word : words) {
        // A part of a word is enough: "12" is found in "2012". The page is not looked at.
        if (word.text.find(utf8) != std::string::npos) return word.yMin;
    }
    return -1;
}

}  // namespace qv::test
