/*
 * Runs a form's life on top of QDialog: creation, showing, key preview and closing. Showing passes
 * through setVisible, which creates, sizes and places the form before QDialog shows it, and
 * showEvent then runs FormShow. Closing by a modal result or by the window ends in done, where the
 * close handlers may refuse. With key preview on, an application-wide event filter offers a key to
 * the form before the focused control, and it shares previewedEvent_ with keyPressEvent so that
 * one press is not handled twice.
 */
#include "platform/ui/TForm.h"

#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include <QtGui/QKeyEvent>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>

#include "platform/ui/CloseOnEscape.h"
#include "platform/ui/DialogSeam.h"
#include "platform/ui/FormScale.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::ui {
TForm::TForm(QWidget* parent) : QDialog(parent) { QDialog::setFont(TFont().ToQFont()); }

TForm::~TForm() {
    if (qApp != nullptr) qApp->removeEventFilter(this);
}

void TForm::EnsureCreated() {
    if (created_) return;
    // Set before the handler runs, so a FormCreate that shows the form does not enter itself
    // again.
    created_ = true;
    // The constructor laid the form out in design pixels; the creation handler sees it scaled.
    ScaleForm(*this, ScreenScale(*this));
    FormCreate();
}

// typeid sees the most derived class only once its constructor is running, so call this on a
// finished form. A demangled "qv::ui::TSTEP" is cut after its last "::" to "TSTEP"; if demangling
// fails, the mangled name is used instead.
std::string TForm::ClassName() const {
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled != nullptr ? demangled : mangled;
    std::free(demangled);
    const auto colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

std::string TForm::Caption() const {
    std::string gb;
    return TryFromQString(windowTitle(), gb) ? gb : std::string();
}

void TForm::SetCaption(std::string_view gbCaption) { setWindowTitle(ToQString(gbCaption)); }

int TForm::ShowModal() { return Seam().RunForm(*this); }

void TForm::SetModalResult(int result) {
    modalResult_ = result;
    // Outside a modal run the result is only recorded and the form stays open.
    if (result != mrNone && inModal_) done(result);
}

void TForm::Show() {
    show();
    raise();
    activateWindow();
}

void TForm::Close() { close(); }

void TForm::Refresh() { repaint(); }

void TForm::SetClientSize(int width, int height) { resize(width, height); }

void TForm::SetBorderStyle(TFormBorderStyle style, bool borderIcons) {
    Qt::WindowFlags flags;
    switch (style) {
    case bsNone: flags = Qt::Dialog | Qt::FramelessWindowHint; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool; break;
    default: flags = Qt::Dialog; break;
    }
    if (style != bsNone) {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (borderIcons) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    }
    // Qt hides a visible window when its flags change, so choose the border before showing the
    // form.
    setWindowFlags(flags);
    setSizeGripEnabled(style == bsSizeable || style == bsSizeToolWin);
    fixedSize_ = style != bsSizeable && style != bsSizeToolWin;
}

void TForm::SetFont(const TFont& font) {
    QDialog::setFont(font.ToQFont());
    QPalette p = palette();
    // Only the enabled looks take the font's colour: a disabled control keeps its greyed text,
    // or it would look as usable as the others.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, ToQColor(font.Color));
        p.setColor(group, QPalette::ButtonText, ToQColor(font.Color));
        p.setColor(group, QPalette::Text, ToQColor(font.Color));
    }
    setPalette(p);
}

void TForm::SetButtonResult(QAbstractButton* button, int result) {
    connect(button, &QAbstractButton::clicked, this, [this, result] { SetModalResult(result); });
}

// Turning preview off leaves the filter installed, because eventFilter checks the flag itself. A
// hidden form gets its filter from setVisible.
void TForm::SetKeyPreview(bool on) {
    keyPreview_ = on;
    if (on && isVisible()) qApp->installEventFilter(this);
}

void TForm::setVisible(bool visible) {
    if (visible && !isVisible()) {
        // Creation comes first because scaling and FormCreate can change the size that is then
        // fixed and centred.
        EnsureCreated();
        if (fixedSize_) setFixedSize(size());
        if (position_ == poScreenCenter) {
            if (const QScreen* screen = QGuiApplication::primaryScreen()) {
                const QRect area = screen->availableGeometry();
                move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2);
            }
        }
        if (keyPreview_) qApp->installEventFilter(this);
    } else if (!visible) {
        qApp->removeEventFilter(this);
    }
    QDialog::setVisible(visible);
}

void TForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from minimized, and
    // must not run FormShow again.
    if (!event->spontaneous()) Guarded([this] { FormShow(); });
}

// Qt's reject arrives as 0, the same path a window close takes, and is turned into mrCancel.
// FormClose runs only if FormCloseQuery left canClose true. A refusal, caNone or caMinimize resets
// the result to mrNone and skips QDialog::done, so a modal run goes on.
void TForm::done(int result) {
    if (result == QDialog::Rejected) result = mrCancel;
    bool canClose = true;
    Guarded([&] { FormCloseQuery(canClose); });
    TCloseAction action = caHide;
    if (canClose) Guarded([&] { FormClose(action); });
    if (!canClose || action == caNone || action == caMinimize) {
        modalResult_ = mrNone;
        if (canClose && action == caMinimize) showMinimized();
        return;
    }
    modalResult_ = result;
    QDialog::done(result);
    // Deletion waits for the event loop, since the form's own methods are still on the call stack.
    if (action == caFree) deleteLater();
}

void TForm::FormKeyPress(char& key) {
    if (closeOnEscape_) CloseOnEscape(*this, key);
}

bool TForm::HandleFormKey(const QKeyEvent& event) {
    bool consumed = false;
    Guarded([&] {
        std::string chars = KeyChars(event);
        // The || skips FormKeyPress when FormKeyDown has consumed the key.
        consumed = PassKeyDown(event, [this](Word& key, TShiftState shift) { FormKeyDown(key, shift); }) ||
                   PassKeyPress(chars, [this](char& key) { FormKeyPress(key); });
    });
    return consumed;
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (!keyPreview_ || (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)) {
        return false;
    }
    const auto* widget = qobject_cast<const QWidget*>(watched);
    // The filter sees the events of the whole application, so objects that are not widgets and
    // widgets in other windows are passed by.
    if (widget == nullptr || widget->window() != this) return false;
    // A key's shortcut check comes before its press and its release after it: the press that
    // follows either is a new key, even when it reuses the last one's memory.
    if (type != QEvent::KeyPress) {
        previewedEvent_ = nullptr;
        return false;
    }
    // A key the focused control left alone travels on to its parents one by one: preview it once.
    if (event == previewedEvent_ && widget == previewedParent_) {
        previewedParent_ = widget->parentWidget();
        return false;
    }
    if (watched == this) {
        previewedEvent_ = nullptr;  // the form's own key: keyPressEvent handles it
        return false;
    }
    // For a control in a panel on the form, the first sight of the press records the panel as the
    // next receiver. If the control ignores the key, the panel matches and the form becomes next;
    // the form matches in turn, and keyPressEvent finds the press already previewed.
    previewedEvent_ = event;
    previewedParent_ = widget->parentWidget();
    return HandleFormKey(static_cast<const QKeyEvent&>(*event));
}

void TForm::keyPressEvent(QKeyEvent* event) {
    const bool previewed = keyPreview_ && event == previewedEvent_;
    // The form handles a key here only when no child has the focus; a key that a child passed up
    // without preview skips the form's handlers.
    const bool ownKey = focusWidget() == nullptr || focusWidget() == this;
    if (!previewed && ownKey && HandleFormKey(*event)) {
        event->accept();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Escape:
        if (cancelButton_ != nullptr && cancelButton_->isVisible() && cancelButton_->isEnabled()) {
            cancelButton_->click();
            event->accept();
        } else {
            // Returning here keeps Escape from QDialog::keyPressEvent, which would reject the
            // dialog.
            event->ignore();
        }
        return;
    case Qt::Key_F1:
        if (helpContext_ != 0 && Application != nullptr) {
            Application->HelpContext(helpContext_);
            event->accept();
            return;
        }
        break;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace qv::ui
