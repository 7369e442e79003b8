/*
 * Holds the current dialog seam and the modal loops that show forms and message boxes. Callers
 * reach the seam through Seam, which falls back to the real dialogs while nothing is installed.
 * ExecForm and ExecMessage can queue an action before they enter the blocking loop, and WhenActive
 * holds it back until the window is the active modal one. Message buttons carry their modal result
 * as a property, which is how a click is turned into a result and a result into a button.
 */
#include "platform/ui/DialogSeam.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include "platform/ui/QtText.h"
#include "platform/ui/RealDialogs.h"
#include "platform/ui/TForm.h"

namespace qv::ui {
namespace {

constexpr const char* kResultProperty = "qvModalResult";

DialogSeam* installed = nullptr;

// Runs `action` from the loop of `window` once it is the active modal window: a box that its
// own show handler opened is answered first.
void WhenActive(QWidget* window, std::function<void()> action) {
    // The window is the timer's context, so the call is dropped if the window is destroyed first.
    // Each retry is a new zero timer, which lets the event loop run in between.
    QTimer::singleShot(0, window, [window, action = std::move(action)] {
        if (!window->isVisible()) return;
        if (QApplication::activeModalWidget() != window) {
            WhenActive(window, action);
            return;
        }
        action();
    });
}

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Stop: return QMessageBox::Critical;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Warning: return QMessageBox::Warning;
    default: return QMessageBox::NoIcon;
    }
}

}  // namespace

DialogSeam& Seam() { return installed != nullptr ? *installed : RealDialogs::Instance(); }

// Passing the returned pointer back in later restores the earlier state, including nullptr for the
// real windows.
DialogSeam* InstallSeam(DialogSeam* seam) {
    DialogSeam* previous = installed;
    installed = seam;
    return previous;
}

int ExecForm(TForm& form, const std::function<void()>& whenShown) {
    form.EnsureCreated();
    // Qt applies a change of modality when a window is shown, so a form already on screen is
    // hidden first and exec shows it again as modal.
    if (form.isVisible()) form.hide();
    form.modalResult_ = mrNone;
    form.setResult(mrNone);
    if (whenShown) WhenActive(&form, whenShown);
    // The form may be destroyed while its loop runs; the guarded pointer then turns null and the
    // flag is not written.
    QPointer<TForm> alive(&form);
    form.inModal_ = true;
    const int result = form.exec();
    if (alive) form.inModal_ = false;
    return result;
}

int ExecMessage(const MessageSpec& message, const std::function<void(QMessageBox&)>& whenShown) {
    QMessageBox box;
    box.setWindowTitle(ToQString(message.title));
    box.setText(ToQString(message.text));
    box.setIcon(ToQtIcon(message.icon));
    auto add = [&box](QMessageBox::StandardButton which, const char* utf8Caption, int result) {
        QPushButton* b = box.addButton(which);
        b->setText(QString::fromUtf8(utf8Caption));
        b->setProperty(kResultProperty, result);
        return b;
    };
    QPushButton* first = nullptr;
    QPushButton* escape = nullptr;
    switch (message.buttons) {
    // The single button is both default and escape, so leaving this box also gives mrOk.
    case MessageButtons::Ok: first = escape = add(QMessageBox::Ok, "确定", mrOk); break;
    case MessageButtons::OkCancel:
        first = add(QMessageBox::Ok, "确定", mrOk);
        escape = add(QMessageBox::Cancel, "取消", mrCancel);
        break;
    case MessageButtons::YesNo:
        first = add(QMessageBox::Yes, "是(&Y)", mrYes);
        escape = add(QMessageBox::No, "否(&N)", mrNo);
        break;
    case MessageButtons::YesNoCancel:
        first = add(QMessageBox::Yes, "是(&Y)", mrYes);
        add(QMessageBox::No, "否(&N)", mrNo);
        escape = add(QMessageBox::Cancel, "取消", mrCancel);
        break;
    }
    box.setDefaultButton(first);
    box.setEscapeButton(escape);
    if (whenShown) WhenActive(&box, [&box, whenShown] { whenShown(box); });
    box.exec();
    const int result = MessageButtonResult(box.clickedButton());
    // Without a clicked button that carries a result, the box counts as left by its escape button,
    // for example mrNo for YesNo.
    return result != mrNone ? result : MessageButtonResult(escape);
}

int MessageButtonResult(const QAbstractButton* button) {
    if (button == nullptr) return mrNone;
    const QVariant v = button->property(kResultProperty);
    // Buttons not added by ExecMessage lack the property and give mrNone.
    return v.isValid() ? v.toInt() : mrNone;
}

QAbstractButton* MessageButtonFor(const QMessageBox& box, int result) {
    for (QAbstractButton* b : box.buttons()) {
        if (MessageButtonResult(b) == result) return b;
    }
    return nullptr;
}

}  // namespace qv::ui
