#pragma once
// The application object: title, help file, the forms that live for the whole run, the message
// loop, and the standard exception box. An exception that escapes an event handler is shown and
// the loop goes on; one that escapes start-up is shown and the program ends.

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QtWidgets/QApplication>

#include "platform/messagebox/MessageBox.h"
#include "platform/ui/TForm.h"

namespace qv::ui {

class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    const std::string& Title() const { return title_; }  // GB2312
    void SetTitle(std::string_view gbTitle) { title_ = gbTitle; }
    const std::string& HelpFile() const { return helpFile_; }  // a Windows path, GB2312
    void SetHelpFile(std::string_view gbPath) { helpFile_ = gbPath; }
    // Asks the dialog seam for the help file's topic `context`: the programs open its page,
    // or say in a box that there is none; tests record what was asked for. False when no
    // topic was opened.
    bool HelpContext(int context);

    // Makes a form that lives until the application ends; the first one made is the main form.
    // `ref` is set before FormCreate runs, so the form's creation code can use it.
    template <class F>
    void CreateForm(F*& ref) {
        auto form = std::make_unique<F>();
        ref = form.get();
        forms_.push_back(std::move(form));
        ref->EnsureCreated();
        if (mainForm_ == nullptr) mainForm_ = ref;
    }
    TForm* MainForm() const { return mainForm_; }

    // Shows the main form and runs the message loop until it closes or Terminate is called.
    int Run();
    // Runs start-up, then the loop; an exception escaping start-up is shown and ends the program
    // (returns 1).
    int RunGuarded(const std::function<void()>& startUp);
    void ProcessMessages();
    void Terminate();
    bool Terminated() const { return terminated_; }

    // The standard exception box: ExceptionMessage under the application's title. The
    // exception's own what() goes to stderr for the developer.
    void ShowException(std::exception_ptr error);

    bool notify(QObject* receiver, QEvent* event) override;

private:
    std::string title_;
    std::string helpFile_;
    std::vector<std::unique_ptr<TForm>> forms_;
    MessageHandler previousMessageHandler_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

// The text the exception box shows for an exception (GB2312): the system's message of one of our
// own errors (ShownError), a Chinese text for the standard library's errors, a Chinese
// what() as it stands; never a library's English text.
std::string ExceptionMessage(std::exception_ptr error);

// The one application object (nullptr before it is made).
extern TApplication* Application;

// Runs `handler`; an exception escaping it goes to the exception box. Returns false when one did.
// Event handlers of the layer run through this so that no exception unwinds through Qt.
template <class F>
bool Guarded(F&& handler) {
    try {
        handler();
        return true;
    } catch (...) {
        if (Application == nullptr) throw;
        Application->ShowException(std::current_exception());
        return false;
    }
}

// The entry of a program: makes the application object, runs `startUp` (create the forms, set
// the title) and the message loop. Returns the exit code.
int RunProgram(int& argc, char** argv, const std::function<void()>& startUp);

}  // namespace qv::ui
