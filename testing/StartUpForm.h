#pragma once
// A form the program makes at its start and keeps for the whole run (the dial-up logon, the
// modem dialog), made for a test where the test starts the program (its main window made) and
// set where the program keeps it; dropped, and that place put back to none, where the test ends
// the program, or when the object goes.
//
//   test::StartUpForm<exchange::TDialUpGet> modem(exchange::DialUpGet);
//   modem.Make();  // with the main window

#include <memory>

#include "platform/ui/TForm.h"

namespace qv::test {

template <class F>
class StartUpForm {
public:
    explicit StartUpForm(F*& kept) : kept_(kept) {}
    ~StartUpForm() { Drop(); }
    StartUpForm(const StartUpForm&) = delete;
    StartUpForm& operator=(const StartUpForm&) = delete;

    // A new form in place of the one made before, reading what it shows as the program's does.
    void Make() {
        Drop();
        form_ = ui::NewForm<F>();
        kept_ = form_.get();
    }
    void Drop() {
        if (form_ != nullptr && kept_ == form_.get()) kept_ = nullptr;
        form_.reset();
    }

private:
    F*& kept_;
    std::unique_ptr<F> form_;
};

}  // namespace qv::test
