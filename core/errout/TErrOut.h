#pragma once
// The error-list window "出错信息": shows the audit report TEMP\SHERR.PRN as a list and prints
// it. Start-up creates it once (ErrOut); whoever has just written the report shows it modally,
// and each showing reads the file again. The second program builds the same window.

#include <QtPrintSupport/QPrinter>

#include "platform/ui/TForm.h"

class QPainter;
class QPushButton;

namespace qv {

class THSListBox;

class TErrOut : public ui::TForm {
public:
    // Lines shown at most; a longer report ends the list with the omission line.
    static constexpr int kMaxLines = 10000;
    // Characters of a report line read as one list line; the rest of a longer line follows as
    // the next list line.
    static constexpr int kLineChars = 1023;

    explicit TErrOut(QWidget* parent = nullptr);

    // The printer the print command uses (the print dialog sets it up).
    QPrinter& Printer() { return printer_; }

    void ExitClick();
    void PrnErrClick();
    // Draws the whole report with `painter`, which is active on Printer(), from the top of a page
    // on, starting new pages as they fill.
    void PrintReport(QPainter& painter);

protected:
    void FormShow() override;
    void FormKeyPress(char& key) override;

private:
    THSListBox* EdBox;
    QPushButton* PrnErr;
    QPushButton* Exit;

    QPrinter printer_;
};

// The window start-up creates.
extern TErrOut* ErrOut;

}  // namespace qv
