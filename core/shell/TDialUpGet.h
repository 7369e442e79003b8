#pragma once
// The modem window used for sending, created at start-up and kept for the whole run: it keeps a
// modem call between sends, and the main window tests its connected mark when it closes.
//
// Only this much is here: the line marks, the status text and ResetLine. Dialling and sending
// come with the modem transfer; until then no line is ever opened, so ResetLine has no line to
// close.

#include <string_view>

#include "platform/ui/TForm.h"

class QLabel;

namespace qv::orvenda {

class TDialUpGet : public ui::TForm {
public:
    explicit TDialUpGet(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* LineTmp;  // the call's status text

    bool Connected() const { return connected_; }
    bool LineInUse() const { return lineInUse_; }
    bool Waiting() const { return waiting_; }

    // The modem line's connected event: shows its text and sets the connected mark.
    void TDialConnected(std::string_view gbText);
    // Ends the window's call state: clears the waiting mark; with `close`, closes the modem line
    // when it is connected or in use; clears the connected and in-use marks and the status text.
    bool ResetLine(bool close);

protected:
    void FormCreate() override;

private:
    bool connected_ = false;
    bool lineInUse_ = false;
    bool waiting_ = false;
};

// The window start-up creates.
extern TDialUpGet* DialUpGet;

}  // namespace qv::orvenda
