#include "testing/PdfText.h"

#include <gtest/gtest.h>

#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace qv::test {
namespace {

std::string Run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

QString Path(const std::filesystem::path& pdf) { return QString::fromStdString(pdf.string()); }

}  // namespace

std::string PdfText(const std::filesystem::path& pdf) { return Run("pdftotext", {"-layout", Path(pdf), "-"}); }

std::vector<std::string> PdfPages(const std::filesystem::path& pdf) { return PdfPagesOf(PdfText(pdf)); }

std::vector<std::string> PdfPagesOf(const std::string& text) {
    std::vector<std::string> pages;
    std::size_t start = 0;
    for (std::size_t ff = text.find('\f'); ff != std::string::npos; ff = text.find('\f', start)) {
        pages.push_back(text.substr(start, ff - start));
        start = ff + 1;
    }
    if (start < text.size() && text.find_first_not_of("\n", start) != std::string::npos) {
        pages.push_back(text.substr(start));
    }
    return pages;
}

int PdfPageCount(const std::filesystem::path& pdf) {
    const QString info = QString::fromStdString(Run("pdfinfo", {Path(pdf)}));
    const QRegularExpressionMatch m = QRegularExpression(R"(Pages:\s+(\d+))").match(info);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

std::vector<PdfWord> PdfWords(const std::filesystem::path& pdf) {
    const QString html = QString::fromStdString(Run("pdftotext", {"-bbox", Path(pdf), "-"}));
    std::vector<PdfWord> words;
    int page = 0;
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
        if (word.text.find(utf8) != std::string::npos) return word.yMin;
    }
    return -1;
}

}  // namespace qv::test
