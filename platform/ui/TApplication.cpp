#include "platform/ui/TApplication.h"

#include <filesystem>
#include <stdexcept>

#include <QtCore/QUrl>
#include <QtGui/QDesktopServices>

#include "platform/files/HostPath.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/DialogSeam.h"

namespace qv::ui {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    Application = this;
    // Message boxes asked for by code without windows reach the seam from here on.
    previousMessageHandler_ = SetMessageHandler([](const MessageSpec& message) { return Seam().RunMessage(message); });
    setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    setFont(TFont().ToQFont());
}

TApplication::~TApplication() {
    // Forms go before the application object, the last made first.
    while (!forms_.empty()) forms_.pop_back();
    SetMessageHandler(std::move(previousMessageHandler_));
    Application = nullptr;
}

bool TApplication::HelpContext(int context) {
    const files::HostPath host = files::ToHostPath(helpFile_);
    std::error_code ec;
    if (helpFile_.empty() || !host || !std::filesystem::is_regular_file(host.path, ec)) {
        MessageBox(Gb("找不到帮助文件") + (helpFile_.empty() ? std::string() : " " + helpFile_), title_,
                   MessageButtons::Ok, MessageIcon::Warning);
        return false;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(host.path.string())))) {
        MessageBox(Gb("无法打开帮助文件") + " " + helpFile_, title_, MessageButtons::Ok, MessageIcon::Warning);
        return false;
    }
    return true;
}

int TApplication::Run() {
    if (mainForm_ == nullptr) throw std::logic_error("Run without a main form");
    terminated_ = false;
    const QMetaObject::Connection closed =
        QObject::connect(mainForm_, &QDialog::finished, this, [this] { Terminate(); });
    mainForm_->Show();
    const int code = terminated_ ? 0 : exec();
    QObject::disconnect(closed);
    return code;
}

int TApplication::RunGuarded(const std::function<void()>& startUp) {
    try {
        startUp();
        return Run();
    } catch (...) {
        ShowException(std::current_exception());
        return 1;
    }
}

void TApplication::ProcessMessages() { processEvents(QEventLoop::AllEvents); }

void TApplication::Terminate() {
    terminated_ = true;
    quit();
}

void TApplication::ShowException(std::exception_ptr error) {
    std::string text;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = Gb("未知错误");
    }
    MessageBox(text, title_, MessageButtons::Ok, MessageIcon::Stop);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowException(std::current_exception());
        return false;
    }
}

int RunProgram(int& argc, char** argv, const std::function<void()>& startUp) {
    TApplication app(argc, argv);
    return app.RunGuarded(startUp);
}

}  // namespace qv::ui
