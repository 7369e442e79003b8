/*
 * Runs the program from start-up to exit and turns exceptions into message boxes. RunProgram
 * builds the application object on its stack and hands the start-up code to RunGuarded, which runs
 * it and then enters Run. Exceptions from event delivery are caught in notify, those from start-up
 * in RunGuarded. Both meet in ShowException, which takes its text from ExceptionMessage.
 */
#include "platform/ui/TApplication.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>
#include <typeinfo>

#include "platform/files/HostPath.h"
#include "platform/files/OpenFileLimit.h"
#include "platform/messagebox/ShownError.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/QtTranslation.h"

namespace qv::ui {

TApplication* Application = nullptr;

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    Application = this;
    // Message boxes asked for by code without windows reach the seam from here on.
    previousMessageHandler_ = SetMessageHandler([](const MessageSpec& message) { return Seam().RunMessage(message); });
    // The loop ends through Terminate, which the main form's finished signal calls, so the program
    // survives a moment with no window open.
    setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    InstallQtTranslation(*this);
    setFont(TFont().ToQFont());
}

TApplication::~TApplication() {
    // Forms go before the application object, the last made first.
    while (!forms_.empty()) forms_.pop_back();
    // Put back after the forms are gone, so a message asked for while one is being destroyed still
    // reaches the seam.
    SetMessageHandler(std::move(previousMessageHandler_));
    Application = nullptr;
}

bool TApplication::HelpContext(int context) { return Seam().ShowHelp(HelpRequest{helpFile_, context}); }

int TApplication::Run() {
    if (mainForm_ == nullptr) throw std::logic_error("Run without a main form");
    terminated_ = false;
    const QMetaObject::Connection closed =
        QObject::connect(mainForm_, &QDialog::finished, this, [this] { Terminate(); });
    mainForm_->Show();
    // quit() has no effect before exec() starts, so after a main form that closes during Show the
    // loop would run on without it; the flag catches that case.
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

namespace {

bool IsChineseText(std::string_view text) {
    std::string utf8;
    // char may be signed: without the cast byte 0xC4 would compare as -60. Plain ASCII is valid
    // GB2312 too, so at least one higher byte is required, or English texts would pass.
    const bool nonAscii = std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    return nonAscii && text::TryToUtf8(text, utf8);
}

}  // namespace

std::string ExceptionMessage(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ShownError& e) {
        return e.Message();
    } catch (const std::bad_alloc&) {
        return Gb("内存不足");
    } catch (const text::ConversionError&) {
        return Gb("文字不是GB2312编码,或含有GB2312没有的字");
    } catch (const std::filesystem::filesystem_error& e) {
        // filesystem_error derives from system_error, so its handler has to stand before that one.
        // A path without a Windows form is left out of the text.
        std::string path;
        if (auto win = files::ToWindowsPath(e.path1())) path = " " + *win;
        return Gb("文件操作失败") + path;
    } catch (const std::system_error& e) {
        return Gb("系统调用失败") + " (" + std::to_string(e.code().value()) + ")";
    } catch (const std::exception& e) {
        // A text of the system's own thrown as it stands is shown; a library's English is not.
        if (IsChineseText(e.what())) return e.what();
        return Gb("程序内部错误");
    } catch (...) {
        return Gb("未知错误");
    }
}

void TApplication::ShowException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", typeid(e).name(), e.what());
    } catch (...) {
    }
    MessageBox(ExceptionMessage(error), title_, MessageButtons::Ok, MessageIcon::Stop);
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
    // A commit that removes a folder holds every file below it open until it ends.
    (void)files::RaiseOpenFileLimit();
    // QApplication keeps the reference to argc, so the caller's variable must outlive `app`.
    TApplication app(argc, argv);
    return app.RunGuarded(startUp);
}

}  // namespace qv::ui
