/*
 * Runs the answering program as a child process and talks to it through its pipes: the line
 * "ready" on its output says that it is listening, and the end of its input tells it to stop, with
 * a kill if it does not.
 */
#include "testing/AnsweringLine.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>

namespace qv::test {

namespace {

constexpr int kStartMs = 20000;

}  // namespace

AnsweringLine::AnsweringLine(const std::string& device, const std::string& folder) : process_(std::make_unique<QProcess>()) {
    process_->setProgram(QV_MODEM_ANSWERER);
    process_->setArguments({QString::fromStdString(device), QString::fromStdString(folder)});
    process_->start();
}

AnsweringLine::~AnsweringLine() {
    if (process_->state() == QProcess::NotRunning) return;
    process_->closeWriteChannel();
    if (!process_->waitForFinished(kStartMs)) {
        process_->kill();
        process_->waitForFinished(kStartMs);
    }
}

bool AnsweringLine::Ready() {
    if (ready_) return true;
    if (!process_->waitForStarted(kStartMs)) {
        error_ = "qv_modem_answerer did not start";
        return false;
    }
    // One read may bring only part of a line, so the wait goes on until a whole one is there.
    while (!process_->canReadLine()) {
        if (!process_->waitForReadyRead(kStartMs)) {
            process_->waitForFinished(kStartMs);
            error_ = process_->readAllStandardError().toStdString();
            return false;
        }
    }
    ready_ = process_->readLine().trimmed() == "ready";
    if (!ready_) error_ = process_->readAllStandardError().toStdString();
    return ready_;
}

}  // namespace qv::test
