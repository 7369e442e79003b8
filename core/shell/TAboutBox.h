#pragma once
// The about box: a borderless box with the system's picture, name, title and version, and an
// OK button that closes it. Made for one showing and freed afterwards.

#include "platform/ui/TForm.h"

class QFrame;
class QLabel;
class QPushButton;

namespace qv::orvenda {

class TAboutBox : public ui::TForm {
public:
    explicit TAboutBox(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* ProgramIcon;
    QLabel* ProductName;
    QLabel* Title;
    QFrame* Bevel1;
    QLabel* VersionLabel;
    QLabel* Version;
    QPushButton* OKButton;
};

}  // namespace qv::orvenda
