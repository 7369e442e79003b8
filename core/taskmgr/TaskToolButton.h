#pragma once
// The captioned tool buttons along the top of the task manager and the task-set manager.

#include <functional>

#include <QtCore/QRect>

class QToolButton;
class QWidget;

namespace qv::orvenda {

// A tool button with a caption that runs `click` (its exceptions shown in the exception box).
QToolButton* MakeToolButton(QWidget* parent, const char* name, const char* utf8Caption, const QRect& where,
                            std::function<void()> click);

}  // namespace qv::orvenda
