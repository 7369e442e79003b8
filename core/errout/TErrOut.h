#pragma once
// The error-list window "出错信息": shows this program's audit report SHERR.PRN as a list and prints
// it. Start-up creates it once (ErrOut); whoever has just written the report shows it modally,
// and each showing reads the file again. The second program builds the same window.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TForm.h"

class QPainter;
class QPrinter;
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
    ~TErrOut() override;

    // The printer the print command uses (the print dialog sets it up). Made at the first use:
    // a printer loads the print system's plugin and its libraries, which the program's start
    // need not wait for.
    QPrinter& Printer();

    void ExitClick();
    // Prints the report the list was filled from; one that does not read, or no longer reads as
    // it did (cut or changed since: said changed, never damaged), is said and nothing is printed.
    void PrnErrClick();

protected:
    void FormShow() override;
    void FormClose(ui::TCloseAction& action) override;
    void FormKeyPress(char& key) override;

private:
    // Draws the report's lines with `painter`, which is active on Printer(), from the top of a
    // page on, starting new pages as they fill.
    void PrintReport(QPainter& painter, const std::vector<std::string>& report);

    THSListBox* EdBox;
    QPushButton* PrnErr;
    QPushButton* Exit;

    std::unique_ptr<QPrinter> printer_;
    // The report's lines as read for the list while it is shown, every one (the print prints
    // them all, the list only the first kMaxLines).
    std::vector<std::string> shown_;
};

// The window start-up creates.
extern TErrOut* ErrOut;

}  // namespace qv
