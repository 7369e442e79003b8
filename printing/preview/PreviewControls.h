#pragma once
// The controls the print forms share: the flat buttons of their tool bar, the font edits with
// an ellipsis, the orientation buttons, and the fonts as the page canvas takes them.

#include <functional>
#include <type_traits>

#include <QtCore/QRect>

#include "platform/print/PrintCanvas.h"
#include "platform/ui/TFont.h"

class QComboBox;
class QPrinter;
class QRadioButton;
class QToolButton;
class QWidget;

namespace qv {
class TElipsisEdit;
}

namespace qv {

qv::print::PrintFont ToPrintFont(const qv::ui::TFont& font);

// A flat tool-bar button; `handler` runs with the application's exception box. Hint may be null.
QToolButton* MakePreviewButton(QWidget* parent, const char* name, const char* utf8Caption, const char* utf8Hint,
                               const QRect& where, std::function<void()> handler);
// The same running a handler of `form` (its own or one it inherits), on the form.
template <class Form>
QToolButton* MakePreviewButton(Form* form, const char* name, const char* utf8Caption, const char* utf8Hint,
                               const QRect& where, void (std::type_identity_t<Form>::*handler)()) {
    return MakePreviewButton(form, name, utf8Caption, utf8Hint, where, [form, handler] { (form->*handler)(); });
}
// A read-only edit naming a font; its ellipsis runs `handler`.
qv::TElipsisEdit* MakeFontEdit(QWidget* parent, const char* name, const char* utf8Text, const char* utf8Hint,
                               const QRect& where, std::function<void()> handler);
// Selects entry `index` (-1: none) without running the list's change handler.
void SelectQuietly(QComboBox* box, int index);
// Checks 纵向 or 横向 as the printer stands.
void ShowOrientation(const QPrinter& printer, QRadioButton* landscape, QRadioButton* portrait);

}  // namespace qv

// Orvenda's forms name the shared layout as their own.
namespace orvenda {
using qv::ToPrintFont;
using qv::MakePreviewButton;
using qv::MakeFontEdit;
using qv::SelectQuietly;
using qv::ShowOrientation;
}  // namespace orvenda
