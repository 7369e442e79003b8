#pragma once
// The base of every form: a QDialog with the caption, modal result, key preview and handler
// virtuals the forms are written against. Its controls are ordinary Qt widgets whose objectName
// is the control's name on the form ("OK", "BBList", ...), which is how scripts find them.
//
// Create a form through NewForm<T>() or TApplication::CreateForm so that FormCreate runs once
// after the constructor; a form constructed directly runs it before it is first shown.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include <QtWidgets/QDialog>

#include "platform/ui/Keys.h"
#include "platform/messagebox/MessageBox.h"
#include "platform/ui/TFont.h"

class QAbstractButton;

namespace qv::ui {

enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TPosition { poDesigned, poScreenCenter };
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

class TForm : public QDialog {
public:
    explicit TForm(QWidget* parent = nullptr);
    ~TForm() override;

    // Runs FormCreate if it has not run yet.
    void EnsureCreated();
    // The unqualified C++ class name ("TSTEP"), by which scripts find the form's handler.
    std::string ClassName() const;

    std::string Caption() const;  // GB2312
    void SetCaption(std::string_view gbCaption);

    // Shows the form modally through the dialog seam; returns the modal result.
    int ShowModal();
    int ModalResult() const { return modalResult_; }
    // Setting a result other than mrNone on a form shown modally closes it with that result.
    void SetModalResult(int result);
    bool InModalLoop() const { return inModal_; }

    void Show();
    void Close();
    // Paints the form now (before a long loop that does not return to the message loop).
    void Refresh();

    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool on);
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int context) { helpContext_ = context; }

    void SetClientSize(int width, int height);
    int ClientWidth() const { return width(); }
    int ClientHeight() const { return height(); }
    void SetPosition(TPosition position) { position_ = position; }
    // Frame kind; `borderIcons` false leaves the caption bar without system menu and buttons.
    void SetBorderStyle(TFormBorderStyle style, bool borderIcons = true);
    void SetFont(const TFont& font);

    // A button that closes a modal form with `result` when clicked.
    void SetButtonResult(QAbstractButton* button, int result);
    // The button Esc clicks; without one Esc does nothing on the form.
    void SetCancelButton(QAbstractButton* button) { cancelButton_ = button; }
    // Esc closes the form in its key-press handler (with key preview, before any control sees
    // it): for forms whose Esc does nothing else.
    void SetCloseOnEscape(bool on) { closeOnEscape_ = on; }

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual void FormCloseQuery(bool& canClose) {}
    virtual void FormClose(TCloseAction& action) {}
    // With key preview the form sees keys before its focused control; clearing `key` (or the
    // character) consumes it.
    virtual void FormKeyDown(Word& key, TShiftState shift) {}
    virtual void FormKeyPress(char& key);

    void setVisible(bool visible) override;
    void done(int result) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend int ExecForm(TForm& form, const std::function<void()>& whenShown);
    // FormKeyDown then FormKeyPress for one key event; true when the form consumed it.
    bool HandleFormKey(const QKeyEvent& event);

    int modalResult_ = mrNone;
    bool inModal_ = false;
    bool created_ = false;
    bool keyPreview_ = false;
    bool fixedSize_ = false;
    bool closeOnEscape_ = false;
    int helpContext_ = 0;
    TPosition position_ = poDesigned;
    QAbstractButton* cancelButton_ = nullptr;
    // The key press last previewed and the parent it goes to next when its receiver leaves it
    // alone, so that a key passed on to the parent widgets is previewed once. Only compared: a
    // new press may come at the same address, which is why the release and the shortcut check
    // of every key clear it.
    const QEvent* previewedEvent_ = nullptr;
    const QWidget* previewedParent_ = nullptr;
};

// Makes a form and runs its FormCreate.
template <class F, class... Args>
std::unique_ptr<F> NewForm(Args&&... args) {
    auto form = std::make_unique<F>(std::forward<Args>(args)...);
    form->EnsureCreated();
    return form;
}

}  // namespace qv::ui
