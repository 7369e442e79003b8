/*
 * Builds a captioned tool button that belongs to its parent and hands each click to Guarded.
 */
#include "core/taskmgr/TaskToolButton.h"

#include <QtWidgets/QToolButton>

#include "platform/text/Gb2312.h"
#include "platform/ui/QtText.h"
#include "platform/ui/TApplication.h"

namespace qv::orvenda {

using namespace ui;

QToolButton* MakeToolButton(QWidget* parent, const char* name, const char* utf8Caption, const QRect& where,
                            std::function<void()> click) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(ToQString(Gb(utf8Caption)));
    button->setGeometry(where);
    // A click leaves the keyboard focus where it was, for instance in the task grid.
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QToolButton::clicked, parent, [click = std::move(click)] { Guarded(click); });
    return button;
}

}  // namespace qv::orvenda
