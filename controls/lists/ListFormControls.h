#pragma once
// The controls the headers of the list forms (managers, senders, pickers) keep as members,
// declared once for them all: the Qt widgets, the tab control and the list grid.

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace qv {
class TCEOTabControl;
class TMyStringGrid;
}  // namespace qv
