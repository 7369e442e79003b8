/*
 * Makes the print forms' buttons and font edits and sets lists and radio buttons from stored
 * state. Captions and hints come in as UTF-8 literals and go through Gb before use. The setters at
 * the end avoid starting the forms' change handlers, so loading settings or following the printer
 * does not redraw by itself.
 */
#include "printing/preview/PreviewControls.h"

#include <QtCore/QSignalBlocker>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>

#include "controls/small/TElipsisEdit.h"
#include "platform/text/Gb2312.h"
#include "platform/ui/FormControls.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv {

using ui::ToQString;

qv::print::PrintFont ToPrintFont(const qv::ui::TFont& font) {
    // Style is a set of bits, so bold and italic are tested apart; style 0 gives neither.
    return {font.Name, font.Height, (font.Style & qv::ui::fsBold) != 0, (font.Style & qv::ui::fsItalic) != 0};
}

QToolButton* MakePreviewButton(QWidget* parent, const char* name, const char* utf8Caption, const char* utf8Hint,
                               const QRect& where, std::function<void()> handler) {
    return qv::ui::AddToolButton(parent, name, Gb(utf8Caption), utf8Hint != nullptr ? Gb(utf8Hint) : std::string(),
                                 where, std::move(handler));
}

qv::TElipsisEdit* MakeFontEdit(QWidget* parent, const char* name, const char* utf8Text, const char* utf8Hint,
                               const QRect& where, std::function<void()> handler) {
    auto* e = new qv::TElipsisEdit(parent);
    e->setObjectName(name);
    e->SetText(Gb(utf8Text));
    e->setToolTip(ToQString(Gb(utf8Hint)));
    e->setReadOnly(true);
    e->setGeometry(where);
    e->OnElipsisClick = [handler = std::move(handler)] { qv::ui::Guarded(handler); };
    return e;
}

void SelectQuietly(QComboBox* box, int index) {
    const QSignalBlocker quiet(box);
    // With five entries, index 4 is selected, while 5 or -1 leaves nothing selected.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

void ShowOrientation(const QPrinter& printer, QRadioButton* landscape, QRadioButton* portrait) {
    const bool upright = printer.pageLayout().orientation() == QPageLayout::Portrait;
    // Qt will not uncheck the checked button of an exclusive group; checking the other one does
    // it, so both are set.
    portrait->setChecked(upright);
    landscape->setChecked(!upright);
}

}  // namespace qv
